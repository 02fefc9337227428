// Special commands the document order sends between pages: the manual duplex turn-over, the
// banner length and the simplex code. All of them are escape rows of the capability data, so a
// model without those rows writes nothing.
#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/dc_devmode.h"
#include "engine/encap/pcldencp.h"

namespace {

constexpr DWORD kTurnOverOddSide = 0xC0300000;
constexpr DWORD kTurnOverEvenSide = 0xC0200000;
constexpr DWORD kFlagSimplexCode = 0x200000;
constexpr WORD kMediaSimplexCode = 0x2000;
constexpr WORD kRowTurnOver = 101;
constexpr WORD kRowOddSide = 99;
constexpr WORD kRowEvenSide = 100;
constexpr WORD kRowCodeBlockStart = 105;
constexpr WORD kRowCodeCommand = 106;
constexpr WORD kRowPaperPath = 37;

// Paper codes that get the simplex code on their own; other papers depend on the media bit.
constexpr std::array<WORD, 19> kSimplexCodePapers{20,  27,  28,  31,  37,  263, 266, 267, 268, 269,
                                                  270, 271, 272, 273, 284, 285, 290, 291, 292};

} // namespace

// Runs a command at once, except in banner layout, where it is held for RunHeldSpecialCommand.
// There is room for one: a second command replaces the first, and the argument is cut to 16 bits.
LONG PCLEncapsulator::SpecialCommand(DeviceContext* dc, DWORD code, DWORD argument)
{
    if (dc == nullptr) {
        return -4;
    }
    if (qx::engine::Layout(*dc) == kLayoutBanner) {
        bSpecialPending = 1;
        dwSpecialCode = code;
        wSpecialArg = static_cast<WORD>(argument);
        return 0;
    }
    return ExecuteSpecialCommand(dc, code, argument);
}

// Codes other than the two turn-overs send just the code command. A turn-over writes row 101 and
// the row for its side first.
LONG PCLEncapsulator::ExecuteSpecialCommand(DeviceContext* dc, DWORD code, DWORD)
{
    if (code != kTurnOverOddSide && code != kTurnOverEvenSide) {
        return SendCodeCommand(dc, code);
    }
    LONG status = WriteEscapeRow(dc, kRowTurnOver);
    if (status >= 0) {
        status = WriteEscapeRow(dc, code == kTurnOverOddSide ? kRowOddSide : kRowEvenSide);
    }
    // The block around the code makes sense only on a model with the code command, so the others
    // stop after the side rows.
    if (status < 0 || EscapeRowEmpty(kRowCodeCommand)) {
        return status;
    }
    status = WriteEscapeRow(dc, kRowCodeBlockStart);
    if (status >= 0) {
        status = SendCodeCommand(dc, code);
    }
    return status < 0 ? status : WriteEscapeRow(dc, kRowPaperPath);
}

// The escape row announces 13 data bytes and supplies five, so exactly eight hex digits must
// follow: 0xABCD goes out as "0000abcd".
LONG PCLEncapsulator::SendCodeCommand(DeviceContext* dc, DWORD code)
{
    if (EscapeRowEmpty(kRowCodeCommand)) {
        return 0;
    }
    const LONG status = WriteEscapeRow(dc, kRowCodeCommand);
    if (status < 0) {
        return status;
    }
    // Eight digits and the terminating zero, which is not written.
    char text[9];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(code));
    return Write(dc, text, 8);
}

LONG PCLEncapsulator::RunHeldSpecialCommand(DeviceContext* dc, bool firstBanner)
{
    const bool pending = bSpecialPending != 0;
    // Cleared before the command runs, so it goes out at most once, even if it fails.
    bSpecialPending = 0;
    // A held command belongs to the banner's first page; on later pages it is dropped.
    return pending && firstBanner ? ExecuteSpecialCommand(dc, dwSpecialCode, wSpecialArg) : 0;
}

// Needs the device flag and wDuplex 1, then either a listed paper or the media bit: media 0x2001
// qualifies on any paper, 0x0C00 only on a listed one.
int PCLEncapsulator::NeedsSimplexCode(DeviceContext* dc, WORD paperCode, WORD mediaId) const
{
    if (dc == nullptr || (encap.dwDeviceFlags & kFlagSimplexCode) == 0 || dc->wDuplex != 1) {
        return 0;
    }
    const bool listed = std::ranges::find(kSimplexCodePapers, paperCode) != kSimplexCodePapers.end();
    return listed || (mediaId & kMediaSimplexCode) != 0 ? 1 : 0;
}
