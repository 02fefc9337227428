// A recorded page's records, taken out of its list and fed to a fresh list store in blocks, play
// the same raster: the list store needs nothing but the records. The stream in blocks is what
// the list fuzz target reads; with QX_FUZZ_SEED_DIR set the test writes it there as its seeds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "render/engine/play/playback_fixture.h"
#include "tests/support/fuzz_seed.h"

namespace qx::render {
namespace {

// The geometry the list fuzz target plays.
constexpr WORD kStreamBands = 4, kStreamBandHeight = 16;
constexpr SHORT kStreamWidth = 96;
constexpr uint32_t kStreamModes[] = {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24};

PAGESTUFFtag FuzzPage() { return test::Page(kStreamBands, kStreamBandHeight, kStreamBandHeight, kStreamWidth, kRPLFlagKeepObjects); }

// Hatched boxes, a pen polyline across the bands and a 1-bit blit.
void DrawStreamedShapes(RBDEVICE& handle, DeviceContext* dc) {
  DRAWMODE mode{};
  mode.Rop2 = 13;
  mode.bkMode = 2;
  mode.bkColor = 0xFFFFFF;
  RBPhysBrush brushes[3]{};
  for (int i = 0; i < 3; ++i) {
    RPLLogBrush logical{kBrushHatched, static_cast<DWORD>(0x203040 * (i + 1)), static_cast<WORD>(i), {}};
    RBRealizeObject(&handle, dc, 2, &logical, &brushes[i], nullptr);
    const auto x = static_cast<SHORT>(8 + 28 * i), y = static_cast<SHORT>(4 + 14 * i);
    const KVPOINT corners[2] = {{x, y}, {static_cast<SHORT>(x + 20), static_cast<SHORT>(y + 18)}};
    RBOutput(&handle, dc, 6, 2, corners, nullptr, &brushes[i], &mode, nullptr, nullptr, nullptr, nullptr);
  }
  RBPhysPen pen{};
  RBLogPen logicalPen{0, {}, 0x000000};
  RBRealizeObject(&handle, dc, 1, &logicalPen, &pen, nullptr);
  const KVPOINT line[3] = {{2, 1}, {90, 60}, {30, 50}};
  RBOutput(&handle, dc, 18, 3, line, &pen, nullptr, &mode, nullptr, nullptr, nullptr, nullptr);
  std::vector<BYTE> bits(4 * 12, 0x5A);
  BITMAP_DESC source{0, 24, 12, 4, 1, 1, bits.data(), 4 * 12, dc};
  RBBitBlt(&handle, dc, 60, 40, &source, 0, 0, 24, 12, 0x00CC0020, nullptr, &mode, 1);
  for (auto& brush : brushes) RBRealizeObject(&handle, dc, -2, nullptr, &brush, nullptr);
}

// Every object the bands select, then every band record and continuation.
std::vector<BYTE> Records(RenderPrimitiveList& list) {
  std::map<DWORD, std::vector<BYTE>> objects;
  std::vector<BYTE> bands;
  for (WORD b = 0; b < kStreamBands; ++b) {
    test::PlayedBand played;
    EXPECT_EQ(test::WalkOps(list, list.bands[b].address, played), 0) << "band " << b;
    objects.insert(played.objects.begin(), played.objects.end());
    bands.insert(bands.end(), played.records.begin(), played.records.end());
  }
  std::vector<BYTE> stream;
  for (const auto& [id, bytes] : objects) stream.insert(stream.end(), bytes.begin(), bytes.end());
  stream.insert(stream.end(), bands.begin(), bands.end());
  return stream;
}

// The records as the fuzz target takes them: a byte n, then 1 + 4n bytes, blocks of up to
// `most` bytes.
std::vector<BYTE> InBlocks(const std::vector<BYTE>& records, size_t most) {
  std::vector<BYTE> blocks;
  for (size_t at = 0; at < records.size();) {
    const size_t n = std::min<size_t>((std::min(most, records.size() - at) - 1) / 4, 255);
    blocks.push_back(static_cast<BYTE>(n));
    const size_t length = std::min(1 + 4 * n, records.size() - at);
    blocks.insert(blocks.end(), records.begin() + static_cast<long>(at), records.begin() + static_cast<long>(at + length));
    at += length;
  }
  return blocks;
}

TEST(ListStream, APagesRecordsFedToAFreshListPlayTheSameRaster) {
  test::RenderJob job;
  test::RecordedPage recorded(job, FuzzPage());
  DrawStreamedShapes(recorded.handle, &job.dc);
  ASSERT_EQ(recorded.Close(), 0);
  const std::vector<BYTE> records = Records(recorded.list);

  for (const size_t most : {size_t{1021}, size_t{37}}) {
    const std::vector<BYTE> blocks = InBlocks(records, most);
    for (size_t m = 0; m < std::size(kStreamModes); ++m) {
      PAGESTUFFtag page = FuzzPage();
      const test::Raster expected = test::PlayPage(recorded.list, &job.dc, page, kStreamModes[m]);
      RenderPrimitiveList fresh{};
      ASSERT_EQ(RLOpenPage(&fresh, &page, 0, nullptr, &job.dc), 0);
      for (size_t at = 0; at < blocks.size(); at += 2 + 4 * size_t{blocks[at]})
        ASSERT_EQ(RLWriteBlock(&fresh, &blocks[at + 1], static_cast<WORD>(std::min(1 + 4 * size_t{blocks[at]}, blocks.size() - at - 1)), 0x40000), 0);
      EXPECT_EQ(test::PlayPage(fresh, &job.dc, page, kStreamModes[m]), expected) << "mode " << kStreamModes[m];
      EXPECT_NE(std::count(expected.begin(), expected.end(), 0xFF), static_cast<long>(expected.size())) << "ink";
      RLClosePage(&fresh, &job.dc);
      if (most != 1021 && m != 0) continue;
      std::vector<BYTE> seed{static_cast<BYTE>(m)};
      seed.insert(seed.end(), blocks.begin(), blocks.end());
      qx::test::WriteFuzzSeed("render_list_play_fuzz",
                              "page-mode" + std::to_string(kStreamModes[m]) + "-blocks" + std::to_string(most), seed);
    }
  }
}

}  // namespace
}  // namespace qx::render
