// The device settings page as compstui shows it: the sheet record, the callback that keeps
// the table in step with the items, and storing the result.
#include "common/c32/csmodule.h"
#include "common/c32/csosinfo.h"
#include "inc/jvx_error.h"
#include "inc/vp_cap.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "ui/driverui/device/device_settings.h"

namespace {

// Fills the sheet record for the page and hands the settings block to the callback through
// UserData. While the page is open the callback copies the items' selections into the block, and
// StoreDeviceSettings later writes the block, not the items, to the printer. The block therefore
// has to be current before storing, which the apply notice ensures. bTraysChanged links the two: a
// changed tray sets it, and a successful publication of the ready media clears it.
constexpr WORD kCallerVersion = 0x100;
constexpr WORD kOptItemVersion = 0x400;
constexpr ULONG_PTR kPageIcon = 3;
// Bits of dwAction in PRINTER_INFO_7: DSPRINT_PUBLISH is 1 and DSPRINT_UPDATE is 2.
constexpr DWORD kPublished = 1;
constexpr DWORD kUpdate = 2;
constexpr char16_t kSourceName[] = u"device_sheet.cpp";

using SetPrinterDataExFn = DWORD (*)(HANDLE, LPCWSTR, LPCWSTR, DWORD, const BYTE*, DWORD);

// Logs a failed status with the line of the write that caused it, which is why callers pass their
// own line. Success is not logged.
bool Stored(DWORD status, int line)
{
    if (status == ERROR_SUCCESS)
        return true;
    JvxLogInternalError(static_cast<int32_t>(status), kSourceName, line);
    return false;
}

// Only where the system has the directory service's printer data.
bool PublishReadyMedia(const DEVSETTINGSBLOCK& block)
{
    // Having nowhere to publish counts as success here and below, so that the caller clears the
    // changed mark and reports no failure.
    if (!CSIsVersionNT5())
        return true;
    HMODULE winspool = nullptr;
    if (CSLoadLibrary(u"winspool.drv", &winspool) < 0)
        return true;
    FARPROC entry = nullptr;
    bool stored = true;
    if (CSGetProcAddress(winspool, "SetPrinterDataExW", &entry) == 0)
        stored = Stored(reinterpret_cast<SetPrinterDataExFn>(entry)(block.hPrinter, u"DsDriver", u"printMediaReady",
                                                                    REG_MULTI_SZ,
                                                                    reinterpret_cast<const BYTE*>(block.szReadyMedia),
                                                                    block.cbReadyMedia),
                        __LINE__);
    // The library must stay loaded until the call through its entry point has returned.
    CSFreeLibrary(winspool);
    return stored;
}

// A printer that is not published, or whose state cannot be read, has no entry to update and
// counts as success.
bool UpdateDirectoryEntry(const DEVSETTINGSBLOCK& block)
{
    PRINTER_INFO_7W info{};
    DWORD needed = 0;
    if (!GetPrinterW(block.hPrinter, 7, reinterpret_cast<BYTE*>(&info), sizeof info, &needed) ||
        !(info.dwAction & kPublished))
        return true;
    info.dwAction = kUpdate;
    // The fallback code matters: a last error of 0 equals ERROR_SUCCESS, and Stored would take the
    // failed call for a success.
    return SetPrinterW(block.hPrinter, 7, reinterpret_cast<BYTE*>(&info), 0) ||
           Stored(GetLastError() ? GetLastError() : ERROR_GEN_FAILURE, __LINE__);
}

} // namespace

// The sheet keeps pointers to the model name, the block and its items, so all of them must outlive
// it.
LONG BuildDeviceSheet(COMPROPSHEETUI* sheet, HINSTANCE module, WCHAR* modelName, DEVSETTINGSBLOCK* block)
{
    if (!block->pCaps || block->pCaps->GetLinkInfo(&block->linkInfo) != 0)
        return 0;
    // The items come first because loading the table looks up the trays among them.
    BuildDeviceOptItems(block);
    *sheet = {};
    sheet->cbSize = sizeof(COMPROPSHEETUI);
    sheet->hInstCaller = module;
    sheet->pCallerName = modelName;
    sheet->pOptItemName = modelName;
    sheet->CallerVersion = kCallerVersion;
    sheet->OptItemVersion = kOptItemVersion;
    sheet->UserData = reinterpret_cast<ULONG_PTR>(block);
    sheet->pHelpFile = block->linkInfo.szHelpFile;
    sheet->pfnCallBack = &DeviceSheetCallback;
    sheet->pOptItem = block->items;
    sheet->cOptItem = block->wItemCount;
    sheet->IconID = kPageIcon;
    // Cleared before loading, so that only changes made on the page lead to publication.
    block->bTraysChanged = FALSE;
    LoadTrayFormTable(sheet, block);
    return 1;
}

// Both calls below rebuild their part of the block from all the items, not just from the changed
// one.
LONG DeviceSheetCallback(CPSUICBPARAM* param)
{
    if (!param || !param->UserData)
        return CPSUICB_ACTION_NONE;
    auto* block = reinterpret_cast<DEVSETTINGSBLOCK*>(param->UserData);
    if (param->Reason == CPSUICB_REASON_SEL_CHANGED && param->pCurItem) {
        const BYTE item = param->pCurItem->DMPubID;
        // Ids 101 to 119 are trays; 120, the first id past them, goes to the options.
        if (item >= kFirstTrayItem && item < kFirstTrayItem + kMaxTrays) {
            block->bTraysChanged = TRUE;
            WriteTrayFormTable(block, param->pOptItem, param->cOptItem);
        } else {
            ReadOptItems(block, param->pOptItem, param->cOptItem);
        }
    } else if (param->Reason == CPSUICB_REASON_APPLYNOW) {
        // The changed-trays mark stays until the result is stored, which publishes the media.
        WriteTrayFormTable(block, param->pOptItem, param->cOptItem);
        ReadOptItems(block, param->pOptItem, param->cOptItem);
    }
    return CPSUICB_ACTION_NONE;
}

// Tries each write even after one has failed, and reports the failures together at the end.
bool StoreDeviceSettings(DEVSETTINGSBLOCK* block)
{
    bool stored = Stored(SetPrinterDataW(block->hPrinter, u"TrayFormTable", REG_MULTI_SZ,
                                         reinterpret_cast<const BYTE*>(block->szTrayFormTable), block->cbTrayFormTable),
                         __LINE__);
    for (int option = 0; option < kOptionCount; ++option) {
        if (!(block->dwFlags & kDeviceOptions[option].presentBit))
            continue;
        WCHAR text[5];
        OptionValueText(block->options[option], text);
        // The write stands before the earlier result in the condition; the other way round, one
        // failure would skip the remaining options.
        stored = Stored(SetPrinterDataW(block->hPrinter, kDeviceOptions[option].valueName, REG_SZ,
                                        reinterpret_cast<const BYTE*>(text), kOptionValueBytes),
                        __LINE__) &&
                 stored;
    }
    // When publication fails the mark stays set, so a later store tries again.
    if (block->bTraysChanged && PublishReadyMedia(*block))
        block->bTraysChanged = FALSE;
    else if (block->bTraysChanged)
        stored = false;
    // Called first in the condition, so the directory is updated after the data is written and
    // even when a write failed.
    return UpdateDirectoryEntry(*block) && stored;
}
