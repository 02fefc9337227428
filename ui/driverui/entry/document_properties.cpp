// The document-property entry points. Without a window the answer is a DEVMODE; with one
// the settings sheet runs inside compstui, and where compstui is missing the call fails as
// the spooler's interface says it does then.
#include <cstring>
#include <memory>

#include "inc/jvx_error.h"
#include "platform/module/module.h"
#include "platform/compstui/common_property_sheet.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/entry/settings_sheet_entry.h"
#include "ui/driverui/entry/sheet_image.h"
#include "ui/kit/dialog_base.h"

namespace {

// The record size as the signed LONG that the entry points return; the tests expect 1508.
constexpr LONG kRecordSize = static_cast<LONG>(kJobRecordSize);
// The Win32 IDOK and IDCANCEL values, which DrvDocumentProperties answers with.
constexpr LONG kIdOk = 1;
constexpr LONG kIdCancel = 2;

// Opens the printer by name and handle, by name alone or by handle alone, whichever the header
// offers. With neither, error stays PerPrinterOK but the pointer stays null, so callers need test
// for null only.
std::unique_ptr<CUIPerPrinter> IdentityOf(const DOCUMENTPROPERTYHEADER& header)
{
    PerPrinterErr error = PerPrinterOK;
    std::unique_ptr<CUIPerPrinter> printer;
    if (header.pszPrinterName != nullptr && header.hPrinter != nullptr)
        printer = std::make_unique<CUIPerPrinter>(error, u"", header.pszPrinterName, header.hPrinter);
    else if (header.pszPrinterName != nullptr)
        printer = std::make_unique<CUIPerPrinter>(error, u"", header.pszPrinterName);
    else if (header.hPrinter != nullptr)
        printer = std::make_unique<CUIPerPrinter>(error, header.hPrinter);
    // The explicit move is needed: inside a conditional expression a local is not moved by itself,
    // and a unique_ptr cannot be copied.
    return error == PerPrinterOK ? std::move(printer) : nullptr;
}

// Gives the exported entry, which takes a PVOID, the exact signature of a compstui callback.
LONG DocumentSheet(PROPSHEETUI_INFO* info, LPARAM parameter) { return DrvDocumentPropertySheets(info, parameter); }

// compstui runs the sheet; -1 when it or its entry is missing.
LONG CallCommonPropertySheet(HWND window, PFNPROPSHEETUI sheet, LPARAM parameter, DWORD* result)
{
    using CommonPropertySheetFn = decltype(CommonPropertySheetUIW);
    HMODULE compstui = qx::module::LoadLibraryBeside(reinterpret_cast<const void*>(&CallCommonPropertySheet),
                                                     u"compstui.dll");
    if (compstui == nullptr)
        return -1;
    auto* entry = reinterpret_cast<CommonPropertySheetFn*>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
    // The return value says whether the sheet could be run; what the user chose comes back through
    // result.
    const LONG answer = entry != nullptr ? entry(window, sheet, parameter, result) : -1;
    // The library may go only after the entry has returned, since its code runs the sheet until
    // then.
    FreeLibrary(compstui);
    return answer;
}

// The callback through which the settings sheet adds its pages. compstui answers with a handle for
// the page, and zero means the page was refused.
BOOL AddPropertyPage(PROPSHEETUI_INFO* info, const PROPSHEETPAGEW* page)
{
    return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(page), 0) !=
                   0
               ? TRUE
               : FALSE;
}

// The resolution fields for the printer of the handle, or of the name without one.
void SetResolution(DEVMODEW& dm, HANDLE handle, const WCHAR* name)
{
    PerPrinterErr error = PerPrinterOK;
    std::unique_ptr<CUIPerPrinter> printer = handle != nullptr ? std::make_unique<CUIPerPrinter>(error, handle)
                                                               : std::make_unique<CUIPerPrinter>(error, u"", name);
    // When the printer cannot be opened the record keeps the resolution it already had; the caller
    // is not told.
    if (error == PerPrinterOK)
        SetDevmodeResolution(&dm, *printer);
}

