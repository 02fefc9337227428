#pragma once
// Names the encapsulator's parts share: bits of the device flags and command caps they all
// test, the compression methods of a raster, and the source its internal errors are logged
// under.
#include "platform/win/types.h"

namespace qx::encap {

inline constexpr WCHAR kLogSource[] = u"pcldencp";

// Device flags: the printer takes black-only areas inside a colour page.
inline constexpr DWORD kFlagKAreas = 0x40;

// Command caps.
inline constexpr DWORD kCommandGroups = 0x04;
inline constexpr DWORD kCommandCrd = 0x20;
inline constexpr DWORD kCommandCrdExtended = 0x40;

// Compression methods of a raster, as the caps word offers them.
inline constexpr DWORD kUnencoded = 1;
inline constexpr DWORD kMethod2 = 4;
inline constexpr DWORD kMethod3 = 8;
inline constexpr DWORD kMethod9 = 16;

// A page without a black-only area.
inline constexpr WORD kNoKArea = 0xFFFF;

} // namespace qx::encap
