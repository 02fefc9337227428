/*
 * Reduces the band bitmaps of a page's colour and black planes to one bottom-up 24-bit picture,
 * made row by row from the top. Create fixes the size, paints the picture white and sets up the
 * scaler; AddBand or AddBlankBand then runs once per band, through OpenCursors, MakeRows and, for
 * real pixels, FillRow, and ends in FinishBand. The scaler carries the rows left, the rounding
 * errors and the owed rows from band to band, so bands must arrive in order from the top. It is
 * dropped after the last band, and without it a band is refused with 0.
 */
#include "ddi/preview/preview_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ddi/preview/preview_scaler.h"
#include "inc/cpp_bitmap.h"
#include "platform/win/global_memory.h"

namespace qx::preview {

namespace {

constexpr WORD kFormatMono = 1;
constexpr WORD kFormatRgbBits = 3;
constexpr WORD kFormatPalette = 8;
constexpr WORD kFormatRgb = 24;

// Source columns for each picture column, spread by an error term so that the counts add up to the
// source width. 10 source columns for 4 picture columns give step 2 and remainder 2, hence 2, 3,
// 2, 3. The picture width must not be 0 nor exceed the source width: a count of 0 would make
// FillRow divide by zero.
std::vector<WORD> ColumnCounts(WORD sourceWidth, WORD imageWidth)
{
    std::vector<WORD> counts(imageWidth);
    const WORD step = sourceWidth / imageWidth, remainder = sourceWidth % imageWidth;
    DWORD error = 0;
    for (WORD& count : counts) {
        count = step;
        error += remainder;
        if (error >= imageWidth) {
            error -= imageWidth;
            ++count;
        }
    }
    return counts;
}

struct ColumnSums {
    DWORD* red;
    DWORD* green;
    DWORD* blue;
};

// Adds the pixels of one source row to the column sums, from pixel `first` on; read(pixel,
// r, g, b) gives one source pixel.
template <class Read>
void Accumulate(const std::vector<WORD>& counts, DWORD first, const ColumnSums& sums, Read read)
{
    // Runs on across the columns, so each picture column starts at the source pixel where the last
    // one ended.
    DWORD pixel = first;
    for (size_t x = 0; x < counts.size(); ++x) {
        DWORD red = 0, green = 0, blue = 0;
        for (WORD k = 0; k < counts[x]; ++k, ++pixel) {
            BYTE r, g, b;
            read(pixel, r, g, b);
            red += r, green += g, blue += b;
        }
        sums.red[x] += red, sums.green[x] += green, sums.blue[x] += blue;
    }
}

// A page without palette draws its 8-bit planes black.
constexpr BYTE kNoPalette[4 * 256]{};

// The highest bit of a byte is its leftmost pixel: pixel 10 is bit 5 of byte 1.
BYTE Bit(const BYTE* row, DWORD pixel)
{
    return static_cast<BYTE>((row[pixel >> 3] >> (7 - (pixel & 7))) & 1);
}

} // namespace

// One plane's share of a band: start is the next row to use, bottom lies one past the last. An
// absent plane keeps the default finished, so it never holds up the loop in MakeRows.
struct PreviewImage::BandCursor {
    BITMAP_OBJ* bitmap = nullptr;
    const KVRECT* rect = nullptr;
    DWORD start = 0, bottom = 0;
    bool finished = true;
};

PreviewTempFile::PreviewTempFile() : TempFile(kTempFileCreateMode | kTempFileDefaultChain, u"ppv", nullptr, nullptr) {}

PreviewTempFile::~PreviewTempFile()
{
    DeleteTheFile();
}

PreviewImage::PreviewImage() = default;

PreviewImage::~PreviewImage()
{
    FreeBits();
}

void PreviewImage::Init(PreviewImageOwner* owner, Page* page, WORD pageNumber)
{
    owner_ = owner;
    page_ = page;
    pageNumber_ = pageNumber;
    mayUseDisk_ = 1;
    keep_ = 0;
    state_ = ImageState::Empty;
    tempFile_.reset();
    scaler_.reset();
    FreeBits();
}

void PreviewImage::CopyFrom(const PreviewImage& slot)
{
    owner_ = slot.owner_;
    page_ = slot.page_;
    pageNumber_ = slot.pageNumber_;
    mayUseDisk_ = slot.mayUseDisk_;
}

WORD PreviewImage::BandCount() const
{
    return scaler_ ? scaler_->bandCount : WORD{0};
}

// Three bytes per pixel, rounded up to the multiple of 4 a DIB row needs: 5 pixels take 15 bytes,
// and 18 with its low two bits cleared gives 16.
DWORD PreviewImage::RowBytes() const
{
    return ((DWORD{geometry_.imageWidth} + 1) * 3) & ~DWORD{3};
}

bool PreviewImage::AllocateBits(DWORD bytes)
{
    bitsHandle_ = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (bitsHandle_ == nullptr)
        return false;
    bits_ = static_cast<BYTE*>(GlobalLock(bitsHandle_));
    if (bits_ == nullptr) {
        FreeBits();
        return false;
    }
    return true;
}

// Header and pixels go together, so neither outlives the other. The state is left to the caller.
void PreviewImage::FreeBits()
{
    if (bitsHandle_ != nullptr) {
        if (bits_ != nullptr)
            GlobalUnlock(bitsHandle_);
        GlobalFree(bitsHandle_);
    }
    bitsHandle_ = nullptr;
    bits_ = nullptr;
    header_.reset();
}

// Meant for a picture already in its temporary file, as Reload has no other source. Save calls
// this with the lock held, which the recursive mutex allows.
void PreviewImage::ReleaseBits()
{
    const auto guard = Guard();
    FreeBits();
    state_ = ImageState::OnDisk;
}

int32_t PreviewImage::Create(WORD bandCount, const PlaneSource& colour, const PlaneSource& black)
{
    const auto guard = Guard();
    scaler_.reset();
    FreeBits();
    for (const PlaneSource* source : {&colour, &black}) {
        if (!source->present)
            continue;
        // The picture never exceeds a present plane in either direction, so each picture row and
        // column covers at least one source row and column.
        geometry_.imageWidth = std::min(geometry_.imageWidth, source->width);
        geometry_.imageHeight = std::min(geometry_.imageHeight, source->height);
    }
    const WORD width = geometry_.imageWidth, height = geometry_.imageHeight;
    if (width == 0 || height == 0)
        return 0;
    try {
        auto scaler = std::make_unique<PreviewScaler>();
        scaler->bandCount = bandCount;
        scaler->rowsLeft = height;
        scaler->rowBytes = RowBytes();
        scaler->imageBytes = scaler->rowBytes * height;
        scaler->pixel = MakePixelSettings(colour_.adjustWord, colour_.colourMode);
        scaler->palette = colour_.palette;
        const PlaneSource* sources[2] = {&colour, &black};
        for (int p = 0; p < 2; ++p) {
            ScalerPlane& plane = scaler->planes[p];
            plane.present = sources[p]->present;
            plane.sourceWidth = sources[p]->width;
            plane.sourceHeight = sources[p]->height;
            plane.format = sources[p]->format;
            if (!plane.present)
                continue;
            plane.rowStep = plane.sourceHeight / height;
            plane.rowRemainder = plane.sourceHeight % height;
            plane.rowDenominator = height;
            plane.columnCount = ColumnCounts(plane.sourceWidth, width);
        }
        scaler->sumRed.assign(width, 0);
        scaler->sumGreen.assign(width, 0);
        scaler->sumBlue.assign(width, 0);
        auto header = std::make_unique<BITMAPINFOHEADER>();
        *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, scaler->imageBytes, 0, 0, 0, 0};
        if (!AllocateBits(scaler->imageBytes))
            return 0;
        // White leaves the other operand unchanged in the AND of FillRow, and it is what blank
        // bands leave behind.
        std::memset(bits_, 255, scaler->imageBytes);
        // Moved in only now, because FreeBits, which AllocateBits calls when locking fails, would
        // drop it.
        header_ = std::move(header);
        scaler_ = std::move(scaler);
    } catch (const std::bad_alloc&) {
        FreeBits();
        return 0;
    }
    state_ = ImageState::Building;
    keep_ = 0;
    return 1;
}

