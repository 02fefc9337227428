#pragma once
// The back end's records of one job: the spooler-side state hung off the job handle, and the
// job data that the page machine, the layouts and the page objects share.
#include <cstring>
#include <memory>
#include <vector>

#include "ddi/image_hook.h"
#include "inc/device_context.h"
#include "inc/jvx_error.h"
#include "inc/list.h"
#include "inc/privdevmode.h"
#include "inc/spool_job_state.h"
#include "platform/module/module.h"
#include "platform/win/types.h"

class DDIPage;
class DrawingSink;
namespace qx {
class PagePopulator;
}
class ImeModule;

// Statuses of the back end.
inline constexpr int32_t kDDINoMemory = -3;
inline constexpr int32_t kDDICancelled = -6;
inline constexpr int32_t kDDIPortsBusy = -15;
inline constexpr int32_t kDDIFault = -16;
inline constexpr int32_t kDDIJobEnded = -501;
inline constexpr int32_t kDDISpoolRange = -504;
inline constexpr int32_t kDDIBadPlanes = -1600;
inline constexpr int32_t kDDIUnspoolFailed = -1602;
inline constexpr int32_t kDDINoSwapFile = -1604;

// SpoolJobState::dwJobState bits.
inline constexpr DWORD kJobCreated = 0x1;
inline constexpr DWORD kJobEnded = 0x2;
inline constexpr DWORD kJobAborted = 0x4;
inline constexpr DWORD kJobPageOpen = 0x8;

// DeviceContext::dwFlags bits of the back end.
inline constexpr DWORD kDCReplay = 0x1;
inline constexpr DWORD kDCDisableClears = 0x20;
inline constexpr DWORD kDCDrawingSuppressed = 0x40;
inline constexpr DWORD kDCPageBegun = 0x800;
inline constexpr DWORD kDCBackSidePass = 0x1000;
inline constexpr DWORD kDCPathFill = 0x4000;
inline constexpr DWORD kDCRemoteJob = 0x10000;

// Page-scan mode bits.
inline constexpr DWORD kScanBandsFromPrintMode = 0x800;
inline constexpr DWORD kScanSinglePass = 0x1000;
inline constexpr DWORD kScanColourForced = 0x2000;
inline constexpr DWORD kScanClassifyWhileMarking = 0x4000;
inline constexpr DWORD kScanResetup = 0x8000;
inline constexpr DWORD kScanBandClass = 0xF00000;

inline constexpr WORD kMaxPendingChunks = 500;

// The whole record behind the job handle. Its head (printer, job number, state bits) is what
// the engine and the driver entry read; the driver entry toggles kJobPageOpen itself.
struct DDISpoolJobState : SpoolJobState {
    BYTE* chunks[kMaxPendingChunks];
    DWORD chunkSizes[kMaxPendingChunks];
    WORD chunkCount;
    WORD readIndex;
    const BYTE* readPos;
    BYTE glyphScratch[1514];
    DWORD continuationsLeft;
    DWORD completeAfterBulk;
    // The largest bulk data block of a finished group, kept for the next surface: its pages
    // are already backed, where a fresh page image's cost a fault each. While a group holds
    // it, `lentBulk` names it, since the group knows only the size it asked for.
    BYTE* spareBulk;
    size_t spareBulkBytes;
    BYTE* lentBulk;
    size_t lentBulkBytes;
    // Makes a fresh data block's pages present ahead of the continuations copied into it;
    // owned, ended when the transfer is whole or its group is freed.
    qx::PagePopulator* bulkPopulator;
    List* brushList;
    List* deviceFonts;
    DWORD pooledPrinter;
    WORD bidiWord;
    DWORD sizeMarker;
};

inline DDISpoolJobState* JobStateOf(const DeviceContext* dc)
{
    return dc != nullptr ? static_cast<DDISpoolJobState*>(dc->pSpoolJobState) : nullptr;
}


// One page of the front-end spool file, as the trailer lists it.
struct SpoolPageRecord {
    WORD pageNumber;
    DWORD start;
    DWORD length;
};

struct DDIJobData {
    DDIPage* currentPage = nullptr;
    ImeModule* ime = nullptr;
    ImageCodecHook* codecHook = nullptr;

    // The page machine.
    BYTE passCounter = 0;
    DWORD scanPass = 0;
    DWORD paletteCollection = 0;
    WORD paletteCount = 0;
    DWORD recentColours[3] = {};
    SHORT colourIndex[256] = {};
    BYTE imageColourTable[1024] = {};
    BYTE cachedClassification[16] = {};
    DWORD setupWord = 0;
    // Set at page start; the scan pass clears it when it classifies the page's first object.
    DWORD noObjectYet = 0;

    // The page set-up: the plane codes passed with every primitive, and the layout flag.
    BYTE blackPlaneCode = 0;
    BYTE colourPlaneCode = 0;
    DWORD layoutFlag = 0;
    // Distinct colours classification counted on the page (at most 128).

    // Layouts: where the current tile, half or cell is drawn.
    SHORT layoutOriginX = 0;
    SHORT layoutOriginY = 0;
    DWORD layoutFlags = 0;
    DWORD tileMask = 0;
    WORD tileCount = 0;

