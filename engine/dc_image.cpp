// The stored image of a device context: written with pointers as 0, read back with every
// pointer cleared and every field checked before anyone uses it.
#include <algorithm>
#include <cstring>

#include "engine/dc_devmode.h"
#include "engine/dc_image_fields.h"
#include "engine/record_image.h"
#include "inc/device_context.h"

namespace qx::engine {
namespace {

constexpr int32_t kDcImageBadArgument = -4;
constexpr DWORD kAppModuleChars = 32;

// True if a zero stands anywhere in the array. Without one, code that reads the text as a string
// would run past its end.
template <class Char, size_t N>
bool Terminated(const Char (&text)[N])
{
    return std::find(text, text + N, Char{0}) != text + N;
}

// The name starts at byte 620 of the DEVMODE copy (859 minus 239). It is copied out first because
// a byte array promises no alignment for WCHAR.
bool AppModuleTerminated(const DeviceContext& dc)
{
    WCHAR name[kAppModuleChars];
    std::memcpy(name, dc.abDevmode + (kDmAppModule - kDevmodeCopyFirst), sizeof name);
    return Terminated(name);
}

// A single failed check rejects the whole image; a wDuplex of 0 or 4, for example, is enough.
bool DcImageConsistent(const DeviceContext& dc)
{
    return dc.wValid == 1 && dc.wSize == kDeviceContextSize && Terminated(dc.szDocName) &&
           Terminated(dc.szSpoolFileName) && Terminated(dc.szJobId) && dc.wDuplex >= 1 && dc.wDuplex <= 3 &&
           dc.dwSpoolMode <= 1 && dc.dwSpoolerByName <= 1 && dc.dwCancelSelector <= 1 && AppModuleTerminated(dc);
}

} // namespace
} // namespace qx::engine

extern "C" int32_t DCWriteImage(const DeviceContext* dc, BYTE* image, DWORD size)
{
    if (dc == nullptr || image == nullptr || size < kDeviceContextSize)
        return qx::engine::kDcImageBadArgument;
    qx::engine::ImageWriter writer(image);
    qx::engine::VisitDeviceContextImage(writer, *dc);
    return 0;
}

extern "C" int32_t DCReadImage(const BYTE* image, DWORD size, DeviceContext* dc)
{
    if (dc == nullptr)
        return qx::engine::kDcImageBadArgument;
    *dc = DeviceContext{};
    // The context has been cleared by now, so a missing or short image leaves it empty and not
    // with its old contents.
    if (image == nullptr || size < kDeviceContextSize)
        return qx::engine::kDcImageBadArgument;
    qx::engine::ImageReader reader(image);
    qx::engine::VisitDeviceContextImage(reader, *dc);
    // The fields are already in the context when they are checked, so a rejected image has to be
    // wiped again.
    if (!qx::engine::DcImageConsistent(*dc)) {
        *dc = DeviceContext{};
        return qx::engine::kDcImageBadArgument;
    }
    return 0;
}
