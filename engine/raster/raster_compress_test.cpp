/*
 * Tests the row encoders in two ways: against bytes worked out by hand, and by decoding their
 * output with a test decoder and comparing the result with the row. Both ways go through
 * EncodeChecked, which offers an area of exactly the bound and looks for writes behind it. The
 * method number is the test parameter or a field of the case, and Bound and Encode turn it into
 * the matching function. Random rows come from generators with fixed starting values, so a failure
 * repeats on the next run. The last tests feed the decoder broken data it must refuse.
 */
#include "engine/raster/raster_compress.h"
#include "tests/support/pcl_raster_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes ints so that tables can mix hex control bytes and decimal data without casts. The cast
// keeps the low 8 bits, so values must lie in 0 to 255 to arrive unchanged.
Bytes Of(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// The parentheses matter: braces would select the initializer-list constructor instead of count
// copies of the value.
Bytes Fill(size_t count, uint8_t value) { return Bytes(count, value); }

// Distinct neighbouring bytes 1, 2, ... 255, 1, 2, ...: nothing to repeat.
Bytes Ramp(size_t count)
{
    // Index 254 gives 255 and index 255 gives 1 again. Zero is left out on purpose: every byte
    // then differs from an all-zero seed, and method 2 finds no trailing zeros to drop.
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i % 255 + 1);
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Numbers other than 2 and 3 fall to method 9 here and in Encode, so a further method needs a case
// in both; with one alone, the area would be sized for a different encoder than the one that runs.
size_t Bound(int method, size_t length)
{
    switch (method) {
    case 2: return CompressMode2Bound(length);
    case 3: return CompressMode3Bound(length);
    default: return CompressMode9Bound(length);
    }
}

// Method 2 has no seed parameter, so the seed is dropped for it. The result is passed on as it is,
// including kCompressBadArgument.
int32_t Encode(int method, const Bytes& row, const Bytes& seed, std::span<BYTE> output)
{
    switch (method) {
    case 2: return CompressMode2(row, output);
    case 3: return CompressMode3(row, seed, output);
    default: return CompressMode9(row, seed, output);
    }
}

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 16;

// Encodes into an area of exactly the bound with guard bytes behind it, and fails the
// test when anything beyond the returned size or the bound was touched.
Bytes EncodeChecked(int method, const Bytes& row, const Bytes& seed)
{
    // The bound depends on the row length alone, so the area is sized before anything is known
    // about how well the row compresses.
    const size_t bound = Bound(method, row.size());
    Bytes area(bound + kGuardBytes, kGuard);
    // The span ends at the bound although the vector goes on. The encoder therefore sees the
    // smallest area it has to accept, and a write past it lands in the guard bytes rather than
    // outside the allocation.
    const int32_t size = Encode(method, row, seed, std::span<BYTE>(area.data(), bound));
    EXPECT_GE(size, 0);
    // A negative size becomes huge in the cast and fails this check as well as the one before.
    EXPECT_LE(static_cast<size_t>(size), bound);
    EXPECT_EQ(Bytes(area.begin() + bound, area.end()), Fill(kGuardBytes, kGuard)) << "wrote past the bound";
    // These checks do not stop the test, so an error code can get this far. Clamping it to 0
    // returns an empty result; without that, resize would be asked for an enormous length.
    area.resize(static_cast<size_t>(std::max(size, 0)));
    return area;
}

// One row of the tables below, filled by position, so the order of the fields is part of every
// table entry. The name becomes part of the test name: it must be unique within its table and hold
// just letters, digits and underscores.
struct EncodingCase {
    const char* name;
    int method;
    Bytes row;
    Bytes seed; // empty: all zero
    Bytes expected;
};

std::string CaseName(const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; }
// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise a failing case
// would be shown as a dump of its raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class ExactEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(ExactEncoding, GivesTheBytesWorkedOutByHand)
{
    const EncodingCase& c = GetParam();
    // The zero seed gets the row's length, because the delta encoders refuse a seed shorter than
    // the row.
    const Bytes seed = c.seed.empty() ? Fill(c.row.size(), 0) : c.seed;
    const Bytes encoded = EncodeChecked(c.method, c.row, seed);
    EXPECT_EQ(encoded, c.expected);
    // Decoding also checks the table: a wrong expected value that the encoder happened to match
    // would not give the row back.
    EXPECT_EQ(qx::test::DecodeRasterRow(c.method, encoded, seed), c.row);
}

// A method 2 literal item holds 128 bytes at most (control 0x7F, the count - 1). The first ramp
// fills one exactly; the second leaves room for one byte, so the pair 200, 200 after it is split
// between two items.
const Bytes kRamp128 = Ramp(128);
const Bytes kRamp127 = Ramp(127);

// A repeat of n bytes has the control 257 - n: 128 gives 0x81, 127 gives 0x82 and 2 gives 0xFF. A
// run of 129 is cut into 127 and 2 because 128 would leave a single byte over. Zeros at the row
// end are dropped when they would start a new item, but a pair that joins an open literal stays,
// as in 5, 0, 0.
INSTANTIATE_TEST_SUITE_P(Mode2, ExactEncoding, testing::Values(
    EncodingCase{"Run129IsItems127And2", 2, Fill(129, 0x11), {}, Of({0x82, 0x11, 0xFF, 0x11})},
    EncodingCase{"Run130IsItems128And2", 2, Fill(130, 0x11), {}, Of({0x81, 0x11, 0xFF, 0x11})},
    EncodingCase{"Run128IsOneItem", 2, Fill(128, 0x11), {}, Of({0x81, 0x11})},
    EncodingCase{"Run257Is128Then127And2", 2, Fill(257, 0x11), {}, Of({0x81, 0x11, 0x82, 0x11, 0xFF, 0x11})},
    EncodingCase{"Run3IsARepeat", 2, Of({7, 7, 7}), {}, Of({0xFE, 7})},
    EncodingCase{"PairAloneIsLiteral", 2, Of({7, 7}), {}, Of({0x01, 7, 7})},
    EncodingCase{"PairJoinsTheLiteral", 2, Of({1, 2, 2, 3}), {}, Of({0x03, 1, 2, 2, 3})},
    EncodingCase{"RunClosesTheLiteral", 2, Of({1, 2, 5, 5, 5, 3}), {}, Of({0x01, 1, 2, 0xFE, 5, 0x00, 3})},
    EncodingCase{"Literal128ThenNewItem", 2, Join({kRamp128, Of({200, 201})}),
                 {}, Join({Of({0x7F}), kRamp128, Of({0x01, 200, 201})})},
    EncodingCase{"PairSplitAtLiteral128", 2, Join({kRamp127, Of({200, 200})}),
                 {}, Join({Of({0x7F}), kRamp127, Of({200, 0x00, 200})})},
    EncodingCase{"AllZeroIsEmpty", 2, Fill(620, 0), {}, {}},
    EncodingCase{"SingleZeroIsEmpty", 2, Of({0}), {}, {}},
    EncodingCase{"TrailingSingleZeroDropped", 2, Of({5, 0}), {}, Of({0x00, 5})},
    EncodingCase{"TrailingZeroRunDropped", 2, Of({5, 0, 0, 0}), {}, Of({0x00, 5})},
    EncodingCase{"TrailingZeroPairJoinsOpenLiteral", 2, Of({5, 0, 0}), {}, Of({0x02, 5, 0, 0})},
    EncodingCase{"TrailingZeroPairAfterRunDropped", 2, Of({7, 7, 7, 0, 0}), {}, Of({0xFE, 7})},
    EncodingCase{"LeadingZerosAreCoded", 2, Of({0, 0, 0, 5}), {}, Of({0xFE, 0, 0x00, 5})},
    EncodingCase{"SeedIsIgnored", 2, Of({1, 2}), Of({1, 2}), Of({0x01, 1, 2})}),
    CaseName);

// The control holds the count - 1 in its upper three bits and the offset in the lower five: 0x22
// is two bytes after skipping two. An offset of 31 or more sets the field to 31 and continues in
// extension bytes, so 285 is 31 + 254 and 286 is 31 + 255 + 0, where the closing 0 is required
// because 255 announces another byte.
INSTANTIATE_TEST_SUITE_P(Mode3, ExactEncoding, testing::Values(
    EncodingCase{"NineChangedAreEightThenOne", 3, Ramp(9), {},
                 Of({0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9})},
    EncodingCase{"SixteenChangedAreTwoFullCommands", 3, Ramp(16), {},
                 Join({Of({0xE0}), Ramp(8), Of({0xE0, 9, 10, 11, 12, 13, 14, 15, 16})})},
    EncodingCase{"OffsetFromEndOfPreviousRun", 3, Of({1, 0, 0, 2, 3}), {}, Of({0x00, 1, 0x22, 2, 3})},
    EncodingCase{"Offset30FitsTheControl", 3, Join({Fill(30, 0), Of({9})}), {}, Of({0x1E, 9})},
    EncodingCase{"Offset31HasExtension0", 3, Join({Fill(31, 0), Of({9})}), {}, Of({0x1F, 0x00, 9})},
    EncodingCase{"Offset285HasExtension254", 3, Join({Fill(285, 0), Of({9})}), {}, Of({0x1F, 0xFE, 9})},
    EncodingCase{"Offset286HasExtension255And0", 3, Join({Fill(286, 0), Of({9})}), {},
                 Of({0x1F, 0xFF, 0x00, 9})},
    EncodingCase{"ZeroIsAChangeAgainstTheSeed", 3, Of({0, 4, 0}), Of({1, 4, 1}), Of({0x00, 0, 0x01, 0})},
    EncodingCase{"UnchangedTailNotCoded", 3, Of({5, 0, 0}), {}, Of({0x00, 5})},
    EncodingCase{"UnchangedRowIsEmpty", 3, Ramp(40), Ramp(40), {}},
    EncodingCase{"AllZeroOnZeroSeedIsEmpty", 3, Fill(620, 0), {}, {}}),
    CaseName);

// In the case with both extensions, four zeros are skipped and 34 fives follow. The offset 4 is 3
// + 1 and the count field 34 - 2 = 32 is 31 + 1, so the control is 0x80 + 0x60 + 0x1F = 0xFF,
// followed by 1, 1 and the value. Repeats are measured on the row alone, which is why 7, 7, 7 over
// the seed 0, 7, 7 is one repeat of three.
INSTANTIATE_TEST_SUITE_P(Mode9, ExactEncoding, testing::Values(
    EncodingCase{"LiteralOffset14FitsTheControl", 9, Join({Fill(14, 0), Of({5})}), {}, Of({0x70, 5})},
    EncodingCase{"LiteralOffset15HasExtension0", 9, Join({Fill(15, 0), Of({5})}), {}, Of({0x78, 0x00, 5})},
    EncodingCase{"LiteralOffset270HasExtension255And0", 9, Join({Fill(270, 0), Of({5})}), {},
                 Of({0x78, 0xFF, 0x00, 5})},
    EncodingCase{"LiteralOffset315HasExtension255And45", 9, Join({Fill(315, 0), Of({5})}), {},
                 Of({0x78, 0xFF, 45, 5})},
    EncodingCase{"Literal7FitsTheControl", 9, Ramp(7), {}, Of({0x06, 1, 2, 3, 4, 5, 6, 7})},
    EncodingCase{"Literal8HasExtension0", 9, Ramp(8), {}, Of({0x07, 0x00, 1, 2, 3, 4, 5, 6, 7, 8})},
    EncodingCase{"Literal9HasExtension1", 9, Ramp(9), {}, Of({0x07, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
    EncodingCase{"LiteralOffset15AndCount8", 9, Join({Fill(15, 0), Ramp(8)}), {},
                 Join({Of({0x7F, 0x00, 0x00}), Ramp(8)})},
    EncodingCase{"LiteralStopsAtSeedByte", 9, Of({1, 2, 0, 3}), {}, Of({0x01, 1, 2, 0x08, 3})},
    EncodingCase{"LiteralLeavesItsLastByteToTheRepeat", 9, Of({1, 2, 3, 3}), {}, Of({0x01, 1, 2, 0x80, 3})},
    EncodingCase{"ByteEqualToNeighbourAndSeedEndsLiteralAsRepeat", 9, Of({1, 2, 2}), Of({9, 9, 2}),
                 Of({0x00, 1, 0x80, 2})},
    EncodingCase{"Repeat2", 9, Of({5, 5}), {}, Of({0x80, 5})},
    EncodingCase{"RepeatOffset1", 9, Of({0, 5, 5}), {}, Of({0xA0, 5})},
    EncodingCase{"RepeatOffset2", 9, Of({0, 0, 5, 5}), {}, Of({0xC0, 5})},
    EncodingCase{"RepeatOffset3HasExtension0", 9, Of({0, 0, 0, 5, 5}), {}, Of({0xE0, 0x00, 5})},
    EncodingCase{"Repeat32FitsTheControl", 9, Fill(32, 5), {}, Of({0x9E, 5})},
    EncodingCase{"Repeat33HasExtension0", 9, Fill(33, 5), {}, Of({0x9F, 0x00, 5})},
    EncodingCase{"Repeat288HasExtension255And0", 9, Fill(288, 5), {}, Of({0x9F, 0xFF, 0x00, 5})},
    EncodingCase{"RepeatOffsetExtensionBeforeCountExtension", 9, Join({Fill(4, 0), Fill(34, 5)}), {},
                 Of({0xFF, 0x01, 0x01, 5})},
    EncodingCase{"RepeatRunsOverSeedEqualBytes", 9, Of({7, 7, 7}), Of({0, 7, 7}), Of({0x81, 7})},
    EncodingCase{"ZeroRunIsCodedAgainstNonZeroSeed", 9, Fill(4, 0), Fill(4, 3), Of({0x82, 0})},
    EncodingCase{"UnchangedRowIsEmpty", 9, Ramp(40), Ramp(40), {}},
    EncodingCase{"AllZeroOnZeroSeedIsEmpty", 9, Fill(620, 0), {}, {}}),
    CaseName);

// Rows of the shapes a page produces, each with a seed it could meet.
struct RowShape {
    const char* name;
    // A plain function pointer, so the shapes can be named functions or lambdas without captures.
    // The generator goes by reference; a copy would hand every row the same numbers.
    Bytes (*make)(size_t length, std::mt19937& random);
};

uint8_t RandomByte(std::mt19937& random) { return static_cast<uint8_t>(random() & 0xFF); }

Bytes RandomBytes(size_t length, std::mt19937& random)
{
    Bytes bytes(length);
    for (uint8_t& b : bytes)
        b = RandomByte(random);
    return bytes;
}

// Few distinct values: many pairs and short runs, where literals and repeats meet.
Bytes FewValues(size_t length, std::mt19937& random)
{
    // Zero is one of the three values, so a zero seed leaves unchanged bytes scattered through the
    // row, and method 2 meets trailing zeros.
    Bytes bytes(length);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random() % 3);
    return bytes;
}

Bytes LongRuns(size_t length, std::mt19937& random)
{
    Bytes bytes;
    while (bytes.size() < length) {
        // Runs of up to 300 bytes pass the 128 of a method 2 item and the 288 at which a method 9
        // repeat needs a second extension byte. The last run is cut to the row length.
        const size_t run = 1 + random() % 300;
        bytes.insert(bytes.end(), std::min(run, length - bytes.size()), RandomByte(random));
    }
    return bytes;
}

// No two neighbours are equal and no byte is zero, so nothing can be repeated. The unnamed
// generator is there to match the pointer type in RowShape.
Bytes Alternating(size_t length, std::mt19937&)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = i % 2 ? 0x55 : 0xAA;
    return bytes;
}

const RowShape kShapes[] = {
    {"all zero", [](size_t n, std::mt19937&) { return Fill(n, 0); }},
    {"all same", [](size_t n, std::mt19937&) { return Fill(n, 0xFF); }},
    {"alternating", Alternating},
    {"random", RandomBytes},
    {"few values", FewValues},
    {"long runs", LongRuns},
};

// The seed a row meets: zero (after a vertical move), unrelated, or the row with a few
// bytes changed (the next row of most pages).
Bytes SeedFor(const Bytes& row, int kind, std::mt19937& random)
{
    if (kind == 0)
        return Fill(row.size(), 0);
    if (kind == 1)
        return RandomBytes(row.size(), random);
    // The XOR value lies in 1 to 255, so each pick changes the byte it hits. A row of 620 bytes
    // gets 1 + 620 / 40 = 16 picks, which may hit one position twice. The test for an empty seed
    // keeps the remainder by size from dividing by zero.
    Bytes seed = row;
    for (size_t i = 0; !seed.empty() && i < 1 + seed.size() / 40; ++i)
        seed[random() % seed.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    return seed;
}

// Lengths lie on both sides of the places where items or control fields fill up, such as 8 changed
// bytes in method 3, 32 repeats in method 9 and 128 bytes in method 2; 0 covers the empty row.
const size_t kLengths[] = {0, 1, 2, 3, 7, 8, 9, 31, 32, 33, 127, 128, 129, 130, 255, 256, 300, 620, 4960};

class RoundTrip : public testing::TestWithParam<int> {};

TEST_P(RoundTrip, EveryShapeLengthAndSeedDecodesBack)
{
    const int method = GetParam();
    // The standard fixes the output of mt19937, and the values are taken from it by remainder and
    // mask rather than by a distribution, so every standard library produces the same rows.
    std::mt19937 random(20240611u + static_cast<unsigned>(method));
    for (const RowShape& shape : kShapes) {
        for (size_t length : kLengths) {
            for (int seedKind = 0; seedKind < 3; ++seedKind) {
                // The trace is attached to failures inside EncodeChecked too, which knows nothing
                // of the shape or the seed kind.
                SCOPED_TRACE(std::string(shape.name) + ", length " + std::to_string(length) + ", seed kind " +
                             std::to_string(seedKind));
                const Bytes row = shape.make(length, random);
                const Bytes seed = SeedFor(row, seedKind, random);
                const Bytes encoded = EncodeChecked(method, row, seed);
                EXPECT_EQ(qx::test::DecodeRasterRow(method, encoded, seed), row);
            }
        }
    }
}

TEST_P(RoundTrip, ManyRandomRowsDecodeBack)
{
    const int method = GetParam();
    std::mt19937 random(7u + static_cast<unsigned>(method));
    // The remainders by 2 and 3 pair both row kinds with all three seed kinds every six rows.
    // Lengths run from 0 to 699.
    for (int i = 0; i < 2000; ++i) {
        const size_t length = random() % 700;
        const Bytes row = i % 2 ? FewValues(length, random) : RandomBytes(length, random);
        const Bytes seed = SeedFor(row, i % 3, random);
        const Bytes encoded = EncodeChecked(method, row, seed);
        // Stops at the first bad row, since one encoder fault could otherwise report up to 2000 of
        // them.
        ASSERT_EQ(qx::test::DecodeRasterRow(method, encoded, seed), row) << "row " << i;
    }
}

// The rows that cost most per byte reach the bound exactly, so the bound is neither
// exceeded nor loose.
TEST_P(RoundTrip, WorstRowReachesTheBound)
{
    const int method = GetParam();
    for (size_t length : {1, 2, 7, 8, 9, 128, 129, 620}) {
        SCOPED_TRACE(length);
        Bytes row = Ramp(length);
        // A plain ramp is the worst row for methods 2 and 3, but method 9 codes 620 such bytes as
        // one literal of 624. With pairs mixed in, each three bytes cost four: 1, 2, 2, 4, 5, 5, 7
        // takes 10 bytes, which is 7 + (7 + 2) / 3.
        if (method == 9) {
            // a bb c dd e ...: every literal of one byte is paid for by the pair before it.
            for (size_t i = 2; i < length; i += 3)
                row[i] = row[i - 1];
        }
        const Bytes seed = Fill(length, 0);
        EXPECT_EQ(EncodeChecked(method, row, seed).size(), Bound(method, length));
    }
}

TEST_P(RoundTrip, BoundStaysWithinTwoRows)
{
    // Length 1 is the tight case: each method's bound is then 2, exactly twice the row.
    for (size_t length : {1, 2, 3, 620, 4960, 100000})
        EXPECT_LE(Bound(GetParam(), length), 2 * length);
    EXPECT_EQ(Bound(GetParam(), 0), 0u);
}

TEST_P(RoundTrip, RefusesAnOutputAreaBelowTheBound)
{
    const int method = GetParam();
    const Bytes row = Fill(620, 0);
    const Bytes seed = Fill(620, 0);
    // The row would encode to nothing, yet one byte below the bound has to be refused: the check
    // compares the area with the bound, not with the size the row would need.
    Bytes area(Bound(method, row.size()) - 1);
    EXPECT_EQ(Encode(method, row, seed, area), kCompressBadArgument);
}

std::string MethodName(const testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(Methods, RoundTrip, testing::Values(2, 3, 9), MethodName);

TEST(DeltaEncoders, RefuseASeedShorterThanTheRow)
{
    const Bytes row = Ramp(10);
    const Bytes seed = Fill(9, 0);
    // 32 bytes are more than either method's bound for ten bytes (12 and 14), so the short seed is
    // the sole reason to refuse.
    Bytes area(32);
    EXPECT_EQ(CompressMode3(row, seed, area), kCompressBadArgument);
    EXPECT_EQ(CompressMode9(row, seed, area), kCompressBadArgument);
}

struct BadData {
    const char* name;
    int method;
    Bytes data;
};
// Shows the case name in failure messages in place of its bytes.
void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

class DecoderRejects : public testing::TestWithParam<BadData> {};

// The decoder is what catches encoder faults, so it must not pass data a printer would
// misread.
TEST_P(DecoderRejects, DataAPrinterCouldNotTake)
{
    const BadData& c = GetParam();
    // The four-byte seed also sets the row length the decoder works with. A different exception
    // type fails the test just as a normal return does.
    EXPECT_THROW(qx::test::DecodeRasterRow(c.method, c.data, Fill(4, 0)), qx::test::RasterDecodeError);
}

// The overruns go just past the four-byte row: 0xFC in method 2 and 0x83 in method 9 both repeat
// five bytes, and 0x04 in method 3 skips to index 4. The unknown method comes with empty data, so
// it has to be refused for its number alone.
INSTANTIATE_TEST_SUITE_P(Rows, DecoderRejects, testing::Values(
    BadData{"Mode2LiteralCutShort", 2, Of({0x02, 1, 2})},
    BadData{"Mode2RunPastRowEnd", 2, Of({0xFC, 1})},
    BadData{"Mode2UndefinedControl", 2, Of({0x80, 1})},
    BadData{"Mode3OffsetPastRowEnd", 3, Of({0x04, 1})},
    BadData{"Mode3ExtensionCutShort", 3, Of({0x1F, 0xFF})},
    BadData{"Mode9RepeatPastRowEnd", 9, Of({0x83, 1})},
    BadData{"Mode9LiteralCutShort", 9, Of({0x02, 1, 2})},
    BadData{"UnknownMethod", 5, Of({})}),
    [](const testing::TestParamInfo<BadData>& info) { return std::string(info.param.name); });

} // namespace
