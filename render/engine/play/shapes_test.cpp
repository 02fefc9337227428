// Shapes recorded by RBOutput and played back by the engine, as exact pictures: the same
// picture in every band format and for every band height ('#' ink, '.' none).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/dib.h"
#include "render/engine/play/playback_fixture.h"

namespace qx::render {
namespace {

using test::Raster;

constexpr SHORT kShapesWidth = 24;
constexpr WORD kRows = 20;
const std::vector<uint32_t> kShapeModes = {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24};

// '#' where any plane of the pixel is no longer white.
std::string Picture(const Raster& raster, uint32_t mode, int width = kShapesWidth, int rows = kRows) {
  const int planes = PlanesOf(mode), bits = IsOneBitMode(mode) ? 1 : 8;
  const size_t rowBytes = static_cast<size_t>((width * bits + 31) / 32 * 4);
  std::string picture;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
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
    const auto rasters = test::RecordAndPlay(1000000, test::PlaybackPage(kShapesWidth, kRows, bandHeight), kShapeModes, draw);
    for (size_t m = 0; m < kShapeModes.size(); ++m) {
      const std::string picture = Picture(rasters[m], kShapeModes[m]);
      if (first.empty()) first = picture;
      EXPECT_EQ(picture, first) << "band height " << bandHeight << ", format " << kShapeModes[m];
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
// of its lines takes its start pixel and leaves out its end pixel, which the next line starts
// on, so the outline is closed.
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
                         "...##########...........",
                         "........................",
                         "........................",
                         "...............######...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............#....#...",
                         "...............######...",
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

// A 1-bit DIB of 1-bit rows, bottom-up, 1 = white.
struct MonoDib {
  MonoDib(int width, int height, const std::vector<std::string>& topDown) {
    header = {40, width, height, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    const size_t stride = static_cast<size_t>((width + 31) / 32 * 4);
    bits.assign(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (topDown[static_cast<size_t>(y)][static_cast<size_t>(x)] != '#')
          bits[stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    header.biSizeImage = static_cast<DWORD>(bits.size());
  }
  // Drawn twice its size at (x, y).
  void DrawDoubled(RBDEVICE& handle, DeviceContext* dc, SHORT x, SHORT y) const {
    DRAWMODE mode = CopyPen();
    const auto width = static_cast<WORD>(header.biWidth), height = static_cast<WORD>(header.biHeight);
    EXPECT_NE(RBStretchDIBits(&handle, dc, 0, x, y, static_cast<WORD>(2 * width), static_cast<WORD>(2 * height), 0, 0,
                              width, height, bits.data(), reinterpret_cast<const BITMAPINFO*>(this), nullptr,
                              0x00CC0020, nullptr, &mode, nullptr, 0, nullptr, 0),
              0);
  }
  BITMAPINFOHEADER header;
  RGBQUAD colours[2] = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
  std::vector<BYTE> bits;
};

// On a page printed turned, an image is smoothed as the printer sees it: a 1-bit image with a
// staircase edge, doubled on a turned page, prints exactly as the same image turned in advance
// and doubled on an upright page of the printer's shape.
TEST(Shapes, TwiceEnlargedImagesAreSmoothedInThePrintersOrientation) {
  const std::vector<std::string> stairs = {
      ".......#", "......##", ".....###", "....####", "...#####", "..######",
  };
  // Pixel (x, y) of the application's image is pixel (5 - y, x) of the turned one.
  std::vector<std::string> turned(8, std::string(6, '.'));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) turned[static_cast<size_t>(x)][static_cast<size_t>(5 - y)] = stairs[static_cast<size_t>(y)][static_cast<size_t>(x)];
  const MonoDib application(8, 6, stairs), printer(6, 8, turned);
  const uint32_t mono = kModeMono0;
  // The application draws at (3, 2) on a 24 x 20 page; the printer's page is 20 wide and 24 high.
  const std::string printed = Picture(
      test::RecordAndPlay(1000000, test::PlaybackPage(kShapesWidth, kRows, 7, 0, true), {mono},
                          [&](RBDEVICE& handle, DeviceContext* dc) { application.DrawDoubled(handle, dc, 3, 2); })[0],
      mono, kRows, kShapesWidth);
  const std::string upright = Picture(
      test::RecordAndPlay(1000000, test::PlaybackPage(kRows, kShapesWidth, 7), {mono},
                          [&](RBDEVICE& handle, DeviceContext* dc) { printer.DrawDoubled(handle, dc, 6, 3); })[0],
      mono, kRows, kShapesWidth);
  EXPECT_EQ(printed, upright);
  // The staircase's steps are cut by the smoothing, not doubled into 2 x 2 blocks; the row's
  // padding bits beside the image's last column leave nothing behind.
  EXPECT_EQ(printed, Rows({
                         "....................",
                         "....................",
                         "....................",
                         "....................",
                         "....................",
                         "....................",
                         "....................",
                         "......##............",
                         "......##............",
                         "......###...........",
                         "......#####.........",
                         "......#####.........",
                         "......#######.......",
                         "......########......",
                         "......########......",
                         "......#########.....",
                         "......###########...",
                         "......############..",
                         "......############..",
                         "....................",
                         "....................",
                         "....................",
                         "....................",
                         "....................",
                     }));
}

}  // namespace
}  // namespace qx::render
