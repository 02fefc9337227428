// Scaling maps each output pixel to its source block by integer proportion from the whole
// destination's origin, so a strip played in any band lands exactly where it would in one
// band: neighbouring bands stay seamless.
#include "render/engine/image/image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/module/module.h"

namespace qx::render {

// Loads the decoder on first use and keeps it in the engine. A decoder that is already there is
// used as it is, and counts as missing if it has no open entry.
bool LoadImageDecoder(RenderEngine* e) {
  if (e->decoder != nullptr) return e->decoder->open != nullptr;
  auto decoder = std::make_unique<ImageDecoder>();
  decoder->module = LoadLibraryW(u"ZEV.DLL");
  if (decoder->module == nullptr) return false;
  // The number after the @ is the byte count of the arguments in the stdcall naming scheme: three
  // 4-byte arguments make 12.
  decoder->open = reinterpret_cast<ImageDecoder::OpenFn>(GetProcAddress(decoder->module, "_ZEV_OpenImage@12"));
  decoder->getSubImage =
      reinterpret_cast<ImageDecoder::GetSubImageFn>(GetProcAddress(decoder->module, "_ZEV_GetSubImage@28"));
  decoder->close = reinterpret_cast<ImageDecoder::CloseFn>(GetProcAddress(decoder->module, "_ZEV_CloseImage@4"));
  // All three entries are needed. If one is missing the module is unloaded and the engine's
  // pointer stays null, so a later image tries the load again.
  if (decoder->open == nullptr || decoder->getSubImage == nullptr || decoder->close == nullptr) {
    FreeLibrary(decoder->module);
    return false;
  }
  e->decoder = decoder.release();
  // Marks the decoder as one that UnloadImageDecoder must free.
  e->ownsDecoder = true;
  return true;
}

void UnloadImageDecoder(RenderEngine* e) {
  if (e->decoder == nullptr) return;
  // A decoder that was put into the engine from outside belongs to its owner, so it is merely
  // forgotten here.
  if (e->ownsDecoder) {
    if (e->decoder->module != nullptr) FreeLibrary(e->decoder->module);
    delete e->decoder;
  }
  e->decoder = nullptr;
  e->ownsDecoder = false;
}

namespace {

struct Produced {
  // The view points into this buffer, so the buffer must not be resized once the view is set and
  // must live until the blit is done.
  std::vector<uint8_t> bits;
  BitmapView view;
};

// Decodes the compressed strip into `decoded`; the view then describes plain rows.
int32_t Decode(RenderEngine* e, const ImageView& image, BitmapView& view, std::vector<uint8_t>& decoded) {
  // Failures of the decoder or its loading return 1; lack of memory returns kREMemory.
  if (!LoadImageDecoder(e)) return 1;
  void* handle = nullptr;
  if (e->decoder->open(view.bits, 0, &handle) < 0) return 1;
  const uint32_t width = static_cast<uint32_t>(std::max(0, image.bits.Width()));
  const uint32_t height = static_cast<uint32_t>(std::max(0, image.bits.Height()));
  // Rows are rounded up to whole bytes and then to four bytes: 10 pixels of 24 bits take 30 bytes,
  // stored as 32. The 64-bit arithmetic keeps a large image from wrapping before the size check.
  const uint64_t bytesPerRow = ((static_cast<uint64_t>(width) * view.bitsPerPixel + 7) / 8 + 3) / 4 * 4;
  const uint64_t size = bytesPerRow * height;
  // The size is handed to the decoder as 32 bits, so the buffer with its 32 spare bytes must stay
  // within that range. From here on, each early return has to close the handle.
  if (size + 32 > 0xFFFFFFFFu) {
    e->decoder->close(handle);
    return kREMemory;
  }
  try {
    decoded.assign(static_cast<size_t>(size) + 32, 0);
  } catch (const std::bad_alloc&) {
    e->decoder->close(handle);
    return kREMemory;
  }
  // The last two values are a width and a height, not a right and bottom edge.
  const int32_t rect[4] = {image.bits.left, image.bits.top, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  // This is filled in as a 40-byte Windows bitmap header: width at offset 4, height at 8, planes
  // at 12 and bits per pixel at 14.
  uint8_t info[40] = {};
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(info + at, &v, 4); };
  put32(0, 40);
  put32(4, width);
  // A negative height asks for rows from the top down, the order in which the rest of this code
  // reads them.
  put32(8, static_cast<uint32_t>(-static_cast<int32_t>(height)));
  info[12] = 1;
  info[14] = view.bitsPerPixel;
  put32(20, static_cast<uint32_t>(size));
  put32(32, view.paletteCount);
  put32(36, view.paletteCount);
  uint32_t written = 0;
  const int32_t got = e->decoder->getSubImage(handle, rect, info, decoded.data(), static_cast<uint32_t>(size), &written, 0);
  // The image is closed before the result is judged, so a failed decode does not leave it open.
  const int32_t closed = e->decoder->close(handle);
  // A short result counts as a failure too, since the missing rows would be drawn as zeros.
  if (got < 0 || closed < 0 || written != size) return 1;
  // From now on the view depends on `decoded`, which the caller must keep until drawing is over.
  view.bits = decoded.data();
  view.bytesPerRow = static_cast<uint32_t>(bytesPerRow);
  view.height = static_cast<uint16_t>(height);
  view.width = static_cast<uint16_t>(width);
  // The decoder wrote the strip from its own left edge, so an offset into the compressed form no
  // longer applies.
  view.firstPixel = 0;
  return kREOk;
}

// Source pixel access of the stored strip, in source-extent coordinates.
struct Source {
  // Both members are references, so a Source must not outlive the image and view it was made from.
  const ImageView& image;
  const BitmapView& v;
  int32_t Row(int32_t sourceRow) const {
    // Moves a row of the source extent into the stored strip. Rows outside the strip repeat its
    // nearest edge row: with source top 0 and strip top 16, row 10 gives -6 and so reads row 0.
    // The height must be at least 1, which Produce checks.
    return std::clamp<int32_t>(image.source.top + sourceRow - image.bits.top, 0, v.height - 1);
  }
  int32_t Column(int32_t sourceColumn) const {
    // The first-pixel offset is added after the clamp, because the stored width does not include
    // it.
    return std::clamp<int32_t>(image.source.left + sourceColumn - image.bits.left, 0, v.width - 1) + v.firstPixel;
  }
  const uint8_t* RowBits(int32_t row) const { return v.bits + static_cast<size_t>(row) * v.RowStride(); }
  // Gives the raw bit or palette index for up to 8 bits per pixel, and a colour for 24.
  uint32_t Value(const uint8_t* row, int32_t column) const {
    switch (v.bitsPerPixel) {
      case 1: return (row[column / 8] >> (7 - column % 8)) & 1;
      // The left pixel of a pair is in the high half of the byte.
      case 4: return (row[column / 2] >> (column % 2 == 0 ? 4 : 0)) & 0x0F;
      case 8: return row[column];
      default: {
        const uint8_t* p = row + 3 * static_cast<size_t>(column);
        // Stored pixels are in blue, green, red order.
        return Rgb(p[2], p[1], p[0]);
      }
    }
  }
};

uint32_t Remapped(uint32_t rgb, bool remap) { return (remap && rgb == 0) ? 0x020202 : rgb; }

void Put(Produced& out, int32_t row, int32_t column, uint32_t value, bool remap) {
  const BitmapView& v = out.view;
  uint8_t* r = out.bits.data() + static_cast<size_t>(row) * v.RowStride();
  // A view with three 8-bit planes is handled as 24-bit output; one with a single 8-bit plane
  // holds palette indices.
  switch (v.bitsPerPixel == 8 && v.planes == 3 ? 24 : v.bitsPerPixel) {
    case 1:
      // Bits are only ever added, here and in the 4-bit case, so the row must start at zero and
      // each pixel be written once. Allocate provides the zeroed buffer.
      if (value) r[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
      break;
    case 4:
      r[column / 2] |= static_cast<uint8_t>(value << (column % 2 == 0 ? 4 : 0));
      break;
    case 8:
      r[column] = static_cast<uint8_t>(value);
      break;
    default: {
      const uint32_t c = Remapped(value, remap);
      // The three planes of a row lie one after another, bytesPerRow apart.
      for (int k = 0; k < 3; ++k) r[k * v.bytesPerRow + column] = Component(c, k);
    }
  }
}

// One output pixel of a reduced image: the majority of a 1-bit block, the first pixel of a
// 4- or 8-bit block, the mean colour of a 24-bit block.
uint32_t Reduce(const Source& s, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  // These values are palette indices, and the mean of two indices would name an unrelated colour.
  if (s.v.bitsPerPixel == 4 || s.v.bitsPerPixel == 8) return s.Value(s.RowBits(s.Row(r0)), s.Column(c0));
  uint64_t sum[3] = {0, 0, 0};
  uint32_t count = 0;
  for (int32_t r = r0; r < r1; ++r) {
    const uint8_t* bits = s.RowBits(s.Row(r));
    for (int32_t c = c0; c < c1; ++c, ++count) {
      const uint32_t value = s.Value(bits, s.Column(c));
      for (int k = 0; k < 3; ++k) sum[k] += Component(value, k);
    }
  }
  // sum[0] is the number of set bits, and a tie counts as set: in a block of four pixels two set
  // bits give 1, one gives 0.
  if (s.v.bitsPerPixel == 1) return 2 * sum[0] >= count ? 1 : 0;
  // The block must hold at least one pixel or this divides by zero; the callers make sure its end
  // lies past its start.
  return Rgb(static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
             static_cast<uint8_t>(sum[2] / count));
}

// Prepares a zeroed output of the visible size. 24-bit input becomes three 8-bit planes of one
// byte per pixel; other depths keep their format with rows packed to whole bytes, so 10 pixels of
// 1 bit take 2 bytes.
int32_t Allocate(Produced& out, const BitmapView& from, int32_t width, int32_t height) {
  BitmapView& v = out.view;
  v = from;
  v.firstPixel = 0;
  v.width = static_cast<uint16_t>(width);
  v.height = static_cast<uint16_t>(height);
  if (from.bitsPerPixel == 24) {
    v.planes = 3;
    v.bitsPerPixel = 8;
    v.bytesPerRow = static_cast<uint32_t>(width);
  } else {
    v.bytesPerRow = (static_cast<uint32_t>(width) * from.bitsPerPixel + 7) / 8;
  }
  try {
    out.bits.assign(static_cast<size_t>(v.RowStride()) * static_cast<size_t>(height) + 3, 0);
  } catch (const std::bad_alloc&) {
    return kREMemory;
  }
  // Set after the assignment, which is what allocates the memory. Until then the view still holds
  // the source's pointer.
  v.bits = out.bits.data();
  return kREOk;
}

// Source columns of an enlarged 24-bit image for the visible columns, as byte offsets into a
// stored row: column x maps to (offsetX + x) * sw / dw, stepped by whole parts and remainders.
std::vector<uint32_t> RgbColumnOffsets(const Source& s, int32_t offsetX, int32_t sw, int32_t dw, int32_t width) {
  std::vector<uint32_t> offsets(static_cast<size_t>(width));
  // The product is taken in 64 bits because offset times width can pass 32 bits.
  int64_t column = int64_t{offsetX} * sw / dw;
  int64_t remainder = int64_t{offsetX} * sw % dw;
  const int32_t whole = sw / dw, part = sw % dw;
  for (uint32_t& offset : offsets) {
    offset = 3 * static_cast<uint32_t>(s.Column(static_cast<int32_t>(column)));
    column += whole;
    remainder += part;
    // Carries a full remainder into the column. With offset 0, 2 source columns and 5 output
    // columns, the remainder runs 0, 2, 4, then 6 becomes 1 with a carry, giving columns 0, 0, 0,
    // 1, 1.
    if (remainder >= dw) {
      remainder -= dw;
      ++column;
    }
  }
  return offsets;
}

// One output row of an enlarged 24-bit image: each pixel copied from its source column into
// the red, green and blue planes, pure black as Remapped makes it.
void RgbRow(const uint8_t* source, const std::vector<uint32_t>& offsets, bool remap, uint8_t* planes,
            uint32_t planeBytes) {
  uint8_t* red = planes;
  uint8_t* green = planes + planeBytes;
  uint8_t* blue = green + planeBytes;
  // The remapped black has the same value in all three components, so one byte serves every plane.
  const uint8_t black = Component(Remapped(0, remap), 0);
  for (size_t x = 0; x < offsets.size(); ++x) {
    const uint8_t* p = source + offsets[x];
    // A pixel is changed just when all three components are zero; a dark colour with one zero
    // component is copied as it is.
    const bool isBlack = (p[0] | p[1] | p[2]) == 0;
    red[x] = isBlack ? black : p[2];
    green[x] = isBlack ? black : p[1];
    blue[x] = isBlack ? black : p[0];
  }
}

// Output row y of the general path, pixel by pixel from source rows [r0, r1).
void ScaledRow(const Source& s, const ImageView& image, Produced& out, int32_t y, int32_t r0, int32_t r1) {
  const int32_t sw = image.source.Width(), dw = image.destination.Width();
  const bool reduceX = sw > dw;
  const bool remap = image.blackRemap != 0;
  const int32_t offsetX = image.visible.left - image.destination.left;
  for (int32_t x = 0; x < out.view.width; ++x) {
    // Positions count from the left edge of the whole destination, not of the visible part, so the
    // same source block is found whatever part is visible.
    const int64_t tx = offsetX + x;
    const auto c0 = static_cast<int32_t>(tx * sw / dw);
    uint32_t value;
    if (reduceX) {
      // The block ends where the next pixel's block starts. With 10 source columns on 4 output
      // columns, pixel 1 takes columns 2 to 4. The max keeps at least one column in the block.
      const int32_t c1 = std::max(c0 + 1, static_cast<int32_t>((tx + 1) * sw / dw));
      value = Reduce(s, c0, c1, r0, r1);
    } else {
      // Without a reduction in width the pixel is a single sample, even if the height shrinks.
      value = s.Value(s.RowBits(s.Row(r0)), s.Column(c0));
    }
    Put(out, y, x, value, remap);
  }
}

// Scales (or converts) the visible part: output pixel (X, Y) of the destination takes its
// source block by proportion. An output row whose source rows are the previous row's is a copy
// of it, and an enlarged 24-bit row maps its columns once for the whole strip.
void Scale(const ImageView& image, const BitmapView& stored, Produced& out) {
  const Source s{image, stored};
  const int32_t sw = image.source.Width(), sh = image.source.Height();
  const int32_t dw = image.destination.Width(), dh = image.destination.Height();
  const bool reduceX = sw > dw, reduceY = sh > dh;
  const int32_t offsetX = image.visible.left - image.destination.left;
  const int32_t offsetY = image.visible.top - image.destination.top;
  // The stepping in RgbColumnOffsets needs a remainder that is not negative, so an image whose
  // visible part starts left of its destination goes through the general path.
  const bool rgbColumns = stored.bitsPerPixel == 24 && !reduceX && offsetX >= 0;
  const std::vector<uint32_t> offsets =
      rgbColumns ? RgbColumnOffsets(s, offsetX, sw, dw, out.view.width) : std::vector<uint32_t>{};
  const size_t stride = out.view.RowStride();
  int32_t previous0 = -1, previous1 = -1;
  for (int32_t y = 0; y < out.view.height; ++y) {
    const int64_t ty = offsetY + y;
    const auto r0 = static_cast<int32_t>(ty * sh / dh);
    // Several source rows are merged only when both directions shrink. In the other cases one
    // source row is used, the one at r0.
    const int32_t r1 = reduceX && reduceY ? std::max(r0 + 1, static_cast<int32_t>((ty + 1) * sh / dh)) : r0 + 1;
    uint8_t* row = out.bits.data() + static_cast<size_t>(y) * stride;
    // With 3 source rows on 6 output rows, rows 0 and 1 both take source row 0, so row 1 is
    // copied. The test on y keeps the first row from reaching before the buffer.
    if (y > 0 && r0 == previous0 && r1 == previous1) {
      // The stride takes in all planes of the row, so one copy is enough for three-plane output
      // too.
      std::memcpy(row, row - stride, stride);
      continue;
    }
    previous0 = r0;
    previous1 = r1;
    if (rgbColumns) {
      RgbRow(s.RowBits(s.Row(r0)), offsets, image.blackRemap != 0, row, out.view.bytesPerRow);
    } else {
      ScaledRow(s, image, out, y, r0, r1);
    }
  }
}

// A 1-bit image doubled exactly: smooth the whole strip, then cut the visible part out.
int32_t Double(const ImageView& image, const BitmapView& stored, Produced& out) {
  BitmapView doubled = stored;
  doubled.bytesPerRow = 2 * stored.bytesPerRow;
  // The view's height is a 16-bit field and is capped, while the buffer below is sized for the
  // full doubled height.
  doubled.height = static_cast<uint16_t>(std::min<uint32_t>(2u * stored.height, 0xFFFF));
  std::vector<uint8_t> work;
  try {
    work.assign(static_cast<size_t>(doubled.bytesPerRow) * 2 * stored.height, 0xFF);
  } catch (const std::bad_alloc&) {
    return kREMemory;
  }
  doubled.bits = work.data();
  REScale2xSmooth(stored, doubled, false, 0, stored.height);
  // The start is in doubled pixels, so stored distances count twice. With the visible part 3
  // pixels in, the source 4 pixels into the strip and firstPixel 1, it is 3 + 8 + 2 = 13.
  const int32_t startColumn = image.visible.left - image.destination.left +
                              2 * (image.source.left - image.bits.left) + 2 * stored.firstPixel;
  const int32_t startRow = image.visible.top - image.destination.top + 2 * (image.source.top - image.bits.top);
  const uint32_t outBytes = out.view.bytesPerRow;
  for (int32_t y = 0; y < out.view.height; ++y) {
    // Rows beyond the strip repeat its first or last row, as Source::Row does for the other
    // scalings.
    const int32_t from = std::clamp<int32_t>(startRow + y, 0, 2 * stored.height - 1);
    const uint8_t* src = work.data() + static_cast<size_t>(from) * doubled.bytesPerRow;
    uint8_t* dst = out.bits.data() + static_cast<size_t>(y) * outBytes;
    // The row starts as all ones and zero bits are cleared below, so the unused bits after the
    // last pixel stay set.
    std::memset(dst, 0xFF, outBytes);
    for (int32_t x = 0; x < out.view.width; ++x) {
      const int32_t c = startColumn + x;
      // Columns outside the smoothed row are treated as zero bits, unlike rows, which are clamped.
      const bool set = c >= 0 && static_cast<uint32_t>(c) < doubled.bytesPerRow * 8 && ((src[c / 8] >> (7 - c % 8)) & 1);
      if (!set) dst[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  return kREOk;
}

int32_t Produce(const ImageView& image, const BitmapView& stored, Produced& out) {
  const int32_t sw = image.source.Width(), sh = image.source.Height();
  const int32_t dw = image.destination.Width(), dh = image.destination.Height();
  const int32_t vw = image.visible.Width(), vh = image.visible.Height();
  // An empty or oversized part is no error. It returns before Allocate, so the output's bits stay
  // null and REDrawImage stops there. The upper limit comes from the 16-bit width and height of
  // the view.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || vw <= 0 || vh <= 0 || vw > 0xFFFF || vh > 0xFFFF) return kREOk;
  // The clamps in Source need at least one stored row and column.
  if (stored.width == 0 || stored.height == 0) return kREOk;
  const int32_t status = Allocate(out, stored, vw, vh);
  if (status != kREOk) return status;
  // The smoothing applies to an exact doubling in both directions; any other ratio goes to Scale.
  if (stored.bitsPerPixel == 1 && dw == 2 * sw && dh == 2 * sh) return Double(image, stored, out);
  Scale(image, stored, out);
  return kREOk;
}

}  // namespace

// Draws the engine's current image through its BltBitmap slot: decode if compressed, then either
// point at the stored bits or produce a scaled copy, and lend the result to the engine as its
// bitmap for one call.
int32_t REDrawImage(RenderEngine* e) {
  if (!e->hasImage || e->BltBitmap == nullptr) return kREUnsupported;
  const ImageView& image = e->image;
  // A copy, so that decoding can redirect it to the new rows without touching the engine's image.
  BitmapView stored = image.view;
  if (stored.planes != 1 || (stored.bitsPerPixel != 1 && stored.bitsPerPixel != 4 && stored.bitsPerPixel != 8 &&
                             stored.bitsPerPixel != 24)) {
    return kREUnsupported;
  }
  // Declared at this level because the view may point into it until the blit returns.
  std::vector<uint8_t> decoded;
  if (image.compression == 19) {
    const int32_t status = Decode(e, image, stored, decoded);
    if (status != kREOk) return status;
  }
  Produced out;
  const bool sameSize = image.source.Width() == image.destination.Width() &&
                        image.source.Height() == image.destination.Height();
  int32_t status = kREOk;
  // 24-bit data takes the other branch even at the same size, because it must be turned into three
  // planes.
  if (sameSize && stored.bitsPerPixel != 24) {
    // Drawn from the stored bits as they are, starting at the visible part.
    out.view = stored;
    // The distance into the destination equals the distance into the source at this scale, so the
    // two offsets simply add up.
    const int32_t column = image.visible.left - image.destination.left + image.source.left - image.bits.left;
    const int32_t row = image.visible.top - image.destination.top + image.source.top - image.bits.top;
    // Cut to what the strip really holds, since nothing is clamped on this path.
    const int32_t width = std::min<int32_t>(image.visible.Width(), stored.width - column);
    const int32_t height = std::min<int32_t>(image.visible.Height(), stored.height - row);
    if (column < 0 || row < 0 || width <= 0 || height <= 0) return kREOk;
    const uint32_t firstBit = (stored.firstPixel + static_cast<uint32_t>(column)) * stored.bitsPerPixel;
    out.view.bits = stored.bits + static_cast<size_t>(row) * stored.RowStride() + firstBit / 8;
    // Whole bytes go into the pointer and the rest into firstPixel. For 4-bit data with firstPixel
    // 1 and column 4, firstBit is 20: two bytes on, and firstPixel is 1.
    out.view.firstPixel = static_cast<uint8_t>((firstBit % 8) / stored.bitsPerPixel);
    out.view.width = static_cast<uint16_t>(width);
    out.view.height = static_cast<uint16_t>(height);
  } else {
    status = Produce(image, stored, out);
    if (status != kREOk || out.view.bits == nullptr) return status;
  }
  const bool hadBitmap = e->hasBitmap;
  // The slot reads its input from the engine, so the engine's own bitmap is set aside and put back
  // afterwards. The lent view must not remain, because its bits may belong to local buffers that
  // end with this function.
  const BitmapView savedBitmap = e->bitmap;
  e->bitmap = out.view;
  e->hasBitmap = true;
  status = e->BltBitmap(e);
  e->bitmap = savedBitmap;
  e->hasBitmap = hadBitmap;
  return status;
}

}  // namespace qx::render
