#pragma once
// The usage log's bytes: tagged fields (tag, length, value) for the file header and for one
// record per printed page. Pure builders; the file is usage_log's business.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/system_time.h"
#include "platform/win/types.h"

namespace qx::usage {

inline constexpr WORD kLogFormat = 101;
inline constexpr size_t kDotEntries = 18;

// What a page record says, already read from the job and the page.
struct UsagePageFacts {
    bool firstPageOfJob = false;
    std::string application; // 8-bit, upper case
    WORD osVersion = 0;      // CSGetOSVersion
    bool windows98 = false;
    bool nt5 = false;
    WORD source = 0;
    DWORD portType = 0;
    WORD layout = 0;
    BYTE nupCode = 0;
    WORD jobFlags = 0;
    WORD duplex = 0;
    BYTE posterFactor = 0;
    WORD privateSetting = 0; // page-data word at offset 5
    WORD colorMode = 0;
    WORD orientation = 0;
    WORD paperSize = 0;
    WORD mediaId = 0;
    WORD toneSetting = 0;
    WORD colorAdjust = 0;
    WORD pageKind = 0;
    WORD quality = 0;
    bool report6x6 = false;
    SYSTEMTIME utc{};
};

// The page's ink dots per plane row and the shape of its raster.
struct UsageDotCounts {
    std::array<DWORD, kDotEntries> dots{};
    std::array<DWORD, kDotEntries> doubleDots{};
    bool blackTwoBit = false;
    bool colourTwoBit = false;
    bool colourLowerResolution = false;
    WORD planeCount = 0;
};

// The format number and header of a new file.
std::vector<BYTE> UsageFileHeader(std::string_view driverName, std::string_view magic, std::string_view email);

// One page record; the dot-count fields only when `counts` is given.
std::vector<BYTE> UsagePageRecord(const UsagePageFacts& facts, const UsageDotCounts* counts);

} // namespace qx::usage