    // The pages of the front-end spool file, in the order they ended.
    std::vector<SpoolPageRecord> spoolPages;

    // The drawing calls' own job state (realized objects, image accumulator), made on first use.
    std::shared_ptr<void> drawing;
};

inline DDIJobData* JobDataOf(const DeviceContext* dc)
{
    return dc != nullptr ? dc->pJobData : nullptr;
}

inline const ImageCodecHook* CodecHookOf(const DeviceContext* dc)
{
    return dc != nullptr && dc->pJobData != nullptr ? dc->pJobData->codecHook : nullptr;
}

// Fields of the private DEVMODE that the device context keeps (bytes 239 to 935), by their
// offset in the whole record.
template <class T>
T DevmodeField(const DeviceContext& dc, DWORD offset)
{
    T value{};
    if (offset >= kDevmodeCopyFirst && offset + sizeof(T) <= kDevmodeCopyFirst + kDevmodeCopySize)
        std::memcpy(&value, dc.abDevmode + (offset - kDevmodeCopyFirst), sizeof(T));
    return value;
}

template <class T>
void SetDevmodeField(DeviceContext& dc, DWORD offset, T value)
{
    if (offset >= kDevmodeCopyFirst && offset + sizeof(T) <= kDevmodeCopyFirst + kDevmodeCopySize)
        std::memcpy(dc.abDevmode + (offset - kDevmodeCopyFirst), &value, sizeof(T));
}

namespace ddi {
// Logs a failure where it arises, under the back end's source module name.
inline void LogStatus(int32_t code, const WCHAR* source, int line)
{
    JvxLogInternalError(code, source, line);
}

inline constexpr DWORD kLayoutWordAt = 252;
inline constexpr DWORD kOptionFlagsAt = 254;
inline constexpr DWORD kNupCodeAt = 256;
inline constexpr DWORD kTileMaskAt = 264;
inline constexpr DWORD kWatermarkSettingsAt = 259;
inline constexpr DWORD kWatermarkFaceAt = 269;
inline constexpr DWORD kWatermarkStyleAt = 333;
inline constexpr DWORD kWatermarkColourAt = 335;
inline constexpr DWORD kWatermarkSizeAt = 339;
inline constexpr DWORD kWatermarkTextAt = 341;
inline constexpr DWORD kAppFixAt = 851;
inline constexpr DWORD kBookletModeAt = 923;
inline constexpr DWORD kPosterSizeAt = 932;

// Private option flags.
inline constexpr WORD kOptionSpool = 0x01;
inline constexpr WORD kOptionMirror = 0x04;
inline constexpr WORD kOptionWatermark = 0x10;
inline constexpr WORD kOptionSinglePassMedia = 0x20;
inline constexpr WORD kOptionBlackPen = 0x800;

// Application-fix bits.
inline constexpr DWORD kFixStretchedImage = 0x10;
inline constexpr DWORD kFixKeepCopies = 0x40;
inline constexpr DWORD kFixCancelNotReported = 0x400;
inline constexpr DWORD kFixTinyBand = 0x1000;

inline WORD LayoutWord(const DeviceContext& dc) { return DevmodeField<WORD>(dc, kLayoutWordAt); }
inline WORD OptionFlags(const DeviceContext& dc) { return DevmodeField<WORD>(dc, kOptionFlagsAt); }
inline BYTE NupCode(const DeviceContext& dc) { return DevmodeField<BYTE>(dc, kNupCodeAt); }
inline DWORD AppFix(const DeviceContext& dc) { return DevmodeField<DWORD>(dc, kAppFixAt); }
inline WORD BookletMode(const DeviceContext& dc) { return DevmodeField<WORD>(dc, kBookletModeAt); }
inline WORD PosterSize(const DeviceContext& dc) { return DevmodeField<WORD>(dc, kPosterSizeAt); }
inline bool IsHalfPageLayout(WORD layout) { return layout == kLayoutFirstHalf || layout == kLayoutSecondHalf; }
inline bool IsTiledLayout(WORD layout) { return layout == kLayoutPoster || IsHalfPageLayout(layout); }
// 2-, 6- and 8-up lay their pages out on the sheet turned a quarter (the page data's sheet).
// The N-up code's low six bits are the grid; the two above them the placement order.
inline bool TurnsSheet(WORD layout, BYTE nupCode)
{
    const BYTE grid = nupCode & 0x3F;
    return layout == kLayoutPagesPerSheet && (grid == 1 || grid == 3 || grid == 4);
}
inline bool TurnsSheet(const DeviceContext& dc) { return TurnsSheet(LayoutWord(dc), NupCode(dc)); }

// What every drawing call adds to its coordinates to reach the page's render planes: the
// N-up cell origin under N-up. A tiled layout's planes span its current tile, and the engine
// already hands the tile's drawing over relative to the tile's origin, so the layout origin
// is not added again: that would move every tile but the first off its planes.
struct DrawingShift {
    LONG x = 0;
    LONG y = 0;
};
inline DrawingShift DrawingShiftOf(const DeviceContext& dc)
{
    if (LayoutWord(dc) != kLayoutPagesPerSheet)
        return {};
    return {dc.xCellOrigin, dc.yCellOrigin};
}
} // namespace ddi
