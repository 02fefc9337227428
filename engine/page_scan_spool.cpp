// The page-scan maps in the front-end spool file: cell shift, the two summaries, then the
// six maps. The map size is not stored; the reader derives it from the page and the shift.
#include <cstring>

#include "engine/winnt/spoolfil.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"
#include "inc/spool_file.h"

namespace {

// A shift outside this range is refused on reading, before it is used to size the maps.
constexpr WORD kSpoolFirstShift = 3;
constexpr WORD kSpoolLastShift = 15;

// Writes all of `size` bytes; the file's status when it could not.
int32_t Put(SpoolFile& sf, const void* data, WORD size, DWORD* written)
{
    const int32_t count = sf.Write(size, data, nullptr);
    // A negative count is passed on as the status; a partial write becomes kSFShortWrite and is
    // not added to `written`.
    if (count != size)
        return count < 0 ? count : kSFShortWrite;
    if (written != nullptr)
        *written += static_cast<DWORD>(count);
    return 0;
}

int32_t Get(SpoolFile& sf, void* data, WORD size, DWORD* read)
{
    const int32_t count = sf.Read(-1, size, data);
    // Unlike Put, a partial read is still counted, and a failed read also reports kSFShortRead.
    if (read != nullptr && count > 0)
        *read += static_cast<DWORD>(count);
    return count == size ? 0 : kSFShortRead;
}

} // namespace

int32_t PageScanInfo::Spool(SpoolFile& sf, DWORD* written)
{
    if (!HasMaps())
        return kPSIMapsUnavailable;
    // Each step runs only if the one before succeeded, so the first failure ends the record and is
    // returned. A 64 × 160 page with 8-pixel cells takes 2 + 4 + 4 bytes and six maps of 42, 262
    // in all.
    int32_t status = Put(sf, &geometry_.shift, sizeof geometry_.shift, written);
    if (status == 0)
        status = Put(sf, &dwColorOnPage, sizeof dwColorOnPage, written);
    if (status == 0)
        status = Put(sf, &dwMonochrome, sizeof dwMonochrome, written);
    for (int k = 0; k < kPSIClasses && status == 0; ++k)
        status = Put(sf, maps_[k].get(), static_cast<WORD>(geometry_.mapBytes), written);
    return status;
}

int32_t PageScanInfo::Unspool(const PUBLICPAGEDATA& page, SpoolFile& sf, DWORD* read)
{
    WORD shift = 0;
    DWORD colour = 0;
    DWORD monochrome = 0;
    if (int32_t status = Get(sf, &shift, sizeof shift, read); status < 0)
        return status;
    if (shift < kSpoolFirstShift || shift > kSpoolLastShift)
        return kPSIMapsUnavailable;
    // The page must have the same sheet size and margins as when spooled, or the derived map size
    // would differ and the reads would lose step with the file.
    const Geometry geometry = GeometryFor(page, shift);
    // Everything is read into locals first, so a failure leaves the object's own maps and
    // summaries unchanged.
    std::unique_ptr<BYTE[]> maps[kPSIClasses];
    if (!MakeMaps(geometry, maps))
        return kPSIMapsUnavailable;
    if (int32_t status = Get(sf, &colour, sizeof colour, read); status < 0)
        return status;
    if (int32_t status = Get(sf, &monochrome, sizeof monochrome, read); status < 0)
        return status;
    if (colour > 1 || monochrome > 1)
        return kPSIMapsUnavailable;
    for (auto& map : maps) {
        if (int32_t status = Get(sf, map.get(), static_cast<WORD>(geometry.mapBytes), read); status < 0)
            return status;
    }
    // Reached only when the whole record has arrived. The resolution and the rotated flag are not
    // in the file and keep the values the object already had.
    geometry_ = geometry;
    for (int k = 0; k < kPSIClasses; ++k)
        maps_[k] = std::move(maps[k]);
    dwColorOnPage = colour;
    dwMonochrome = monochrome;
    return 0;
}
