#include "render/engine/play/interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "render/engine/test/engine_test_support.h"
#include "render/engine/test/test_page.h"
#include "tests/support/fuzz_seed.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::render {
namespace {

using test::BandBitmap;
using test::BandOps;

constexpr uint32_t kModes[] = {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24};

// The every-op page played with bands of 1, 7, 64 rows and the whole page gives one raster per
// format, and that raster is the golden one.
TEST(EveryOpPage, RasterIsTheSameForEveryBandHeightAndMatchesItsGolden) {
  const std::map<uint32_t, uint64_t> golden = {
      {kModeMono0, 2016627303191872836ull},  {kModeMono1, 4240243705655219803ull},
      {kModePlanar, 1360902035272879242ull}, {kModeIndex8, 8797189206594194066ull},
      {kModeRgb24, 8723764015075643867ull}};
  for (const uint32_t mode : kModes) {
    std::vector<uint8_t> reference;
    for (const int height : {test::kTestPageRows, 64, 7, 1}) {
      RenderPrimitiveList list;
      test::RecordEveryOpPage(list, height);
      const std::vector<uint8_t> raster = test::PlayPage(list, mode, height);
      ASSERT_FALSE(raster.empty()) << "mode " << mode << " height " << height;
      for (const auto& [id, locks] : list.locks) EXPECT_EQ(locks, 0) << "object " << id << " left locked";
      EXPECT_EQ(list.bandReleases, static_cast<int>(test::BandIds(height).size()));
      if (reference.empty()) reference = raster;
      else ASSERT_EQ(raster, reference) << "mode " << mode << " height " << height;
    }
    EXPECT_EQ(test::Hash(reference), golden.at(mode)) << "mode " << mode;
  }
}

// The page in three 8-bit planes, kept as a picture a person can open.
TEST(EveryOpPage, PictureMatchesThePngFixture) {
  RenderPrimitiveList list;
  test::RecordEveryOpPage(list, 7);
  const std::vector<uint8_t> raster = test::PlayPage(list, kModeRgb24, 7);
  ASSERT_FALSE(raster.empty());
  const BandBitmap layout(kModeRgb24, test::kTestPageWidth, 1);
  const uint32_t stride = RowStride(layout.desc), plane = layout.desc.bmWidthBytes;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < test::kTestPageRows; ++y) {
    for (int x = 0; x < test::kTestPageWidth; ++x) {
      for (int k = 0; k < 3; ++k) rgb.push_back(raster[y * stride + k * plane + x]);
    }
  }
  const std::filesystem::path fixture = std::filesystem::path(QX_RENDER_ENGINE_TESTDATA) / "every_op_page.png";
  if (std::getenv("QX_UPDATE_FIXTURES") != nullptr) {
    qx::print::WritePng(fixture, test::kTestPageWidth, test::kTestPageRows, 3, rgb);
  }
  const qx::print::RgbImage expected = qx::print::ReadPng(fixture);
  ASSERT_EQ(expected.width, static_cast<uint32_t>(test::kTestPageWidth));
  EXPECT_EQ(expected.rgb, rgb);
}

