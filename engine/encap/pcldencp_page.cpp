/*
 * Writes the commands around the rows of a page: start blocks, sheet set-up, mode and orientation
 * commands, and at the end the form feed, manual duplex block and dry time. StartPage decides from
 * layout and page number which groups a page needs, SetupPage chooses the sheet, and EndPage
 * closes the raster and ejects. wPagesStarted is shared by most of these decisions and has to be 1
 * already when StartPage handles the first page. Booklets and banners put several pages on one
 * sheet, so they skip many of the commands.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/dc_devmode.h"
#include "engine/encap/device_flags.h"
#include "engine/encap/pcl_commands.h"
#include "engine/encap/pcldencp.h"
#include "engine/winnt/ntdcomm.h"
#include "inc/jvx_error.h"
#include "inc/page_data.h"
#include "common/c32/percis.h"
#include "inc/page_scan.h"
#include "inc/vp_cap.h"

namespace {

using namespace qx::encap;

constexpr DWORD kFlagNormalQualityMode1 = 0x1;
constexpr DWORD kFlagNormalQualityMode2 = 0x2;
constexpr DWORD kFlagMediaRowNormal = 0x4;
constexpr DWORD kFlagMediaRowBest = 0x8;
constexpr DWORD kFlagNoRasterWidth = 0x20;
constexpr DWORD kFlagBannerPageCommands = 0x100;
constexpr DWORD kFlagManualDuplexBlock = 0x800000;
constexpr DWORD kFlagBannerFormFeed = 0x40000000;
constexpr DWORD kFlagBannerBottomMove = 0x80000000;
constexpr DWORD kFlagDraftMediaRows = 0x800;
constexpr DWORD kFlagCode101Papers = 0x2000;
constexpr DWORD kFlagRowResolutionCommand = 0x10000;
constexpr DWORD kFlagUnlistedPaperRow27 = 0x40000;
constexpr DWORD kFlagNoNormalQualityMode = 0x2000000;
constexpr DWORD kCommandOrientation = 0x02;
constexpr DWORD kCapsColourHint = 0x08;
constexpr DWORD kSimplexCode = 0x21210080;
constexpr DWORD kDmWord930 = 930;
constexpr WORD kJobWidthSensing = 0x2000;
constexpr WORD kUserDefinedPaperCode = 303;
constexpr WORD kPortrait = 1;

bool TurnedSheet(const PUBLICPAGEDATA& page)
{
    // Orientation 2 uses the landscape rotation; any other value is treated as portrait.
    const SHORT rotation = page.wOrientation == 2 ? page.pfSheetDevice.sLandscapeRotation
                                                  : page.pfSheetDevice.sPortraitRotation;
    return rotation == 90 || rotation == 270;
}

SHORT SheetRotation(const PUBLICPAGEDATA& page)
{
    if (page.wOrientation == 1) {
        return page.pfSheetDevice.sPortraitRotation;
    }
    if (page.wOrientation == 2) {
        return page.pfSheetDevice.sLandscapeRotation;
    }
    // An unknown orientation matches no case in WritePageCommands, so no orientation row is sent
    // and the motion mode stays 0.
    return -1;
}

// The first plane that carries ink has a level word: rows come at their own resolution.
bool PlanesHaveLevels(const PrintMode& mode)
{
    // The page's plane count is capped at the size of the array.
    for (WORD i = 0; i < std::min<WORD>(mode.wPlaneCount, kPrintModePlaneCount); ++i) {
        if (mode.planes[i].dwPlane != 0) {
            // The first plane with ink decides; later planes are not looked at, even when their
            // level words differ.
            return mode.planes[i].wFormat != 0;
        }
    }
    return false;
}

WORD SmallestPlaneYResolution(const PrintMode& mode)
{
    // A mode without planes returns this start value, 65535.
    WORD smallest = 0xFFFF;
    for (WORD i = 0; i < std::min<WORD>(mode.wPlaneCount, kPrintModePlaneCount); ++i) {
        smallest = std::min(smallest, mode.planes[i].wYResolution);
    }
    return smallest;
}

} // namespace

// The blocks before the page set-up: width sensing, the dry time, the DEVMODE word at 930.
void PCLEncapsulator::WritePageStartBlocks(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    const WORD layout = qx::engine::Layout(*dc);
    // Pages count from 1, so in a booklet the even ones are the back halves.
    const bool bookletBack = layout == kLayoutBooklet && (wPagesStarted & 1) == 0;
    // The first page is sensed in any case. Later pages need the per-machine option, and booklet
    // backs stay out because their sheet is already in use.
    const bool senseWidth = wPagesStarted == 1 || (bWidthSensingAll != 0 && !bookletBack);
    // Row 111 is not written here, yet it must exist too: a device with only one of the two rows
    // gets no width sensing.
    if (!EscapeRowEmpty(110) && !EscapeRowEmpty(111) && senseWidth &&
        (qx::engine::JobFlags(*dc) & kJobWidthSensing) != 0 && qx::encap::IsWidthSensedPaper(page.wPaperSize)) {
        WriteEscapeRow(dc, 110);
    }
    StartPageDryTime(dc, page);
    const WORD word930 = qx::engine::DevmodeField<WORD>(*dc, kDmWord930);
    if (!EscapeRowEmpty(109) && (word930 & 0x8000) != 0) {
        // The top bit only switches the block on and is masked out; the rest goes out high byte
        // first. 0x8123 gives 0x01, 0x23.
        const BYTE bytes[] = {static_cast<BYTE>((word930 >> 8) & 0x7F), static_cast<BYTE>(word930 & 0xFF)};
        // The two bytes are the data of row 109 and would be stray output if that row had failed.
        if (WriteEscapeRow(dc, 109) >= 0) {
            Write(dc, bytes, sizeof bytes);
        }
    }
}

// Only the last number is used, and only for pages whose planes carry levels; the other two are
// ignored.
LONG PCLEncapsulator::StartPage(DeviceContext* dc, PUBLICPAGEDATA* page, WORD, WORD, WORD rowResolution)
{
    if (dc == nullptr || page == nullptr) {
        return -4;
    }
    const bool levels = PlanesHaveLevels(page->printMode);
    // On a sheet turned by 90 or 270 degrees the rows advance along the device's x axis, so the x
    // resolution becomes the vertical one.
    wYResolution = levels ? rowResolution : (TurnedSheet(*page) ? page->xDeviceRes : page->yDeviceRes);
    const WORD layout = qx::engine::Layout(*dc);
    const bool firstPage = wPagesStarted == 1;
    const bool oddBooklet = layout == kLayoutBooklet && (wPagesStarted & 1) != 0;
    const bool firstBanner = layout == kLayoutBanner && firstPage;
    // Ordinary pages each get the commands, booklets only on the front half of a sheet, banners
    // only on the first page.
    const bool pageCommands = (layout != kLayoutBooklet && layout != kLayoutBanner) ||
                              oddBooklet || firstBanner;
    WritePageStartBlocks(dc, *page);
    LONG status = 0;
    // Device flag 0x80 leaves the sheet set-up out, unless the spool mode is nonzero.
    if (pageCommands && ((encap.dwDeviceFlags & 0x80) == 0 || dc->dwSpoolMode != 0)) {
        status = SetupPage(dc, page);
    }
    if (status < 0) {
        return status;
    }
    const WORD quality = page->abPrivate.wQuality;
    status = WritePageModeCommands(dc, *page, firstPage, firstBanner);
    // A device flag can ask for the page commands on each banner page; the sheet set-up is still
    // sent only for the first.
    const bool everyBannerPage = layout == kLayoutBanner && (encap.dwDeviceFlags & kFlagBannerPageCommands) != 0;
    if (status >= 0 && (pageCommands || everyBannerPage)) {
        status = WritePageCommands(dc, *page);
    }
    if (status >= 0) {
        status = Flush(dc);
    }
    // Done for each page before its rows arrive, even if a write above has failed.
    FindFirstKArea(*page);
    if (status >= 0 && (dc->dwOptions & 0x80000) != 0 && quality == 2) {
        status = WriteEscapeRow(dc, 91);
    }
    if (status >= 0 && (encap.dwDeviceFlags & kFlagRowResolutionCommand) != 0) {
        // Five data bytes follow the W, and the last is 1 only at 600 dpi. The list holds zero
        // bytes and has no closing null, so sizeof is its exact length.
        const char data[] = {'\033', '*', 'o', '5', 'W', 0x0B, static_cast<char>(0x86), 0, 0,
                             static_cast<char>(wYResolution == 600 ? 1 : 0)};
        Write(dc, data, sizeof data);
    }
    return status;
}

// The commands between the page set-up and the page commands: colour levels, a held special
// command, media and draft rows, the simplex code.
LONG PCLEncapsulator::WritePageModeCommands(DeviceContext* dc, const PUBLICPAGEDATA& page, bool firstPage,
                                            bool firstBanner)
{
    const WORD quality = page.abPrivate.wQuality;
    // Draft pages (quality 2) do without this row even when their planes have levels. Its result
    // is not kept, so a failure here does not end the page.
    if (PlanesHaveLevels(page.printMode) && quality != 2) {
        WriteEscapeRow(dc, 94);
    }
    RunHeldSpecialCommand(dc, firstBanner);
    LONG status = 0;
    // Media bits alone are not enough: quality 1 and quality 0 each need their own device flag,
    // and draft never gets row 85.
    const bool mediaRow85 = (page.abPrivate.wMediaId & 0x5000) != 0 &&
                            (((encap.dwDeviceFlags & kFlagMediaRowNormal) != 0 && quality == 1) ||
                             ((encap.dwDeviceFlags & kFlagMediaRowBest) != 0 && quality == 0));
    if (mediaRow85) {
        status = WriteEscapeRow(dc, 85);
    }
    if (status >= 0 && quality == 2 && !EscapeRowEmpty(108)) {
        status = WriteEscapeRow(dc, 108);
    }
    // Sent once per job, and only for a one-sided job; the call comes last so that the paper and
    // media are looked up only on the first page.
    if (status >= 0 && firstPage && NeedsSimplexCode(dc, page.wPaperSize, page.abPrivate.wMediaId) != 0 &&
        dc->wDuplex == 1) {
        SpecialCommand(dc, kSimplexCode, 0);
    }
    return status;
}

LONG PCLEncapsulator::WritePageCommands(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    LONG status = 0;
    // Cleared for each page, so that a turned page does not pass its mode on to an upright one.
    wMotionMode = 0;
    if ((encap.dwCommandCaps & kCommandOrientation) != 0) {
        switch (SheetRotation(page)) {
        case 0: status = WriteEscapeRow(dc, 79); break;
        case 90: status = WriteEscapeRow(dc, 82); wMotionMode = 3; break;
        case 270: status = WriteEscapeRow(dc, 81); wMotionMode = 1; break;
        // A rotation of 180 degrees or an unknown one sends no row and is not an error.
        default: break;
        }
    } else {
        status = WriteEscapeRow(dc, 79);
    }
    if (status < 0) {
        return status;
    }
    switch (page.abPrivate.wQuality) {
    case 0: status = WriteEscapeRow(dc, 76); break;
    case 1:
        // One flag can veto the block, and either of the two others asks for it. Row 75 follows in
        // both cases.
        if ((encap.dwDeviceFlags & kFlagNoNormalQualityMode) == 0 &&
            (encap.dwDeviceFlags & (kFlagNormalQualityMode1 | kFlagNormalQualityMode2)) != 0) {
            const char data[] = {'\033', '*', 'o', '5', 'W', 0x07, 0x08, 0, 0,
                                 static_cast<char>(page.dwJobFlag4Off != 0 ? 1 : 2)};
            status = Write(dc, data, sizeof data);
        }
        if (status >= 0) {
            status = WriteEscapeRow(dc, 75);
        }
        break;
    case 2: status = WriteEscapeRow(dc, 74); break;
    default:
        JvxLogInternalError(kEncapBadQuality, kLogSource, 2529);
        // Any quality above 2 is logged and ends the page commands, before the page unit is set.
        return kEncapBadQuality;
    }
    if (status < 0) {
        return status;
    }
    // The coarsest plane sets the unit: planes of 600 and 300 dpi give 300.
    // WriteUserDefinedPaperLength works in the same unit, so this has to come first.
    wPageUnit = SmallestPlaneYResolution(page.printMode);
    status = Write(dc, "\033&u" + std::to_string(wPageUnit) + "D");
    // Only a user-defined sheet turned by 90 degrees (motion mode 3) needs the extra length; at
    // 270 degrees the page is complete here.
    if (status < 0 || wMotionMode != 3 || page.wPaperSize != kUserDefinedPaperCode) {
        return status;
    }
    return WriteUserDefinedPaperLength(dc, page);
}

// A turned user-defined sheet feeds along its width: the printer is told the unit and how
// far the widest user-defined sheet reaches beyond this one.
LONG PCLEncapsulator::WriteUserDefinedPaperLength(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    LONG status = Write(dc, "\033&l" + std::to_string(wPageUnit) + "D");
    PAPERFORMAT format{};
    if (status >= 0) {
        // The sheet is measured in portrait, whatever the page's orientation, and in the page
        // unit, so that it can be set against the paper range.
        status = PageFormatAtUnit(dc, page, page.wPaperId, kPortrait, format);
    }
    PAPERRANGE range{};
    if (status >= 0) {
        status = dc->pCapabilities->GetCustomPaperRange(&range, wPageUnit, wPageUnit);
    }
    if (status < 0) {
        return status;
    }
    // With a right margin of 50, a widest sheet of 2550 and this sheet at 1800 units, the printer
    // gets 50 + 2550 - 1800 = 800. The casts to long keep the subtraction signed.
    const long length = static_cast<long>(format.wMinRightMargin) + range.wMaxWidth - static_cast<long>(format.dwWidth);
    return Write(dc, "\033&l" + std::to_string(length) + "E");
}

// Also called by EmitBlankPage, so it must not rely on anything StartPage has worked out.
LONG PCLEncapsulator::SetupPage(DeviceContext* dc, PUBLICPAGEDATA* page)
{
    if (dc == nullptr || page == nullptr) {
        return -4;
    }
    LONG status = WriteEscapeRow(dc, 5);
    if (status >= 0) {
        status = SendOverrideMediaType(dc);
    }
    if (status >= 0) {
        status = SendPaperSource(dc, page->wPaperSize, page->wSource);
    }
    if (status >= 0) {
        status = SendMediaType(dc, page->abPrivate.wMediaId, page->abPrivate.wQuality);
    }
    if (status >= 0 && (encap.dwDeviceFlags & kFlagNoRasterWidth) == 0) {
        // Pages with two or more planes are measured in the second raster format, single-plane
        // pages in device units.
        const PAPERFORMAT& sheet = page->printMode.wPlaneCount >= 2 ? page->pfSheetResB : page->pfSheetDevice;
        // A turned sheet lies with its height across the raster. For 2480 by 3508 with margins of
        // 50, the width is 2380 upright and 3408 turned.
        const long width = TurnedSheet(*page)
                               ? long{sheet.dwHeight} - sheet.wTopMargin - sheet.wBottomMargin
                               : long{sheet.dwWidth} - sheet.wLeftMargin - sheet.wRightMargin;
        status = Write(dc, "\033*r" + std::to_string(width) + "S");
    }
    // The colour hint needs a scan of the page; without one no hint is sent, rather than a guess.
    if (status >= 0 && page->pPageScanInfo != nullptr && (encap.dwCapsA & kCapsColourHint) != 0) {
        const bool noColour = PSIIsColorOnPage(page->pPageScanInfo) == 0;
        const WORD media = page->abPrivate.wMediaId;
        // Row 89 needs a page without colour and media that is 1 or has bit 0x800, as 0x0C00 does.
        // In any other case row 88 goes out.
        status = WriteEscapeRow(dc, noColour && ((media & 0x800) != 0 || media == 1) ? 89 : 88);
    }
    if (status >= 0) {
        status = SendPaperSize(dc, page->wPaperSize);
    }
    if (status >= 0) {
        // The result is dropped; only row 37 after it decides whether the set-up succeeded.
        WriteEscapeRow(dc, 104);
        status = WriteEscapeRow(dc, 37);
    }
    return status < 0 ? status : Flush(dc);
}

LONG PCLEncapsulator::SendOverrideMediaType(DeviceContext* dc)
{
    // Tested first, so the per-machine store is not opened for devices that have no such row.
    if (EscapeRowEmpty(97)) {
        return 0;
    }
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    // The override is off by default and also when the store cannot be opened.
    if (error != PerPrinterOK || machine.RetrieveOrStoreWord(u"OverrideMediaType", 0) == 0) {
        return 0;
    }
    return WriteEscapeRow(dc, 97);
}

LONG PCLEncapsulator::SendMediaType(DeviceContext* dc, WORD mediaId, WORD quality)
{
    const bool draftRows = (encap.dwDeviceFlags & kFlagDraftMediaRows) != 0;
    return WriteEscapeRow(
        dc, qx::encap::MediaEscapeRow(static_cast<SHORT>(mediaId), quality, draftRows, qx::engine::JobFlags(*dc)));
}

LONG PCLEncapsulator::SendPaperSize(DeviceContext* dc, WORD paperCode)
{
    const auto code = qx::encap::PaperSizeCode(paperCode, (encap.dwDeviceFlags & kFlagCode101Papers) != 0);
    // A paper without a code of its own is not refused: the device flag picks between two general
    // rows.
    if (!code) {
        return WriteEscapeRow(dc, (encap.dwDeviceFlags & kFlagUnlistedPaperRow27) != 0 ? 27 : 10);
    }
    return Write(dc, "\033&l" + std::to_string(*code) + "A");
}

LONG PCLEncapsulator::SendPaperSource(DeviceContext* dc, WORD, WORD source)
{
    WriteEscapeRow(dc, qx::encap::PaperSourceEscapeRow(source, qx::engine::Layout(*dc) == kLayoutBanner));
    // Returns success whatever the write gave, so a failed source command does not stop SetupPage.
    return 0;
}

LONG PCLEncapsulator::EndPage(DeviceContext* dc)
{
    if (dc == nullptr) {
        return -4;
    }
    LONG status = 0;
    if ((encap.dwCommandCaps & kCommandGroups) != 0 && bGroupOpen != 0) {
        // The open group has to be closed before row 78, which ends the raster.
        status = Write(dc, "0Y");
        bGroupOpen = 0;
    }
    if (status >= 0) {
        status = WriteEscapeRow(dc, 78);
    }
    if (status >= 0) {
        status = WriteSheetEnd(dc);
    }
    if (status >= 0 && dc->pPageData != nullptr) {
        status = WriteManualDuplexBlock(dc, *dc->pPageData);
        // StartPage sets the times to none on pages where the rule applies; here, once the sheet
        // is finished, the real times for its media and quality are sent.
        if (status >= 0 && DryTimeApplies(*dc, *dc->pPageData)) {
            status = SetDryTime(dc, *dc->pPageData, 1, 0);
        }
    }
    if (status >= 0) {
        status = Flush(dc);
    }
    // From here on the clean-up runs even if a write has failed, so the next page starts with
    // fresh raster state.
    bRasterStarted = 0;
    const LONG released = ReleaseRasterBuffers(dc);
    // The mark depends on the buffers being released and on a single copy, not on the status of
    // the writes above.
    if (released >= 0 && dc->wCopies == 1 && pPath != nullptr) {
        pPath->MarkPage();
    }
    // A write error takes precedence over a release error.
    return status < 0 ? status : released;
}

// The banner's bottom move and the form feed, except after the front half of a booklet sheet.
LONG PCLEncapsulator::WriteSheetEnd(DeviceContext* dc)
{
    const WORD layout = qx::engine::Layout(*dc);
    // The back half is still to be printed on the same sheet, so ejecting now would split the
    // booklet over two sheets.
    if (layout == kLayoutBooklet && (wPagesStarted & 1) != 0) {
        return 0;
    }
    const bool banner = layout == kLayoutBanner;
    LONG status = 0;
    if (banner && (encap.dwDeviceFlags & kFlagBannerBottomMove) != 0 && dc->pPageData != nullptr) {
        status = WriteBannerBottomMove(dc, *dc->pPageData);
    }
    // Banner pages run on without a form feed unless the device flag asks for it; other pages take
    // it each time.
    if (status >= 0 && ((encap.dwDeviceFlags & kFlagBannerFormFeed) != 0 || !banner)) {
        status = WriteEscapeRow(dc, 6);
    }
    return status;
}

// On the last page of the first pass of a manual duplex job: tell the printer how many pages
// to expect back and whether to turn them.
LONG PCLEncapsulator::WriteManualDuplexBlock(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    const WORD request = dc->wDuplexRequest;
    // The first pass prints half the pages, rounded up: for 5 pages (5 + 1) / 2 = 3, so the block
    // goes out with the third page started. A one-page job has no second pass.
    if ((encap.dwDeviceFlags & kFlagManualDuplexBlock) == 0 || (request != 2 && request != 3) ||
        dc->wPageCount <= 1 || (dc->wPageCount + 1) / 2 != wPagesStarted) {
        return 0;
    }
    const bool landscape = page.wOrientation == 2;
    // Each of the two duplex requests turns the stack in one orientation only: 3 in portrait, 2 in
    // landscape.
    const bool rotate = (request == 3 && !landscape) || (request == 2 && landscape);
    char pages[32];
    // The count is padded to four digits but can reach five. The text then takes 17 + 5 + 1
    // characters and the null, which fits the 32 bytes.
    std::snprintf(pages, sizeof pages, "@PJL SET MDPAGES=%04d\n", wPagesStarted);
    // Row 1 leaves the page language so that the PJL lines are understood, and row 0 at the end
    // enters it again.
    LONG status = WriteEscapeRow(dc, 1);
    if (status >= 0) {
        status = Write(dc, pages);
    }
    if (status >= 0) {
        status = Write(dc, rotate ? "@PJL SET MDBLOCK=ROTATE\n" : "@PJL SET MDBLOCK=NOROTATE\n");
    }
    return status < 0 ? status : WriteEscapeRow(dc, 0);
}

// A page without raster: the sheet is set up and ended at once, so EndPage's form feed ejects it
// empty. The page must already be set in the context.
LONG PCLEncapsulator::EmitBlankPage(DeviceContext* dc)
{
    if (dc == nullptr || dc->pPageData == nullptr) {
        return -4;
    }
    const LONG status = SetupPage(dc, dc->pPageData);
    return status < 0 ? status : EndPage(dc);
}

LONG PCLEncapsulator::ConfigureRasterData(DeviceContext* dc, int black, int colour, WORD bx, WORD by, WORD cx,
                                          WORD cy)
{
    // Kind 1 is black alone, 2 colour alone, 3 both; a call with neither also counts as 3.
    const DWORD kind = black != 0 && colour == 0 ? 1 : (colour != 0 && black == 0 ? 2 : 3);
    // Set before the early return below, so it is right even when the configuration stays the
    // same.
    wLastRow = kind == 1 ? 0 : 1;
    // Rows of the same kind continue the running raster; a restart would cost the commands and the
    // seed rows.
    if (kind == dwRasterKind) {
        return 0;
    }
    LONG status = 0;
    if (bGroupOpen != 0) {
        status = Write(dc, "0Y");
    }
    // Zero means that no raster has been configured yet, so there is none to end.
    if (status >= 0 && dwRasterKind != 0) {
        status = WriteEscapeRow(dc, 78);
        if (wBlackPlanes > 0 && !apSeedRow[0].empty()) {
            // The printer starts the new raster with an empty seed row, so the black seed kept
            // here has to be zero as well, or the next row would be coded against bytes the
            // printer no longer has.
            std::ranges::fill(apSeedRow[0], BYTE{0});
        }
    }
    if (status >= 0) {
        const auto block = qx::encap::ConfigureRasterBlock(kind != 2, kind != 1, bx, by, cx, cy);
        status = Write(dc, block.data(), block.size());
    }
    if (status < 0) {
        return status;
    }
    // Recorded only once the block is written; after a failure the next call does not take the new
    // kind for already configured.
    dwRasterKind = kind;
    status = WriteEscapeRow(dc, 77);
    if (status >= 0) {
        // Opens the group for the rows that follow. The flag tells EndPage and the next change of
        // kind that a closing 0Y is due.
        status = Write(dc, "\033*b");
        bGroupOpen = 1;
    }
    return status;
}