// The rows of each plane this band brings, less those the picture row made from the previous
// band still wanted: that row was completed without them.
bool PreviewImage::OpenCursors(BITMAP_OBJ* const bitmaps[2], const KVRECT* const rects[2], BandCursor cursors[2]) const
{
    for (int p = 0; p < 2; ++p) {
        ScalerPlane& plane = scaler_->planes[p];
        BandCursor& cursor = cursors[p];
        if (!plane.present)
            continue;
        const KVRECT* rect = rects[p];
        if (rect == nullptr || rect->top < 0 || rect->bottom < rect->top || rect->left < 0)
            return false;
        // Blank bands bring no bitmaps, so only their rectangles are checked. Otherwise rows,
        // columns and pixel depth must fit what Create was told, or FillRow would read outside the
        // bitmap.
        if (bitmaps != nullptr) {
            const BITMAP_DESC* desc = bitmaps[p] != nullptr ? bitmaps[p]->pDesc : nullptr;
            if (desc == nullptr || desc->bmBits == nullptr || rect->bottom > desc->bmHeight ||
                DWORD(rect->left) + plane.sourceWidth > desc->bmWidth ||
                DWORD{desc->bmBitsPixel} * desc->bmPlanes != plane.format)
                return false;
            cursor.bitmap = bitmaps[p];
        }
        cursor.rect = rect;
        cursor.start = static_cast<DWORD>(rect->top);
        cursor.bottom = static_cast<DWORD>(rect->bottom);
        cursor.finished = cursor.start == cursor.bottom;
        if (plane.owed == 0 || cursor.finished)
            continue;
        // Say 3 rows are owed. A band of 8 starts at its fourth row and the debt is settled; a
        // band of 2 is skipped whole and leaves 1 owed.
        const DWORD rows = cursor.bottom - cursor.start;
        if (plane.owed < rows) {
            cursor.start += plane.owed;
            plane.owed = 0;
        } else {
            plane.owed -= rows;
            cursor.start = cursor.bottom;
            cursor.finished = true;
        }
    }
    return true;
}