// Each band's first record of the every-op page, played alone the way the band fuzz target plays
// its input (the first byte the band's top row, the rest the op bytes, the page's objects in
// the list), draws without a fault in every format. With QX_FUZZ_SEED_DIR set the inputs are
// written there, the target's seeds.
TEST(EveryOpPage, EachBandsOpsPlayAloneAsTheBandFuzzTargetPlaysThem) {
  constexpr int kHeight = 20;
  RenderPrimitiveList list;
  test::RecordEveryOpPage(list, kHeight);
  for (const uint32_t id : test::BandIds(kHeight)) {
    const std::vector<uint8_t>& first = list.records.at(id);
    const int top = first[12] | first[13] << 8;
    if (top >= 80) continue;  // the target's first byte names tops below 80
    std::vector<uint8_t> input{static_cast<uint8_t>(top)};
    input.insert(input.end(), first.begin() + 22, first.end());
    BandOps ops;
    for (size_t i = 1; i < input.size(); ++i) ops.Byte(input[i]);
    const std::vector<uint8_t> record =
        ops.Record(1000, static_cast<uint16_t>(top), static_cast<uint16_t>(top + kHeight - 1), false);
    for (const uint32_t mode : kModes) {
      PAGESTUFFtag page = test::PageOf(test::kTestPageWidth, test::kTestPageRows, kHeight);
      ASSERT_EQ(REOpenPage(&list, nullptr, mode, nullptr, nullptr, &page, 0), 0);
      BandBitmap band(mode, test::kTestPageWidth, kHeight);
      const KVRECT rows{0, static_cast<SHORT>(top), test::kTestPageWidth, static_cast<SHORT>(top + kHeight)};
      EXPECT_EQ(REPlayBand(list.engine, &band.desc, rows, record.data()), 0) << "top " << top << " mode " << mode;
      REClosePage(&list.engine);
    }
    qx::test::WriteFuzzSeed("render_band_fuzz", "every-op-band-" + std::to_string(top), input);
  }
}

class BandPlay : public ::testing::Test {
 protected:
  BandPlay() : band_(kModeIndex8, 16, 4) {
    page_ = test::PageOf(16, 8, 4);
    EXPECT_EQ(REOpenPage(&list_, nullptr, kModeIndex8, nullptr, nullptr, &page_, 0), 0);
  }
  ~BandPlay() override { REClosePage(&list_.engine); }
  void Reopen() {
    if (list_.engine == nullptr) {
      ASSERT_EQ(REOpenPage(&list_, nullptr, kModeIndex8, nullptr, nullptr, &page_, 0), 0);
    }
  }
  int32_t Play(const std::vector<uint8_t>& record, KVRECT rows = {0, 0, 16, 4}) {
    return REPlayBand(list_.engine, &band_.desc, rows, record.data());
  }
  PAGESTUFFtag page_{};
  RenderPrimitiveList list_;
  BandBitmap band_;
};

TEST_F(BandPlay, UnknownOpsFailAndCloseTheEngine) {
  for (const uint8_t op : {37, 80, 82, 83, 104, 255}) {
    Reopen();
    EXPECT_EQ(Play(BandOps().Op(op).Record(1, 0, 3)), kREUnsupported) << int(op);
    EXPECT_EQ(list_.engine, nullptr);
  }
}

TEST_F(BandPlay, OperandsBeyondTheRecordAreAFaultNotTheStatusSoFar) {
  const std::vector<std::vector<uint8_t>> records = {
      BandOps().Op(65).Word(1).Record(1, 0, 3, false),                    // cut operands
      BandOps().Op(50).Word(40).Word(0).Record(1, 0, 3, false),           // scan list longer than the record
      BandOps().Op(28).Word(4).Word(300).Record(1, 0, 3, false),          // dash array longer than the record
      BandOps().Op(33).Byte(9).Word(1).Record(1, 0, 3, false),            // line list
      BandOps().Op(100).Byte(5).Byte(0).Record(1, 0, 3, false),           // glyph run
      BandOps().Rop(0xF0).Record(1, 0, 3, false),                         // no op 20
  };
  for (const auto& record : records) {
    Reopen();
    EXPECT_EQ(Play(record), kREFault);
  }
  // The op-byte count of the header bounds the ops, even when the record is longer.
  Reopen();
  std::vector<uint8_t> record = BandOps().Rop(0xF0).Record(1, 0, 3);
  record[20] = 2;  // op 20 lies outside the counted bytes
  EXPECT_EQ(Play(record), kREFault);
}

