#pragma once
// Shared by the Document's source files.
#include "inc/device_context.h"
#include "inc/jvx_error.h"
#include "inc/privdevmode.h"

namespace qx::doc {

inline bool ValidContext(const DeviceContext* dc)
{
    return dc != nullptr && dc->wSize == kDeviceContextSize;
}

// A little-endian word of the job DEVMODE copy, by DEVMODE offset.
inline WORD DevmodeWord(const DeviceContext* dc, DWORD offset)
{
    const BYTE* at = dc->abDevmode + (offset - kDevmodeCopyFirst);
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

inline WORD LayoutWord(const DeviceContext* dc)
{
    return DevmodeWord(dc, 252);
}

inline WORD SheetState(const DeviceContext* dc)
{
    return DevmodeWord(dc, 923);
}

inline int32_t LogError(int32_t code, int32_t line)
{
    JvxLogInternalError(code, u"document", line);
    return code;
}

} // namespace qx::doc