// Makes picture rows until both planes have used up their band. With readPixels false only the row
// accounts move and the pixels stay as they are. Fails when source rows remain after the last
// picture row.
bool PreviewImage::MakeRows(BandCursor cursors[2], bool readPixels)
{
    PreviewScaler& s = *scaler_;
    PixelConverter converter(s.pixel);
    while (!(cursors[0].finished && cursors[1].finished)) {
        if (s.rowsLeft == 0)
            return false;
        // The DIB is bottom-up: of 100 rows, the first one made is row 99 in memory.
        s.rowPointer = bits_ + s.rowBytes * (s.rowsLeft - 1u);
        for (int p = 0; p < 2; ++p) {
            ScalerPlane& plane = s.planes[p];
            BandCursor& cursor = cursors[p];
            if (!plane.present || cursor.finished)
                continue;
            // An unfinished cursor means OpenCursors has settled the old debt, so it may be
            // overwritten. The error term works as in ColumnCounts: 10 source rows for 4 picture
            // rows give 2, 3, 2, 3.
            plane.owed = plane.rowStep;
            plane.rowError += plane.rowRemainder;
            if (plane.rowError >= plane.rowDenominator) {
                plane.rowError -= plane.rowDenominator;
                ++plane.owed;
            }
            const DWORD available = cursor.bottom - cursor.start;
            // At the end of a band the row makes do with what is there: with 3 wanted and 2 left
            // it averages 2, and 1 stays owed.
            const DWORD take = std::min(plane.owed, available);
            cursor.finished = take == available;
            if (readPixels && take > 0)
                FillRow(cursor, p, static_cast<WORD>(take), converter);
            cursor.start += take;
            plane.owed -= take;
        }
        --s.rowsLeft;
    }
    return true;
}