TEST_F(BandPlay, MissingObjectsAndWrongTypesAreRefused) {
  EXPECT_EQ(Play(BandOps().Select(77).Record(1, 0, 3)), kREUnsupported);
  Reopen();
  list_.records[8] = BandOps().Record(8, 0, 3);
  EXPECT_EQ(Play(BandOps().Select(8).Record(1, 0, 3)), kREUnsupported) << "a band record is no object";
  Reopen();
  EXPECT_EQ(Play(BandOps().Op(81).Word(1).Record(1, 0, 3)), kREUnsupported) << "blit without a bitmap";
}

// The recorder never writes a chain that comes back on itself, but lists are read from files.
TEST_F(BandPlay, AContinuationChainThatLoopsEndsTheBandWithAFault) {
  const auto fill = [] { return BandOps().Rop(0x00).MoveTo(0, 0).Rect(1, 1); };
  const struct {
    const char* what;
    std::map<uint32_t, std::vector<uint8_t>> continuations;
    int32_t status;
  } cases[] = {
      {"a chain that ends", {{5, fill().Select(6).Record(5, 0, 3, false, 9)}, {6, fill().Record(6, 0, 3, true, 9)}}, 0},
      {"a continuation that selects itself", {{5, fill().Select(5).Record(5, 0, 3, false, 9)}}, kREFault},
      {"two that select each other",
       {{5, fill().Select(6).Record(5, 0, 3, false, 9)}, {6, fill().Select(5).Record(6, 0, 3, false, 9)}},
       kREFault},
      {"a loop further on",
       {{5, fill().Select(6).Record(5, 0, 3, false, 9)},
        {6, fill().Select(7).Record(6, 0, 3, false, 9)},
        {7, fill().Select(6).Record(7, 0, 3, false, 9)}},
       kREFault},
  };
  for (const auto& c : cases) {
    Reopen();
    list_.records = c.continuations;
    list_.locks.clear();
    EXPECT_EQ(Play(fill().Select(5).Record(1, 0, 3, false)), c.status) << c.what;
    for (const auto& [id, locks] : list_.locks) EXPECT_EQ(locks, 0) << c.what << ": record " << id;
  }
  // Each band may enter the same continuations once again.
  Reopen();
  list_.records = cases[0].continuations;
  EXPECT_EQ(Play(fill().Select(5).Record(1, 0, 3, false)), 0);
  EXPECT_EQ(Play(fill().Select(5).Record(1, 0, 3, false)), 0);
}

// Op 36 hands over ready-made runs; no line between 16-bit coordinates plots more than 65536
// pixels, twice that when every run is counted at its longer length.
TEST_F(BandPlay, ASegmentLongerThanAnyLineDrawsNothing) {
  const struct {
    const char* what;
    int16_t firstRun, runs, runLength;
    bool drawn;
  } cases[] = {
      {"one run", 3, 0, 0, true},
      {"the longest allowed", 0, 4, 32767, true},
      {"one pixel more", 1, 4, 32767, false},
      {"the most that fits the fields", 32767, 32767, 32767, false},
      {"runs of a fuzzed record", 12322, 23296, 18992, false},
  };
  for (const auto& c : cases) {
    Reopen();
    std::fill(band_.bits.begin(), band_.bits.end(), 0xFF);
    // Rightwards along row 1 from x 0; the runs go on far past the band's edge.
    const auto record = BandOps()
                            .Rop(0xF0)
                            .Colours(1, 0x000000, 0xFFFFFF)
                            .MoveTo(0, 1)
                            .Op(36)
                            .Byte(0x95)
                            .Word(c.runs)
                            .Word(0)
                            .Word(0)
                            .Word(0)
                            .Word(c.firstRun)
                            .Word(0)
                            .Word(c.runLength)
                            .Word(15)
                            .Word(0)
                            .Record(1, 0, 3);
    EXPECT_EQ(Play(record), 0) << c.what;
    EXPECT_EQ(band_.Byte(0, 1) != 0xFF, c.drawn) << c.what;
  }
}

