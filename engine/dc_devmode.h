#pragma once
// The private DEVMODE fields the engine reads from its copy in the device context, named by
// their DEVMODE offset. The copy starts at DEVMODE byte 239.
#include <cstring>

#include "inc/device_context.h"
#include "inc/privdevmode.h"

namespace qx::engine {

inline constexpr DWORD kDmColorAdjust = 240;
inline constexpr DWORD kDmTargetPaper = 246;
inline constexpr DWORD kDmSecondTargetPaper = 248;
inline constexpr DWORD kDmLayout = 252;
inline constexpr DWORD kDmJobFlags = 254;
inline constexpr DWORD kDmNupCode = 256;
inline constexpr DWORD kDmScale = 257;
inline constexpr DWORD kDmTileMask = 264;
inline constexpr DWORD kDmAppFixBits = 851;
inline constexpr DWORD kDmAppModule = 859; // 32 UTF-16 characters
inline constexpr DWORD kDmSheetState = 923;
inline constexpr DWORD kDmBookletFit = 925;
inline constexpr DWORD kDmPosterSize = 932;
inline constexpr DWORD kDmDuplexRequest = 934;

// Offsets from DEVMODE byte 224 (the page's private bytes).
inline constexpr DWORD kDmQualityFrom224 = 1;
inline constexpr DWORD kDmMediaFrom224 = 3;
inline constexpr DWORD kDmPageFlagsFrom224 = 4;

// Job flags word bits.
inline constexpr WORD kJobSpool = 0x0001;
inline constexpr WORD kJobFitSecondPaper = 0x0002;
inline constexpr WORD kJobPageFlag = 0x0004;
inline constexpr WORD kJobEqualMargins = 0x4000;
inline constexpr WORD kJobForceRotation90 = 0x8000;

// Application-fix bits.
inline constexpr DWORD kFixJumboOff = 0x1;
inline constexpr DWORD kFixSkipPrintDialogs = 0x40000;
inline constexpr DWORD kFixSecondPaperAnyLayout = 0x100000;

template <class T>
T DevmodeField(const DeviceContext& dc, DWORD devmodeOffset)
{
    T value;
    std::memcpy(&value, dc.abDevmode + (devmodeOffset - kDevmodeCopyFirst), sizeof value);
    return value;
}

template <class T>
void SetDevmodeField(DeviceContext& dc, DWORD devmodeOffset, T value)
{
    std::memcpy(dc.abDevmode + (devmodeOffset - kDevmodeCopyFirst), &value, sizeof value);
}

inline WORD Layout(const DeviceContext& dc)
{
    return DevmodeField<WORD>(dc, kDmLayout);
}

inline WORD JobFlags(const DeviceContext& dc)
{
    return DevmodeField<WORD>(dc, kDmJobFlags);
}

inline BYTE NupCode(const DeviceContext& dc)
{
    return DevmodeField<BYTE>(dc, kDmNupCode) & 0x3F;
}

inline WORD ReadWord(const BYTE* bytes, DWORD offset)
{
    WORD value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

} // namespace qx::engine
