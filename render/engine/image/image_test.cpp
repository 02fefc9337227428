/*
 * Draws small hand-made images into in-memory bands and compares the resulting bytes with values
 * worked out by hand or with a second drawing of the same picture. Most tests build a record with
 * ImageRecord and pass it to Draw, which loads it into the engine and runs REDrawImage. The
 * smoothing tests call REScale2xSmooth directly through Doubled, which turns rows of '#' and '.'
 * into bits and back. Random inputs use fixed seeds, so a failure repeats on the next run.
 */
#include "render/engine/image/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/engine/test/engine_test_support.h"

namespace qx::render {
namespace {

using test::EngineBand;
using test::ImageRecord;
using test::ImageRects;

Rect16 R(int l, int t, int r, int b) {
  return Rect16{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// Rectangles of an image drawn whole: source (0, 0, sw, sh) to destination (x, y, x + dw, y + dh).
ImageRects Whole(int sw, int sh, int x, int y, int dw, int dh) {
  return {R(0, 0, sw, sh), R(x, y, x + dw, y + dh), R(0, 0, sw, sh), R(x, y, x + dw, y + dh)};
}

// Stands in for the caller that normally prepares the engine: the parsed image, its flag and the
// pen position at the visible top left corner must be set before REDrawImage runs. The record has
// to be one that ParseImage accepts, since its result is dereferenced directly.
int32_t Draw(EngineBand& b, const std::vector<uint8_t>& record) {
  b->image = *ParseImage(record);
  b->hasImage = true;
  b->x = b->image.visible.left;
  b->y = b->image.visible.top;
  return REDrawImage(b.engine);
}

// The three source pixels hold 180, 0 and 0 in their third byte, so the mean is 180 / 3 = 60. Rows
// are stored blue first while the band's channel 0 is red, which is why the value shows up there.
// Column 1 lies outside the destination and must keep its 0xFF.
TEST(Image, TwentyFourBitReducedThreeToOneTakesTheMean) {
  EngineBand b(kModeRgb24, 4, 1);
  b->backgroundMode = 2;
  const std::vector<uint8_t> bgr = {0, 0, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(Draw(b, ImageRecord(1, Whole(3, 1, 0, 0, 1, 1), 24, 12, {}, bgr)), 0);
  EXPECT_EQ(b.band.Byte(0, 0, 0), 60);
  EXPECT_EQ(b.band.Byte(0, 0, 1), 0);
  EXPECT_EQ(b.band.Byte(0, 0, 2), 0);
  EXPECT_EQ(b.band.Byte(1, 0, 0), 0xFF);
}

// The image starts at column 1, so its black pixel lands there and becomes 2, 2, 2. Its neighbour
// 1, 2, 3 is not pure black and must pass unchanged, apart from the swap from blue-first to
// red-first order.
TEST(Image, BlackRemapTurnsPureBlackIntoTwo) {
  EngineBand b(kModeRgb24, 4, 1);
  b->backgroundMode = 2;
  const std::vector<uint8_t> bgr = {0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(Draw(b, ImageRecord(1, Whole(2, 1, 1, 0, 2, 1), 24, 8, {}, bgr, 0, 1)), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b.band.Byte(1, 0, k), 2);
  EXPECT_EQ(b.band.Byte(2, 0, 0), 3);
  EXPECT_EQ(b.band.Byte(2, 0, 2), 1);
}

TEST(Image, OneBitReducedTwoToOneIsWhiteWhereHalfIsWhite) {
  EngineBand b(kModeIndex8, 4, 1);
  b->backgroundMode = 2;
  // Rows 1100 and 0000 (1 = white): the left block holds two of four white pixels.
  const std::vector<uint8_t> bits = {0xC0, 0, 0, 0, 0x00, 0, 0, 0};
  // Two of four is an exact tie, and it must go to white; the right block has no white pixel and
  // stays black.
  ASSERT_EQ(Draw(b, ImageRecord(1, Whole(4, 2, 0, 0, 2, 1), 1, 4, {0x000000, 0xFFFFFF}, bits)), 0);
  EXPECT_EQ(b.band.Byte(0, 0), 0xFF);
  EXPECT_EQ(b.band.Byte(1, 0), 0x00);
}

TEST(Image, EightAndFourBitEnlargedRepeatPixels) {
  EngineBand b(kModeIndex8, 8, 2);
  b->backgroundMode = 2;
  ASSERT_EQ(Draw(b, ImageRecord(1, Whole(2, 1, 0, 0, 5, 2), 8, 4, {}, {10, 20, 0, 0})), 0);
  for (int y = 0; y < 2; ++y) {
    std::string row;
    for (int x = 0; x < 6; ++x) row += std::to_string(b.band.Byte(x, y)) + " ";
    // Two pixels over five columns: column x takes source pixel x * 2 / 5 rounded down, giving 0,
    // 0, 0, 1, 1. The sixth column is past the image and keeps the background 255.
    EXPECT_EQ(row, "10 10 10 20 20 255 ");
  }
  EngineBand c(kModeRgb24, 8, 1);
  c->backgroundMode = 2;
  // 4-bit with phase 1: the strip starts at the low nibble of its first byte.
  ASSERT_EQ(Draw(c, ImageRecord(1, Whole(2, 1, 0, 0, 4, 1), 4, 4, {0x000000, 0x0000FF, 0x00FF00}, {0x21, 0x00, 0, 0}, 0, 0, 1)), 0);
  // The low nibble of 0x21 selects colour 1, 0x0000FF, whose low byte is channel 0. Starting at
  // the high nibble would select colour 2 and put 0xFF in channel 1 instead. The next pixel is the
  // high nibble of the second byte, colour 0, so columns 2 and 3 are black.
  EXPECT_EQ(c.band.Byte(0, 0, 0), 0xFF);
  EXPECT_EQ(c.band.Byte(1, 0, 1), 0x00);
  EXPECT_EQ(c.band.Byte(2, 0, 0), 0x00);
  EXPECT_EQ(c.band.Byte(3, 0, 2), 0x00);
}

// Draws the image once whole and again in bands of 5, 5 and 4 rows. Because 3 source rows do not
// divide evenly into 14, scaling that restarted at the visible part instead of at the full
// destination would repeat rows at different places from band to band.
TEST(Image, VisiblePartOfAnEnlargedImageMatchesTheWholeImage) {
  std::vector<uint8_t> grey(4 * 3);
  for (int i = 0; i < 12; ++i) grey[i] = static_cast<uint8_t>(i * 20);
  EngineBand whole(kModeIndex8, 16, 14);
  whole->backgroundMode = 2;
  ASSERT_EQ(Draw(whole, ImageRecord(1, Whole(3, 3, 1, 0, 13, 14), 8, 4, {}, grey)), 0);
  for (int top = 0; top < 14; top += 5) {
    const int rows = std::min(5, 14 - top);
    EngineBand band(kModeIndex8, 16, rows, top);
    band->backgroundMode = 2;
    ImageRects rects = Whole(3, 3, 1, 0, 13, 14);
    rects.visible = R(1, top, 14, top + rows);
    ASSERT_EQ(Draw(band, ImageRecord(1, rects, 8, 4, {}, grey)), 0);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < 16; ++x) ASSERT_EQ(band.band.Byte(x, y), whole.band.Byte(x, top + y)) << x << "," << top + y;
    }
  }
}

// An enlarged 24-bit image copies its pixels as the same picture in 8-bit palette colours does:
// whole, in part, and at scales whole and fractional, reduced the other way or not scaled.
TEST(Image, EnlargedTwentyFourBitMatchesItsPaletteTwin) {
  struct Case {
    const char* name;
    int sw, sh, dw, dh;
    Rect16 visible;  // within the destination, which starts at (1, 2)
  };
  const Case cases[] = {
      {"fractional", 17, 5, 32, 9, R(1, 2, 33, 11)},
      {"doubled", 4, 3, 8, 6, R(1, 2, 9, 8)},
      {"same size", 5, 4, 5, 4, R(1, 2, 6, 6)},
      {"wider, shorter", 3, 6, 11, 4, R(1, 2, 12, 6)},
      {"one pixel", 1, 1, 7, 3, R(1, 2, 8, 5)},
      {"a part", 9, 7, 20, 15, R(4, 4, 18, 13)},
  };
  std::mt19937 random(11);
  std::vector<uint32_t> palette(200);
  // Colours run from 1 to 0xFFFFFE, so pure black and pure white never occur.
  for (uint32_t& colour : palette) colour = 1 + random() % 0xFFFFFE;
  for (const Case& c : cases) {
    // Rows are padded to a multiple of four bytes: 17 pixels take 20 bytes as indices and 52 as
    // 24-bit colour.
    const uint16_t indexBytes = static_cast<uint16_t>((c.sw + 3) / 4 * 4);
    const uint16_t rgbBytes = static_cast<uint16_t>((3 * c.sw + 3) / 4 * 4);
    std::vector<uint8_t> indexed(size_t{indexBytes} * c.sh), rgb(size_t{rgbBytes} * c.sh);
    for (int y = 0; y < c.sh; ++y) {
      for (int x = 0; x < c.sw; ++x) {
        const uint8_t index = static_cast<uint8_t>(random() % palette.size());
        indexed[y * indexBytes + x] = index;
        // The components are written in reverse because 24-bit rows are blue first, so both
        // records describe the same colours.
        for (int k = 0; k < 3; ++k) rgb[y * rgbBytes + 3 * x + k] = Component(palette[index], 2 - k);
      }
    }
    ImageRects rects = Whole(c.sw, c.sh, 1, 2, c.dw, c.dh);
    rects.visible = c.visible;
    EngineBand twin(kModeRgb24, 40, 20), direct(kModeRgb24, 40, 20);
    twin->backgroundMode = direct->backgroundMode = 2;
    ASSERT_EQ(Draw(twin, ImageRecord(1, rects, 8, indexBytes, palette, indexed)), 0) << c.name;
    ASSERT_EQ(Draw(direct, ImageRecord(1, rects, 24, rgbBytes, {}, rgb)), 0) << c.name;
    // The whole band is compared, not just the visible part, so a stray pixel written by only one
    // of the two drawings fails as well.
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(direct.band.Byte(x, y, k), twin.band.Byte(x, y, k)) << c.name << " at " << x << "," << y;
        }
      }
    }
  }
}

// The rows smoothed to twice their size, the source rows padded with `padding` bytes.
std::vector<std::string> Doubled(const std::vector<std::string>& rows, uint8_t padding = 0) {
  const uint16_t width = static_cast<uint16_t>(rows[0].size());
  BitmapView source{};
  source.width = width;
  source.height = static_cast<uint16_t>(rows.size());
  source.planes = source.bitsPerPixel = 1;
  source.bytesPerRow = 4;
  std::vector<uint8_t> in(4 * rows.size(), padding), out(16 * rows.size(), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    // Clears just the bits inside the width, leaving the padding value beyond it. With width 4 and
    // padding 0xFF the row becomes 0F FF FF FF before the '#' pixels are set.
    for (size_t c = 0; c < width; ++c) in[r * 4 + c / 8] &= static_cast<uint8_t>(~(0x80 >> (c % 8)));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < width; ++c) {
      if (rows[r][c] == '#') in[r * 4 + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    }
  }
  source.bits = in.data();
  // The width and height stay those of the source; REScale2xSmooth uses only the destination's
  // bits and row stride.
  BitmapView dest = source;
  dest.bytesPerRow = 8;
  dest.bits = out.data();
  REScale2xSmooth(source, dest, false, 0, source.height);
  std::vector<std::string> result;
  for (size_t r = 0; r < 2 * rows.size(); ++r) {
    std::string s;
    for (size_t c = 0; c < 2u * width; ++c) s += ((out[r * 8 + c / 8] >> (7 - c % 8)) & 1) ? '#' : '.';
    result.push_back(s);
  }
  return result;
}

// At a straight edge no neighbour triple that differs from the pixel agrees, so nothing changes.
// In the staircase the upper pixel has both gradients at 1 and its top left neighbours all clear,
// so its top left sub-pixel is cleared; the lower pixel loses its bottom right one the same way.
// The comparison skips the first and last output rows.
TEST(Image, SmoothingKeepsStraightEdgesAndRoundsStaircases) {
  const auto straight = Doubled({"..##", "..##", "..##", "..##"});
  for (const auto& row : straight) EXPECT_EQ(row, "....####");
  const auto stairs = Doubled({"....", ".#..", "..#.", "...."});
  const auto plain = std::vector<std::string>{"........", "..##....", "..##....", "....##..", "....##..", "........"};
  EXPECT_NE(std::vector<std::string>(stairs.begin() + 1, stairs.begin() + 7), plain);
}

// What the padding past a row's width holds never shows within the doubled width.
TEST(Image, SmoothingIgnoresTheRowPadding) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 200; ++trial) {
    // Widths run from 3 to 8, so the padding begins either inside the first byte or exactly at the
    // second.
    const size_t width = 3 + random() % 6;
    std::vector<std::string> rows(5, std::string(width, '.'));
    for (auto& row : rows) {
      for (auto& c : row) c = random() % 2 != 0 ? '#' : '.';
    }
    std::vector<std::string> clear = Doubled(rows, 0x00), set = Doubled(rows, 0xFF);
    for (auto* doubled : {&clear, &set}) {
      for (auto& row : *doubled) row.resize(2 * width);
    }
    ASSERT_EQ(clear, set) << "trial " << trial;
  }
}