// compstui calls back once per reason, and UserData is what carries the sheet from one call to the
// next. Zero reads as a null sheet.
CDialogBase* SheetOf(const PROPSHEETUI_INFO& info) { return reinterpret_cast<CDialogBase*>(info.UserData); }

// Builds the settings image, then the sheet from it, and runs it. A return of 0 tells compstui
// that the start failed; nothing has been put in UserData by then.
LONG InitSheet(PROPSHEETUI_INFO& info, const DOCUMENTPROPERTYHEADER& header)
{
    auto image = std::make_unique<SHEETSETTINGS>();
    if (!BuildSheetImage(header, *image))
        return 0;
    CDialogBase* sheet = CreateSettingsSheet(&AddPropertyPage, &info, DriverUiInstance(), header.hPrinter, *image);
    if (sheet == nullptr)
        return 0;
    // Set before Run, so the sheet starts in its read-only state when the caller lacks permission.
    sheet->SetEditable((header.fMode & DM_NOPERMISSION) != 0 ? 0 : 1);
    // From here UserData owns the sheet, and the DESTROY reason deletes it.
    info.UserData = reinterpret_cast<ULONG_PTR>(sheet);
    sheet->Run();
    // Zero stands for a cancelled sheet until SetResult stores the user's answer.
    info.Result = 0;
    return 1;
}

LONG InfoHeader(const PROPSHEETUI_INFO& info, PROPSHEETUI_INFO_HEADER* out)
{
    CDialogBase* sheet = SheetOf(info);
    if (out == nullptr || sheet == nullptr)
        return -1;
    out->Flags = PSUIHDRF_PROPTITLE;
    // The title points into the sheet's own settings and is not copied here, so the sheet must
    // outlive its use; it does, as it is deleted at DESTROY.
    out->pTitle = sheet->GetSettings()->ssPrinterName;
    out->hInst = DriverUiInstance();
    out->IconID = 0;
    return 1;
}

// Without permission the caller's record goes back as it came in: the sheet was read-only.
LONG SetResult(PROPSHEETUI_INFO& info, const DOCUMENTPROPERTYHEADER& header, const SETRESULT_INFO* result)
{
    if (result == nullptr)
        return -1;
    CDialogBase* sheet = SheetOf(info);
    // A record is written only after OK, when the mode asks for output, there is a buffer for it
    // and the sheet exists. Otherwise just the result is passed on.
    const bool wanted = result->Result == CPSUI_OK && (header.fMode & (DM_UPDATE | DM_COPY)) != 0 &&
                        header.pdmOut != nullptr && sheet != nullptr;
    if (wanted) {
        auto record = std::make_unique<PRIVDEVMODE>();
        std::memset(record.get(), 0, sizeof *record);
        // If permission is missing but the input is not a valid driver record, the other branch
        // runs, so the output is still filled from the sheet's settings.
        if ((header.fMode & DM_NOPERMISSION) != 0 && IsValidDevmode(header.pdmIn)) {
            std::memcpy(record.get(), header.pdmIn, kJobRecordSize);
        } else {
            SettingsToDevmode(sheet->GetSettings(), &record->dm);
            // Has to follow the conversion, because it corrects resolution fields in the record
            // that the conversion has just filled.
            SetResolution(record->dm, header.hPrinter, sheet->GetSettings()->ssPrinterName);
        }
        std::memcpy(header.pdmOut, record.get(), kJobRecordSize);
    }
    info.Result = static_cast<ULONG_PTR>(result->Result);
    return 1;
}

// Serves two kinds of caller. compstui passes an info block whose lParamInit holds the header; a
// caller without a window passes a null info and the header itself as the parameter.
LONG PropertySheets(PROPSHEETUI_INFO* info, LPARAM parameter)
{
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info != nullptr ? info->lParamInit : parameter);
    if (header == nullptr)
        return -1;
    if (info == nullptr)
        return DocumentPropertiesNoUI(header);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return InitSheet(*info, *header);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        return InfoHeader(*info, reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(parameter));
    case PROPSHEETUI_REASON_DESTROY:
        // SheetOf may give null if INIT failed, and deleting null does nothing. UserData is
        // cleared so that a later call finds no sheet instead of a deleted one.
        delete SheetOf(*info);
        info->UserData = 0;
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
        return SetResult(*info, *header, reinterpret_cast<const SETRESULT_INFO*>(parameter));
    default:
        return -1;
    }
}

} // namespace

