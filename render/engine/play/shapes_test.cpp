// Shapes recorded by RBOutput and played back by the engine, as exact pictures: the same
// picture in every band format and for every band height ('#' ink, '.' none).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/engine/play/playback_fixture.h"

namespace qx::render {
namespace {

using test::Raster;

constexpr SHORT kWidth = 24;
constexpr WORD kRows = 20;
const std::vector<uint32_t> kModes = {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24};

// '#' where any plane of the pixel is no longer white.
std::string Picture(const Raster& raster, uint32_t mode) {
  const int planes = PlanesOf(mode), bits = IsOneBitMode(mode) ? 1 : 8;
  const size_t rowBytes = static_cast<size_t>((kWidth * bits + 31) / 32 * 4);
  std::string picture;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool ink = false;
      for (int p = 0; p < planes; ++p) {
        const BYTE* row = raster.data() + (static_cast<size_t>(y) * planes + p) * rowBytes;
        ink |= bits == 1 ? (row[x / 8] & (0x80 >> (x % 8))) == 0 : row[x] != 0xFF;
      }
      picture += ink ? '#' : '.';
    }
    picture += '\n';
  }
  return picture;
}

std::string Rows(std::initializer_list<const char*> rows) {
  std::string picture;
  for (const char* row : rows) picture += std::string(row) + '\n';
  return picture;
}

DRAWMODE CopyPen() {
  DRAWMODE mode{};
  mode.Rop2 = 13;
  mode.bkMode = 2;
  mode.bkColor = 0xFFFFFF;
  return mode;
}

// The shape drawn on pages of every band height, played in every format: one picture.
template <class Draw>
std::string PictureEverywhere(Draw draw) {
  std::string first;
  for (const WORD bandHeight : {kRows, WORD{7}, WORD{1}}) {
    const auto rasters = test::RecordAndPlay(1000000, test::PlaybackPage(kWidth, kRows, bandHeight), kModes, draw);
    for (size_t m = 0; m < kModes.size(); ++m) {
      const std::string picture = Picture(rasters[m], kModes[m]);
      if (first.empty()) first = picture;
      EXPECT_EQ(picture, first) << "band height " << bandHeight << ", format " << kModes[m];
    }
  }
  return first;
}

void Output(RBDEVICE& handle, DeviceContext* dc, WORD style, std::vector<KVPOINT> points, void* pen, void* brush) {
  DRAWMODE mode = CopyPen();
  EXPECT_EQ(RBOutput(&handle, dc, style, static_cast<WORD>(points.size()), points.data(), pen, brush, &mode, nullptr,
                     nullptr, nullptr, nullptr),
            1);
}

// The outline runs through the corners inside the rectangle (right and bottom exclusive). Each
// of its lines leaves out one end pixel; the line set-up turns a line that runs right to left
// around, so the bottom edge leaves out its right end and the bottom-right corner stays open.
TEST(Shapes, ARectangleWithAPenIsItsOutlineInsideTheCorners) {
  const std::string picture = PictureEverywhere([](RBDEVICE& handle, DeviceContext* dc) {
    RBPhysPen pen{};
    RBLogPen black{0, {}, 0x000000};
    RBRealizeObject(&handle, dc, 1, &black, &pen, nullptr);
    Output(handle, dc, 6, {{3, 2}, {13, 9}}, &pen, nullptr);
    RBPhysBrush hollow{};
    RPLLogBrush none{kBrushHollow, 0, 0, {}};
    RBRealizeObject(&handle, dc, 2, &none, &hollow, nullptr);
    Output(handle, dc, 6, {{15, 11}, {21, 18}}, &pen, &hollow);
  });
  EXPECT_EQ(picture, Rows({
                         "........................",
                         "........................",
                         "...##########...........",
                         "...#........#...........",
                         "...#........#...........",
                         "...#........#...........",
                         "...#........#...........",
                         "...#........#...........",
                         "...#########............",
                         "........................",
                         "........................",
                         "...............######...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#####....",
                         "........................",
                         "........................",
                     }));
}

// A five-pointed star drawn point to every second point: the even-odd rule leaves its centre
// open, the winding rule fills it.
const std::vector<KVPOINT> kStar = {{12, 1}, {17, 17}, {3, 7}, {21, 7}, {7, 17}};

std::string Star(WORD style) {
  return PictureEverywhere([style](RBDEVICE& handle, DeviceContext* dc) {
    RBPhysBrush solid{};
    RPLLogBrush black{kBrushSolid, 0x000000, 0, {}};
    RBRealizeObject(&handle, dc, 2, &black, &solid, nullptr);
    Output(handle, dc, style, kStar, nullptr, &solid);
  });
}

TEST(Shapes, AStarFilledEvenOddLeavesItsCentreOpenAndByWindingFillsIt) {
  EXPECT_EQ(Star(22), Rows({
                          "........................",
                          "........................",
                          "........................",
                          "...........##...........",
                          "...........##...........",
                          "...........##...........",
                          "..........####..........",
                          "...#######....#######...",
                          ".....#####....#####.....",
                          "......####.....###......",
                          ".......##......##.......",
                          "........................",
                          ".........#....#.........",
                          "........########........",
                          "........###..###........",
                          "........##....##........",
                          ".......#........#.......",
                          "........................",
                          "........................",
                          "........................",
                      }));
  EXPECT_EQ(Star(20), Rows({
                          "........................",
                          "........................",
                          "........................",
                          "...........##...........",
                          "...........##...........",
                          "...........##...........",
                          "..........####..........",
                          "...##################...",
                          ".....##############.....",
                          "......############......",
                          ".......##########.......",
                          ".........######.........",
                          ".........######.........",
                          "........########........",
                          "........###..###........",
                          "........##....##........",
                          ".......#........#.......",
                          "........................",
                          "........................",
                          "........................",
                      }));
}

}  // namespace
}  // namespace qx::render
