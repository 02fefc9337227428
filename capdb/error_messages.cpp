/*
 * Turns an engine code into a 32-bit message code through a table of ranges, then unpacks the
 * fields of that message code. The low byte selects the text and caption strings, bits 24 to 27
 * the box style, and bits 28 and 29 whether a box is wanted. Engine code -805, for example,
 * becomes 0x12000041: string index 0x41, box kind 2, show value 1. The functions keep no changing
 * state and can be called in any order.
 */
#include "capdb/error_messages.h"

#include "platform/win/message_box.h"

namespace qx::capdb {
namespace {

constexpr DWORD kNoMessage = 0;
constexpr DWORD kOtherCodes = 0x12000040;

struct CodeRange {
    int32_t first;
    int32_t last;
    DWORD message;
};

// Both ends are inclusive and the more negative one comes first; a reversed pair would never
// match. No ranges overlap, so their order does not matter.
constexpr CodeRange kMessages[] = {
    {0, 0, kNoMessage},          {2300, 2300, kNoMessage},    {-6, -6, kNoMessage},
    {-7, -7, kNoMessage},        {-9, -9, kNoMessage},        {-1102, -1100, kNoMessage},
    {-1114, -1104, kNoMessage},  {-1804, -1804, kNoMessage},  {-2100, -2100, kNoMessage},
    {-2104, -2102, kNoMessage},

    {-8, -8, 0x12000041},        {-206, -205, 0x12000041},    {-805, -804, 0x12000041},
    {-2106, -2106, 0x12000041},  {-2301, -2300, 0x12000041},  {-2307, -2307, 0x12000041},

    {-503, -503, 0x13000001},    {-1700, -1700, 0x13000001},  {-2302, -2302, 0x13000001},
    {-2305, -2304, 0x13000001},

    {-2105, -2105, 0x12000043},

    {-12, -10, 0x15006747},      {-502, -502, 0x15006747},    {-515, -515, 0x15006747},
    {-1613, -1613, 0x15006747},

    {-3, -3, 0x11000000},        {-13, -13, 0x11000000},      {-100, -100, 0x11000000},
    {-103, -103, 0x11000000},    {-1612, -1612, 0x11000000},

    {-15, -15, 0x12000042},      {-300, -300, 0x12000042},    {-900, -900, 0x12000042},

    {-702, -701, 0x12000010},

    {-501, -500, 0x15007A48},    {-514, -504, 0x15007A48},    {-526, -516, 0x15007A48},
};

constexpr WORD kFirstErrorText = 512;
constexpr WORD kFirstErrorCaption = 656;
constexpr DWORD kIndexMask = 0xFF;
constexpr int kKindShift = 24;
constexpr DWORD kKindMask = 0xF;
constexpr int kShowShift = 28;
constexpr DWORD kShowMask = 0x3;

} // namespace

std::optional<DWORD> MessageCodeOf(int32_t engineCode)
{
    for (const CodeRange& range : kMessages) {
        if (engineCode >= range.first && engineCode <= range.last)
            return range.message == kNoMessage ? std::nullopt : std::optional(range.message);
    }
    // An unlisted code such as -1234 still gets a message instead of being dropped silently.
    return kOtherCodes;
}

WORD ErrorTextId(DWORD messageCode)
{
    // 0x15007A48 has index 0x48 = 72, giving text 584 and caption 728.
    return static_cast<WORD>(kFirstErrorText + (messageCode & kIndexMask));
}

WORD ErrorCaptionId(DWORD messageCode)
{
    return static_cast<WORD>(kFirstErrorCaption + (messageCode & kIndexMask));
}

bool AsksForBox(DWORD messageCode)
{
    // Values 0 and 3 show no box, so 0x30000041, with both bits set, stays silent.
    const DWORD show = (messageCode >> kShowShift) & kShowMask;
    return show == 1 || show == 2;
}

UINT BoxStyleOf(DWORD messageCode)
{
    switch ((messageCode >> kKindShift) & kKindMask) {
    case 1: case 2: case 8:
        return MB_ICONSTOP | MB_OK;
    case 3:
        return MB_ICONSTOP | MB_OKCANCEL;
    case 4: case 5:
        return MB_ICONSTOP | MB_OK | MB_HELP;
    case 6:
        return MB_ICONSTOP | MB_OKCANCEL | MB_HELP;
    case 7:
        return MB_ICONSTOP | MB_RETRYCANCEL | MB_HELP;
    default:
        return MB_OK;
    }
}

} // namespace qx::capdb