LONG DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* header)
{
    // The caller's size must be read before cbOut is overwritten with the needed one. With cbOut 0
    // and an output buffer, room is 0, the call returns 0, and cbOut comes back as 1508 for a
    // second try.
    const DWORD room = header->cbOut;
    header->cbOut = kJobRecordSize;
    // A size query is answered before the printer is opened, so it works for a header that names
    // no usable printer.
    if (header->fMode == 0 || header->pdmOut == nullptr)
        return kRecordSize;
    if (room < kJobRecordSize)
        return 0;
    const std::unique_ptr<CUIPerPrinter> printer = IdentityOf(*header);
    if (!printer)
        return 0;
    DWORD size = 0;
    const bool mayChange = (header->fMode & DM_NOPERMISSION) == 0;
    // Merges the input over the printer's record, gives the result back to the printer object and
    // copies it out, with or without DM_COPY. Without permission this branch is skipped, and a
    // DM_COPY request then gets the printer's own record.
    if ((header->fMode & DM_MODIFY) != 0 && header->pdmIn != nullptr && mayChange) {
        auto record = std::make_unique<PRIVDEVMODE>();
        std::memset(record.get(), 0, sizeof *record);
        printer->GetBytes(kUIPerPrinterDevmode, record.get(), kJobRecordSize, &size);
        MergeDevmode(&record->dm, header->pdmIn, *printer);
        printer->SetBytes(kUIPerPrinterDevmode, record.get(), kJobRecordSize);
        std::memcpy(header->pdmOut, record.get(), kJobRecordSize);
        return 1;
    }
    if ((header->fMode & DM_COPY) != 0) {
        printer->GetBytes(kUIPerPrinterDevmode, header->pdmOut, kJobRecordSize, &size);
        // The resolution is set on the copy in the caller's buffer; this path gives nothing back
        // to the printer object.
        SetDevmodeResolution(header->pdmOut, *printer);
    }
    // A mode with neither a usable DM_MODIFY nor DM_COPY also ends here, with the output
    // untouched.
    return 1;
}

LONG DrvDocumentPropertySheets(PVOID info, LPARAM parameter)
{
    try {
        return PropertySheets(static_cast<PROPSHEETUI_INFO*>(info), parameter);
    } catch (...) {
        JvxLogInternalError(-1, u"document_properties.cpp", __LINE__);
        return -1;
    }
}

LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode)
{
    try {
        // Either condition makes the call a size query, so the size comes back in place of an IDOK
        // or IDCANCEL answer.
        if (mode == 0 || output == nullptr)
            return kRecordSize;
        // The caller's output holds the record size this entry reports for a size query.
        DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, deviceName, input, output,
                                      kJobRecordSize, mode};
        LONG result = 0;
        if ((mode & DM_PROMPT) != 0) {
            DWORD sheetResult = 0;
            // The header lives on this stack frame, and its address stays good because the call
            // returns only once the sheet has closed.
            const LONG status = CallCommonPropertySheet(window, &DocumentSheet, reinterpret_cast<LPARAM>(&header),
                                                        &sheetResult);
            if (status < 0)
                return status;
            result = static_cast<LONG>(sheetResult);
        } else {
            result = DocumentPropertiesNoUI(&header);
        }
        // Maps the inner answers to dialog codes: 1 becomes 1 (IDOK), 0 becomes 2 (IDCANCEL), and
        // a negative value passes through. A 0 from the path without a window also comes out as 2.
        return result > 0 ? kIdOk : result == 0 ? kIdCancel : result;
    } catch (...) {
        JvxLogInternalError(-1, u"document_properties.cpp", __LINE__);
        return -1;
    }
}
