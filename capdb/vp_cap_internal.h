#pragma once
// What the capability object's sources share: statuses, flag bits and the ways the cache,
// the tests and the fuzz target make and drop objects.
#include <string_view>

#include "inc/vp_cap.h"

namespace qx::capdb {

inline constexpr LONG kMissing = -4;
inline constexpr LONG kNotFound = -16;
inline constexpr LONG kPaperUnknown = -801;
inline constexpr LONG kBadResolution = -802;
inline constexpr LONG kLoadFailed = -804;
inline constexpr LONG kInvalidData = -805;

// UI flags this subsystem tests.
inline constexpr DWORD kUICustomSizes = 0x08000000;
inline constexpr DWORD kUILargeLayoutPapers = 0x04000000;

// A media id with this bit may have its quality raised.
inline constexpr WORD kMediaMayRaise = 0x8000;

// The paper table keeps lengths in 1/2400 inch: 8 to the 1/300 inch.
inline constexpr int64_t kStoredUnitsPer300 = 8;

inline constexpr WORD kPaperTable = 0;
inline constexpr WORD kMediaTable = 1;
inline constexpr WORD kPrintModeTable = 2;
inline constexpr WORD kBinaryTable = 3;

// The source name internal errors of the capability object are logged with.
inline constexpr const WCHAR* kSourceName = u"vp_cap";

struct PrinterNames {
    std::u16string_view friendlyName;
    std::u16string_view port;
    std::u16string_view modelName;
};

struct CapabilitiesAccess {
    // Null with `error` set when the model's data cannot be had.
    static VPCapabilities* Create(const PrinterNames& names, LONG& error);
    static VPCapabilities* Create(CSPerPrinter& printer, LONG& error);
    static void Destroy(VPCapabilities* capabilities);
    static bool Matches(VPCapabilities& capabilities, CSPerPrinter& printer);
};

} // namespace qx::capdb