// Averages the given source rows into the current picture row. At least one row must be taken,
// since the divisor is the column count times the rows.
void PreviewImage::FillRow(BandCursor& cursor, int p, WORD take, PixelConverter& converter)
{
    PreviewScaler& s = *scaler_;
    const ScalerPlane& plane = s.planes[p];
    const ColumnSums sums{s.sumRed.data(), s.sumGreen.data(), s.sumBlue.data()};
    std::fill(s.sumRed.begin(), s.sumRed.end(), 0);
    std::fill(s.sumGreen.begin(), s.sumGreen.end(), 0);
    std::fill(s.sumBlue.begin(), s.sumBlue.end(), 0);
    const DWORD first = static_cast<DWORD>(cursor.rect->left);
    // Decided once a row: a page drawn as it stands makes no call per source pixel.
    const bool convert = s.pixel.grey || s.pixel.anyAdjust;
    const BYTE* palette = s.palette != nullptr ? s.palette : kNoPalette;
    for (WORD r = 0; r < take; ++r) {
        BITMAP_OBJ& bitmap = *cursor.bitmap;
        bitmap.SelectRow(static_cast<WORD>(cursor.start + r));
        const BYTE* p0 = bitmap.GetRow(0);
        const BYTE* p1 = bitmap.GetRow(1);
        const BYTE* p2 = bitmap.GetRow(2);
        switch (plane.format) {
        case kFormatRgb:
            Accumulate(plane.columnCount, first, sums, [&](DWORD i, BYTE& red, BYTE& green, BYTE& blue) {
                red = p0[i], green = p1[i], blue = p2[i];
                if (convert)
                    converter.Convert(red, green, blue);
            });
            break;
        case kFormatPalette:
            Accumulate(plane.columnCount, first, sums, [&](DWORD i, BYTE& red, BYTE& green, BYTE& blue) {
                const BYTE* entry = palette + 4u * p0[i];
                red = entry[0], green = entry[1], blue = entry[2];
                if (convert)
                    converter.Convert(red, green, blue);
            });
            break;
        case kFormatRgbBits:
            Accumulate(plane.columnCount, first, sums, [&](DWORD i, BYTE& red, BYTE& green, BYTE& blue) {
                // A set bit is full intensity and a clear one 0; neither of the bit formats goes
                // through the converter.
                red = Bit(p0, i) ? 255 : 0, green = Bit(p1, i) ? 255 : 0, blue = Bit(p2, i) ? 255 : 0;
            });
            break;
        case kFormatMono:
            Accumulate(plane.columnCount, first, sums, [&](DWORD i, BYTE& red, BYTE& green, BYTE& blue) {
                red = green = blue = Bit(p0, i) ? 255 : 0;
            });
            break;
        default:
            break;
        }
    }
    BYTE* out = s.rowPointer;
    for (size_t x = 0; x < plane.columnCount.size(); ++x, out += 3) {
        const DWORD divisor = DWORD{plane.columnCount[x]} * take;
        // DIB byte order is blue, green, red. An average of 200 stays 200 against white, becomes 0
        // against black and 72 against 127, since AND works on the bits.
        out[0] &= static_cast<BYTE>(s.sumBlue[x] / divisor);
        out[1] &= static_cast<BYTE>(s.sumGreen[x] / divisor);
        out[2] &= static_cast<BYTE>(s.sumRed[x] / divisor);
    }
}

// Must be called without the lock, which is why its callers close a scope first: the owner is told
// before it is taken. Bands are reported from 0, so the last of 3 is reported as 2; then the count
// reaches 3 and the picture is complete.
void PreviewImage::FinishBand()
{
    if (owner_ != nullptr)
        owner_->BandDone(scaler_->bandsDone, this);
    const auto guard = Guard();
    if (++scaler_->bandsDone >= scaler_->bandCount) {
        state_ = ImageState::InMemory;
        scaler_.reset();
    }
}

int32_t PreviewImage::AddBand(BITMAP_OBJ* colourBitmap, const KVRECT* colourRect, BITMAP_OBJ* blackBitmap,
                              const KVRECT* blackRect)
{
    {
        const auto guard = Guard();
        if (!scaler_)
            return 0;
        BITMAP_OBJ* const bitmaps[2] = {colourBitmap, blackBitmap};
        const KVRECT* const rects[2] = {colourRect, blackRect};
        BandCursor cursors[2];
        if (!OpenCursors(bitmaps, rects, cursors) || !MakeRows(cursors, true))
            return 0;
    }
    FinishBand();
    return 1;
}

int32_t PreviewImage::AddBlankBand(const KVRECT* colourRect, const KVRECT* blackRect)
{
    {
        const auto guard = Guard();
        if (!scaler_)
            return 0;
        const KVRECT* const rects[2] = {colourRect, blackRect};
        BandCursor cursors[2];
        if (!OpenCursors(nullptr, rects, cursors) || !MakeRows(cursors, false))
            return 0;
    }
    FinishBand();
    return 1;
}

} // namespace qx::preview