TEST_F(BandPlay, BandBitmapIsCheckedForEveryBandAndARefusalKeepsTheEngine) {
  const auto record = BandOps().Rop(0x00).MoveTo(0, 0).Rect(16, 4).Record(1, 0, 3);
  ASSERT_EQ(Play(record), 0);
  BandBitmap narrow(kModeIndex8, 8, 4);
  EXPECT_EQ(REPlayBand(list_.engine, &narrow.desc, KVRECT{0, 0, 16, 4}, record.data()), kREUnsupported);
  BandBitmap planar(kModeRgb24, 16, 4);
  EXPECT_EQ(REPlayBand(list_.engine, &planar.desc, KVRECT{0, 0, 16, 4}, record.data()), kREUnsupported);
  ASSERT_NE(list_.engine, nullptr);
  EXPECT_EQ(Play(record), 0);
}

TEST_F(BandPlay, ClipIsSetOnlyWhenTheRowsDifferFromTheHeader) {
  const auto record = BandOps().Rop(0x00).MoveTo(0, 0).Rect(16, 8).Record(1, 0, 3);
  ASSERT_EQ(Play(record), 0);
  EXPECT_EQ(list_.engine->clip, 0);
  ASSERT_EQ(Play(record, KVRECT{0, 1, 16, 3}), 0);
  EXPECT_EQ(list_.engine->clip, 1);
}

TEST_F(BandPlay, SpansScanListsAndPlainColours) {
  const auto record = BandOps()
                          .Select(kPlainColourId + 0x0000FF)
                          .Rop(0xF0)
                          .MoveTo(3, 0)
                          .Op(4).Word(3)
                          .Op(48)                       // width 0, still moves down
                          .Op(50).Word(0)               // nothing, registers kept
                          .Op(49).Byte(1).Byte(4)       // x 4, end 7 on row 1
                          .Op(50).Word(1).Word(3).Word(10).Word(12)
                          .Op(64).Byte(1).Byte(2)       // at (4, 2) after the list restored y
                          .Record(1, 0, 3);
  ASSERT_EQ(Play(record), 0);
  EXPECT_EQ(band_.Byte(3, 0), 0xFF);
  EXPECT_EQ(band_.Byte(4, 1), 0xFF) << "red's index without a palette is its red byte";
  EXPECT_EQ(band_.Byte(7, 1), 0xFF);
  band_.bits.assign(band_.bits.size(), 0);
  ASSERT_EQ(Play(record), 0);
  EXPECT_EQ(band_.Byte(3, 0), 0);
  EXPECT_EQ(band_.Byte(4, 1), 0xFF);
  EXPECT_EQ(band_.Byte(6, 1), 0xFF);
  EXPECT_EQ(band_.Byte(7, 1), 0);
  EXPECT_EQ(band_.Byte(10, 3), 0xFF);
  EXPECT_EQ(band_.Byte(4, 2), 0xFF);
  EXPECT_EQ(band_.Byte(5, 2), 0xFF);
  EXPECT_EQ(band_.Byte(6, 2), 0);
}

TEST_F(BandPlay, BlitWithoutSourceFillsAndReleasesTheBitmap) {
  list_.records[5] = test::BitmapRecord(5, 4, 2, 1, 8, {}, std::vector<uint8_t>(8, 9));
  const auto record = BandOps()
                          .Select(5).Rop(0xAA).Op(81).Word(1)
                          .Select(kPlainColourId + 0x000033).Select(5).Rop(0xF0).MoveTo(1, 1).Op(81).Word(1)
                          .Record(1, 0, 3);
  ASSERT_EQ(Play(record), 0);
  EXPECT_EQ(list_.locks[5], 0);
  EXPECT_EQ(band_.Byte(0, 0), 0xFF);
  EXPECT_EQ(band_.Byte(1, 1), 0x33);
  EXPECT_EQ(band_.Byte(4, 2), 0x33);
  EXPECT_EQ(band_.Byte(5, 2), 0xFF);
}

}  // namespace
}  // namespace qx::render
