// The stored image of a page's data: written with the page into the front-end spool file,
// read back with its pointer cleared and its resolutions and counts checked.
#include "engine/record_image.h"
#include "inc/page_data.h"

namespace qx::engine {
namespace {

constexpr int32_t kPageImageBadArgument = -4;
// The palette spans bytes 315 to 1338, which is 1024 bytes or 256 entries of four bytes.
constexpr WORD kPaletteEntries = 256;

// One field list serves both directions, so the writer and the reader cannot disagree about an
// offset. Record is const when writing and modifiable when reading. A field added or resized here
// moves the offsets after it and changes the stored layout.
template <class Visitor, class Record>
void VisitPageDataImage(Visitor& v, Record& pd)
{
    v.Value(0, pd.abPrivate);
    v.Value(15, pd.wPrintModeSelector);
    v.Value(17, pd.wGraphicsModeSelector);
    v.Value(19, pd.wPaperSize);
    v.Value(21, pd.wPaperId);
    v.Value(23, pd.wOrientation);
    v.Value(25, pd.wSource);
    v.Value(27, pd.dwJobFlag4Off);
    v.Value(31, pd.pfPage);
    v.Value(59, pd.pfSheet);
    v.Value(87, pd.pfSheetFinal);
    v.Value(115, pd.pfSheetResB);
    v.Value(143, pd.pfSheetDevice);
    v.Value(171, pd.printMode);
    v.Value(301, pd.wDrawRes);
    v.Value(303, pd.xDeviceRes);
    v.Value(305, pd.yDeviceRes);
    v.Value(307, pd.xResB);
    v.Value(309, pd.yResB);
    v.Value(311, pd.xGdiRes);
    v.Value(313, pd.yGdiRes);
    v.Value(315, pd.palette);
    v.Value(1339, pd.wPaletteCount);
    v.Value(1341, pd.wPageKind);
    // The pointer has a four-byte slot, 1343 to 1346, in the image.
    v.Pointer(1343, pd.pPageScanInfo);
    v.Value(1347, pd.dwPageDataSet);
    v.Value(1351, pd.abBackEnd);
}

// TakeJobBasics sets dwPageDataSet to 1, so a blank image fails at the first test. The resolutions
// must be nonzero because the geometry code divides by some of them. A palette count of 256 passes
// and 257 fails.
bool PageImageConsistent(const PUBLICPAGEDATA& pd)
{
    return pd.dwPageDataSet == 1 && (pd.wOrientation == 1 || pd.wOrientation == 2) && pd.xGdiRes != 0 &&
           pd.yGdiRes != 0 && pd.xDeviceRes != 0 && pd.yDeviceRes != 0 && pd.xResB != 0 && pd.yResB != 0 &&
           pd.wPaletteCount <= kPaletteEntries;
}

} // namespace
} // namespace qx::engine

// Writes the record as it stands; consistency is tested on reading. A buffer that is too small is
// refused before a byte is written.
extern "C" int32_t PDWriteImage(const PUBLICPAGEDATA* pd, BYTE* image, DWORD size)
{
    if (pd == nullptr || image == nullptr || size < kPageDataImageSize)
        return qx::engine::kPageImageBadArgument;
    qx::engine::ImageWriter writer(image);
    qx::engine::VisitPageDataImage(writer, *pd);
    return 0;
}

extern "C" int32_t PDReadImage(const BYTE* image, DWORD size, PUBLICPAGEDATA* pd)
{
    if (pd == nullptr)
        return qx::engine::kPageImageBadArgument;
    *pd = PUBLICPAGEDATA{};
    // The record was emptied first, so a caller that ignores the error does not go on with old
    // page data.
    if (image == nullptr || size < kPageDataImageSize)
        return qx::engine::kPageImageBadArgument;
    qx::engine::ImageReader reader(image);
    qx::engine::VisitPageDataImage(reader, *pd);
    // The fields can be judged only after they are read, so a refused image has already filled the
    // record and it must be emptied again.
    if (!qx::engine::PageImageConsistent(*pd)) {
        *pd = PUBLICPAGEDATA{};
        return qx::engine::kPageImageBadArgument;
    }
    return 0;
}