TEST(Image, OneBitDoubledGoesThroughTheSmoother) {
  EngineBand b(kModeIndex8, 8, 4);
  b->backgroundMode = 2;
  // Both rows are 0x40, black then white, so after doubling the edge must lie between columns 1
  // and 2 in all four rows.
  ASSERT_EQ(Draw(b, ImageRecord(1, Whole(2, 2, 0, 0, 4, 4), 1, 4, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0, 0x40, 0, 0, 0})), 0);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(b.band.Byte(1, y), 0);
    EXPECT_EQ(b.band.Byte(2, y), 0xFF);
  }
}

// The private compression: a small stand-in decoder whose "stream" is the plain rows.
struct FakeDecoder {
  // The handle is the stream pointer itself, so nothing is allocated and Close has nothing to
  // free.
  static int32_t Open(const void* stream, uint32_t, void** handle) {
    *handle = const_cast<void*>(stream);
    return 0;
  }
  static int32_t Get(void* handle, const int32_t* rect, const void*, void* buffer, uint32_t size, uint32_t* written,
                     uint32_t) {
    (void)rect;
    // Copies as many bytes as the caller's buffer holds, whatever rectangle was asked for, so the
    // stream must be at least that long.
    std::memcpy(buffer, handle, size);
    *written = size;
    return 0;
  }
  static int32_t Close(void*) { return 0; }
};

TEST(Image, CompressedImagesNeedTheDecoderModule) {
  EngineBand b(kModeIndex8, 4, 1);
  b->backgroundMode = 2;
  const auto record = ImageRecord(1, Whole(2, 1, 0, 0, 2, 1), 8, 4, {}, {33, 44, 0, 0}, 19);
  // Without a decoder the call must return 1 and leave the band as it was.
  EXPECT_EQ(Draw(b, record), 1) << "absent decoder module";
  EXPECT_EQ(b.band.Byte(0, 0), 0xFF);
  ImageDecoder fake;
  fake.open = FakeDecoder::Open;
  fake.getSubImage = FakeDecoder::Get;
  fake.close = FakeDecoder::Close;
  b->decoder = &fake;
  ASSERT_EQ(Draw(b, record), 0);
  EXPECT_EQ(b.band.Byte(0, 0), 33);
  EXPECT_EQ(b.band.Byte(1, 0), 44);
  // The fake is declared after the band and so is destroyed first; the engine must not be left
  // pointing at it.
  b->decoder = nullptr;
}

}  // namespace
}  // namespace qx::render
