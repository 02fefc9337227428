/*
 * Records bands and halftoned raster rows into images made at full height, then saves only the
 * part that was filled. A band capture takes its format from the band's descriptor at the start, a
 * raster capture from the first raster it receives. The append functions fill from the top and
 * count rows, and that count decides how much SaveRows copies. When an append fails, the owning
 * pointer is reset to null, and later calls for that capture do nothing.
 */
#include "engine/ipp/ipp_capture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "inc/cpp_bitmap.h"

namespace qx::ipp {

namespace {

constexpr DWORD kBandResolution = 600;
constexpr DWORD kPaletteEntries = 256;
// Gives the height of a raster capture: at 600 rows per inch, 14 inches make 8400 rows.
constexpr DWORD kCaptureInches = 14;

DWORD CaptureBitsFor(DWORD levels)
{
    // Finds the smallest bit count that can hold the levels, at least 1: 2 levels give 1, 3 or 4
    // give 2, and 5 give 3.
    DWORD bits = 1;
    while (bits < 32 && (1ull << bits) < levels)
        ++bits;
    return bits;
}

DWORD KindOfInk(uint32_t ink)
{
    // Ink codes rise in the order black, cyan, magenta, yellow, which lets OrderChannels sort by
    // ink alone. Codes above 5 count as yellow.
    switch (ink) {
    case 0: case 1: return kIppKindBlack;
    case 2: case 3: return kIppKindCyan;
    case 4: case 5: return kIppKindMagenta;
    default: return kIppKindYellow;
    }
}

bool SaveRows(IPPImageFile& file, DWORD groups, const std::string& path)
{
    IPPImage* image = file.Image();
    // A completely filled image needs no shorter copy and is saved directly.
    if (groups >= IPPGetGroupCount(image))
        return file.SaveAs(path.c_str()) == 1;
    const DWORD channels = IPPGetChannelCount(image);
    std::vector<IPPChannelRecord> records;
    for (DWORD c = 0; c < channels; ++c)
        records.push_back(*IPPGetChannel(image, c));
    std::vector<DWORD> words(IPPGetWordCount(image));
    for (DWORD i = 0; i < words.size(); ++i)
        words[i] = IPPGetWord(image, i);
    // The copy has the same width, layout, type, channels and words; only the height differs. With
    // a vertical ratio of 2, three groups make a height of 6.
    IPPImageFile copy(IPPGetWidth(image), groups * IPPGetVerticalRatio(image), IPPGetLayout(image),
                      IPPGetType(image), channels, records.data(), 0, nullptr, 1, static_cast<DWORD>(words.size()),
                      words.data());
    if (copy.Image() == nullptr)
        return false;
    for (DWORD g = 0; g < groups; ++g)
        for (DWORD c = 0; c < channels; ++c)
            for (DWORD r = 0; r < IPPGetRowsPerGroup(image, c); ++r)
                for (DWORD p = 0; p < IPPGetPlanes(image, c); ++p) {
                    const BYTE* source = IPPGetRowPointer(image, g, c, r, p);
                    BYTE* target = IPPGetRowPointer(copy.Image(), g, c, r, p);
                    // Leaving before SaveAs means that an incomplete copy is never written.
                    if (source == nullptr || target == nullptr)
                        return false;
                    std::memcpy(target, source, IPPGetRowBytes(image, c));
                }
    return copy.SaveAs(path.c_str()) == 1;
}

// Channel order of a raster capture and its image type.
DWORD OrderChannels(const KVRaster& raster, std::vector<WORD>& order)
{
    order.resize(raster.planeCount);
    // The order begins as the raster's own, and combinations not recognised below keep it.
    std::iota(order.begin(), order.end(), WORD{0});
    DWORD count[8] = {};
    for (WORD p = 0; p < raster.planeCount; ++p)
        ++count[KindOfInk(raster.planes[p].ink)];
    const auto byInk = [&](WORD a, WORD b) { return raster.planes[a].ink < raster.planes[b].ink; };
    const bool oneEach = count[kIppKindCyan] == 1 && count[kIppKindMagenta] == 1 && count[kIppKindYellow] == 1;
    if (raster.planeCount == 1 && count[kIppKindBlack] == 1)
        return kIppTypeBlack;
    if (raster.planeCount == 3 && oneEach) {
        std::stable_sort(order.begin(), order.end(), byInk);
        return kIppTypeCmy;
    }
    if (raster.planeCount == 4 && oneEach && count[kIppKindBlack] == 1) {
        std::stable_sort(order.begin(), order.end(), byInk);
        return kIppTypeKcmy;
    }
    // This six-ink set is sorted by ink but still reported as the free type, since the code falls
    // through to the last return.
    if (raster.planeCount == 6 && count[kIppKindBlack] == 1 && count[kIppKindCyan] == 2 &&
        count[kIppKindMagenta] == 2 && count[kIppKindYellow] == 1)
        std::stable_sort(order.begin(), order.end(), byInk);
    return kIppTypeFree;
}

bool StartRasterCapture(IPPRasterCapture& capture, const KVRaster& raster)
{
    if (raster.planes == nullptr || raster.rows == nullptr || raster.planeCount == 0 || raster.rowCount == 0 ||
        raster.yResolution == 0)
        return false;
    std::vector<WORD> firstRow(raster.planeCount);
    std::vector<DWORD> subRows(raster.planeCount);
    DWORD next = 0;
    DWORD highestY = raster.yResolution;
    // Raster rows lie plane after plane, so each plane starts where the previous one ended. For
    // black with 2 sub-rows of 1 bit and three colours of 2 bits, the starts are 0, 2, 4 and 6,
    // and next ends at 8.
    for (WORD p = 0; p < raster.planeCount; ++p) {
        const ILPlaneDesc& plane = raster.planes[p];
        firstRow[p] = static_cast<WORD>(next);
        // A plane coarser than the raster would divide to 0, yet it still occupies one row.
        subRows[p] = std::max<DWORD>(1, plane.yResolution / raster.yResolution);
        next += subRows[p] * CaptureBitsFor(plane.levels);
        highestY = std::max<DWORD>(highestY, plane.yResolution);
    }
    // This keeps every mapped index within the first raster's rows. AppendMappedRow does not check
    // again, so later rasters must have the same layout.
    if (next > raster.rowCount)
        return false;
    std::vector<WORD> order;
    const DWORD type = OrderChannels(raster, order);
    std::vector<IPPChannelRecord> records;
    for (const WORD p : order) {
        const ILPlaneDesc& plane = raster.planes[p];
        records.push_back({plane.levels, plane.xResolution, plane.yResolution, KindOfInk(plane.ink),
                           kIppDefaultReserved});
        const DWORD bits = CaptureBitsFor(plane.levels);
        std::vector<WORD>& map = capture.rowMap.emplace_back();
        // Bits run fastest, then sub-rows; AppendMappedRow relies on this order when it splits the
        // index by division and remainder.
        for (DWORD sub = 0; sub < subRows[p]; ++sub)
            for (DWORD bit = 0; bit < bits; ++bit)
                map.push_back(static_cast<WORD>(firstRow[p] + sub * bits + bit));
    }
    // The width comes from the byte length of row 0, at 8 pixels a byte: 10 bytes give 80.
    const DWORD width = DWORD{raster.rows[0].length} * 8;
    return capture.file.Create(width, highestY * kCaptureInches, kIppLayoutBitPlanes, type,
                               static_cast<DWORD>(records.size()), records.data(), 0, nullptr, 1, 0, nullptr) == 1;
}

bool AppendMappedRow(IPPRasterCapture& capture, const KVRaster& raster)
{
    IPPImage* image = capture.file.Image();
    // A full image is no failure: further rows are dropped and those already recorded are kept.
    if (static_cast<DWORD>(capture.rows) >= IPPGetGroupCount(image))
        return true;
    for (DWORD c = 0; c < capture.rowMap.size(); ++c) {
        const std::vector<WORD>& map = capture.rowMap[c];
        const DWORD planes = IPPGetPlanes(image, c);
        for (DWORD i = 0; i < map.size(); ++i) {
            // With 2 planes, entry 3 of the map goes to sub-row 1, bit plane 1.
            BYTE* target = IPPGetRowPointer(image, static_cast<DWORD>(capture.rows), c, i / planes, i % planes);
            if (target == nullptr)
                return false;
            const ILOutputRowDesc& row = raster.rows[map[i]];
            // A null row leaves the target as it was, and a row longer than the channel's is cut
            // to fit.
            if (row.row != nullptr)
                std::memcpy(target, row.row, std::min<size_t>(row.length, IPPGetRowBytes(image, c)));
        }
    }
    ++capture.rows;
    return true;
}

} // namespace

std::unique_ptr<IPPCapture> StartBandCapture(const BITMAP_OBJ* band, const DWORD* palette)
{
    if (band == nullptr || band->pDesc == nullptr)
        return nullptr;
    const BITMAP_DESC& desc = *band->pDesc;
    // The bound also keeps the shift below within 32 bits.
    if (desc.bmBitsPixel < 1 || desc.bmBitsPixel > 16)
        return nullptr;
    const DWORD levels = 1u << desc.bmBitsPixel;
    std::vector<IPPChannelRecord> records;
    std::vector<DWORD> words;
    DWORD type = kIppTypeRgb;
    // More than one plane is taken as red, green and blue. With any number other than three,
    // AppendBand finds a mismatch with the channel count and records nothing.
    if (desc.bmPlanes > 1) {
        for (DWORD kind : {kIppKindRed, kIppKindGreen, kIppKindBlue})
            records.push_back({levels, kBandResolution, kBandResolution, kind, kIppDefaultReserved});
    } else if (desc.bmBitsPixel == 1) {
        type = kIppTypeBlack;
        records.push_back({2, kBandResolution, kBandResolution, kIppKindBlack, kIppDefaultReserved});
    } else {
        type = kIppTypePalette;
        records.push_back({256, kBandResolution, kBandResolution, kIppKindPaletteIndex, kIppDefaultReserved});
        words.assign(kPaletteEntries, 0);
        // A given palette must hold 256 entries; without one the table stays zero.
        if (palette != nullptr)
            std::copy_n(palette, kPaletteEntries, words.begin());
    }
    auto capture = std::unique_ptr<IPPCapture>(new (std::nothrow) IPPCapture());
    if (capture == nullptr ||
        capture->file.Create(desc.bmWidth, kCaptureHeight, kIppLayoutPacked, type,
                             static_cast<DWORD>(records.size()), records.data(), 0, nullptr, 1,
                             static_cast<DWORD>(words.size()), words.data()) != 1)
        return nullptr;
    // Set only once the image exists, because appending and writing both require this state.
    capture->state = kCaptureRecording;
    return capture;
}

void AppendBand(std::unique_ptr<IPPCapture>& capture, const BITMAP_OBJ* band, bool invert)
{
    if (capture == nullptr || capture->state != kCaptureRecording || band == nullptr || band->pDesc == nullptr ||
        band->pDesc->bmBits == nullptr)
        return;
    IPPImage* image = capture->file.Image();
    const BITMAP_DESC& desc = *band->pDesc;
    if (desc.bmPlanes != IPPGetChannelCount(image) ||
        static_cast<DWORD>(capture->rows) + desc.bmHeight >= IPPGetHeight(image))
        return;
    // The request is ignored for colour, palette and other non-black images.
    const bool inverted = invert && IPPGetType(image) == kIppTypeBlack;
    const size_t rowSize = size_t{desc.bmPlanes} * desc.bmWidthBytes;
    for (WORD r = 0; r < desc.bmHeight; ++r)
        for (BYTE p = 0; p < desc.bmPlanes; ++p) {
            BYTE* target = IPPGetImageRowPointer(image, static_cast<DWORD>(capture->rows) + r, p, 0);
            if (target == nullptr) {
                capture.reset();
                return;
            }
            const BYTE* source = desc.bmBits + r * rowSize + size_t{p} * desc.bmWidthBytes;
            // The band's rows may be padded wider than the image's, so the shorter length is
            // copied.
            const size_t bytes = std::min<size_t>(desc.bmWidthBytes, IPPGetRowBytes(image, p));
            if (inverted)
                std::transform(source, source + bytes, target, [](BYTE b) { return static_cast<BYTE>(~b); });
            else
                std::memcpy(target, source, bytes);
        }
    // Counted only after the whole band is stored, so the target rows above are offsets from the
    // old count.
    capture->rows += desc.bmHeight;
}

void AppendRasterRow(std::unique_ptr<IPPRasterCapture>& capture, const KVRaster& raster)
{
    if (capture == nullptr)
        return;
    if (capture->state == kCaptureEmpty) {
        // A capture that cannot start is dropped at once, so later rows do not try again.
        if (!StartRasterCapture(*capture, raster)) {
            capture.reset();
            return;
        }
        capture->state = kCaptureRecording;
    }
    if (!AppendMappedRow(*capture, raster))
        capture.reset();
}

void WriteCapture(IPPCapture* capture, const std::string& path)
{
    // A capture without rows leaves no file, and a failed save is not reported to the caller.
    if (capture != nullptr && capture->state == kCaptureRecording && capture->rows > 0)
        SaveRows(capture->file, static_cast<DWORD>(capture->rows), path);
}

void WriteCapture(IPPRasterCapture* capture, const std::string& path)
{
    // Here a row is one whole raster with all its planes and sub-rows, which is one group of the
    // image.
    if (capture != nullptr && capture->state == kCaptureRecording && capture->rows > 0)
        SaveRows(capture->file, static_cast<DWORD>(capture->rows), path);
}

} // namespace qx::ipp
