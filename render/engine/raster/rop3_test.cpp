/*
 * Checks the byte and span tables of ternary raster operations for the 256 codes against the
 * Rop3Reference function. The byte tests cover results and operand use. The span tests add what a
 * run brings: a wrapping pattern row, bytes just outside the run, a null source and a zero count.
 * Random operands come from fixed seeds, so a failure repeats.
 */
#include "render/engine/raster/rop3.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/rop3_reference.h"

namespace qx::render {
namespace {

using qx::test::Rop3Reference;

TEST(Rop3, EveryByteKernelMatchesTheTruthTable) {
  std::mt19937 random(7);
  for (int code = 0; code < 256; ++code) {
    // Bit i of these operands holds d, s and p for table entry i, so the result is the code
    // itself. Bit 5, for example, has d = 1, s = 0, p = 1, and 4 + 0 + 1 = 5.
    EXPECT_EQ(Rop3ByteOps[code](0xAA, 0xCC, 0xF0), code) << "canonical operands spell the code";
    for (int i = 0; i < 64; ++i) {
      const uint8_t d = random(), s = random(), p = random();
      // Only the low 8 bits of each operand count.
      ASSERT_EQ(Rop3ByteOps[code](0xA500 | d, 0x5A00 | s, 0xFF00 | p), Rop3Reference(code, p, s, d)) << code;
    }
  }
}

TEST(Rop3, OperandUseFollowsTheCode) {
  int withoutSource = 0, withoutPattern = 0, withoutDest = 0;
  for (int code = 0; code < 256; ++code) {
    withoutSource += !rop3::ReadsSource(code);
    withoutPattern += !rop3::ReadsPattern(code);
    withoutDest += !Rop3UsesDest(code);
    // Steps of 17 give 0x00, 0x11 and so on up to 0xFF, so each bit of the unused operand is tried
    // both clear and set.
    for (int v = 0; v < 256; v += 17) {
      if (!rop3::ReadsSource(code)) {
        EXPECT_EQ(Rop3ByteOps[code](0x3C, v, 0x96), Rop3ByteOps[code](0x3C, 0, 0x96));
      }
      if (!rop3::ReadsPattern(code)) {
        EXPECT_EQ(Rop3ByteOps[code](0x3C, 0x96, v), Rop3ByteOps[code](0x3C, 0x96, 0));
      }
      if (!Rop3UsesDest(code)) {
        EXPECT_EQ(Rop3ByteOps[code](v, 0x3C, 0x96), Rop3ByteOps[code](0, 0x3C, 0x96));
      }
    }
  }
  // A code that ignores one operand is a function of the other two, which has four table bits,
  // hence 2^4 = 16 such codes.
  EXPECT_EQ(withoutSource, 16);
  EXPECT_EQ(withoutPattern, 16);
  EXPECT_EQ(withoutDest, 16);
}

// The span kernel of every code against the reference, over runs whose pattern row wraps,
// with every start phase including the pointer standing just past the row's end.
TEST(Rop3, EverySpanKernelMatchesTheTruthTableWithPatternWrap) {
  std::mt19937 random(11);
  for (int code = 0; code < 256; ++code) {
    for (const uint16_t period : {1, 3, 8, 13}) {
      std::vector<uint8_t> pattern(period), source(70), dest(70);
      for (auto& b : pattern) b = random();
      for (auto& b : source) b = random();
      for (auto& b : dest) b = random();
      for (uint16_t left = 0; left <= period; ++left) {
        // The length changes with the phase, so the tail after the eight-byte steps varies too.
        // The largest, 37 + 13 = 50, still leaves room in the 70 bytes for a guard byte at each
        // end.
        const uint16_t count = static_cast<uint16_t>(37 + left);
        std::vector<uint8_t> d = dest;
        const uint8_t* start = pattern.data() + (period - left);
        Rop3SpanOps[code](d.data() + 1, source.data() + 1, start, count, left, period);
        EXPECT_EQ(d[0], dest[0]);
        EXPECT_EQ(d[count + 1], dest[count + 1]) << "writes exactly count bytes";
        for (uint16_t i = 0; i < count; ++i) {
          // Follows the wrap independently of the kernel: period 3 with left 1 starts at index 2
          // and goes on with 0, while left 0 starts at index 0.
          const uint8_t p = pattern[(period - left + i) % period];
          ASSERT_EQ(d[i + 1], Rop3Reference(code, p, source[i + 1], dest[i + 1]))
              << "code " << code << " period " << period << " left " << left << " byte " << i;
        }
      }
    }
  }
}

TEST(Rop3, SpanKernelsWithoutSourceAcceptANullSource) {
  const uint8_t pattern[3] = {0x12, 0x34, 0x56};
  for (int code = 0; code < 256; ++code) {
    if (rop3::ReadsSource(code)) continue;
    std::vector<uint8_t> d(21, 0x9C);
    Rop3SpanOps[code](d.data(), nullptr, pattern, 21, 3, 3);
    for (int i = 0; i < 21; ++i) ASSERT_EQ(d[i], Rop3Reference(code, pattern[i % 3], 0, 0x9C)) << code;
  }
}

TEST(Rop3, PatternCopyStartsAtThePointerAndWraps) {
  const uint8_t row[3] = {'a', 'b', 'c'};
  std::string out(10, '.');
  auto* d = reinterpret_cast<uint8_t*>(out.data());
  // Two bytes remain from 'b', so the run takes "bc" and then whole rows from 'a'.
  Rop3SpanOps[0xF0](d, nullptr, row + 1, 10, 2, 3);
  EXPECT_EQ(out, "bcabcabcab");
  // With left 0 the pointer stands past 'c', and the kernel must step back a whole period before
  // it reads.
  Rop3SpanOps[0xF0](d, nullptr, row + 3, 10, 0, 3);
  EXPECT_EQ(out, "abcabcabca");
}

TEST(Rop3, CountZeroTouchesNothing) {
  // The kernels must return on the count before using a pointer or the period, as all of them are
  // null or zero here.
  for (int code = 0; code < 256; ++code) Rop3SpanOps[code](nullptr, nullptr, nullptr, 0, 0, 0);
}

TEST(Rop3, ConstantCodesFillRunsOfAnyLengthAndAlignment) {
  for (int offset = 0; offset < 4; ++offset) {
    for (uint16_t count = 1; count < 40; ++count) {
      std::vector<uint8_t> d(48, 0x5A);
      const uint8_t p = 0x0F;
      Rop3SpanOps[0xFF](d.data() + offset, nullptr, &p, count, 1, 1);
      // The longest run ends at 3 + 39 = 42, so bytes after it remain to show an overrun.
      for (int i = 0; i < 48; ++i) ASSERT_EQ(d[i], i >= offset && i < offset + count ? 0xFF : 0x5A);
      Rop3SpanOps[0xAA](d.data(), nullptr, &p, 48, 1, 1);
      Rop3SpanOps[0x00](d.data() + offset, nullptr, &p, count, 1, 1);
      for (int i = offset; i < offset + count; ++i) ASSERT_EQ(d[i], 0);
    }
  }
}

}  // namespace
}  // namespace qx::render
