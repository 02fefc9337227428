/*
 * Shows one printer's services and starts alignment, cleaning or colour calibration from its
 * buttons, with this dialog as the window passed to them. The printer name comes in through the
 * dialog's data, and the port and model are looked up from it at start. PrinterServicesDlgProc
 * wraps the slot's procedure to set the dialog's final position.
 */
#include "services/dialogs/service_dialogs.h"

#include <cstring>

#include "services/jobs/printer_access.h"
#include "services/model/service_record.h"
#include "services/sequences/service_exports.h"

namespace qx::services {

CPrinterServicesDlg::CPrinterServicesDlg() : CToolboxDlg({0, {}, {kOkCommand}}) {}

INT_PTR CPrinterServicesDlg::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    const auto* given = reinterpret_cast<const ToolboxParam*>(param);
    const auto* name = given ? static_cast<const char*>(given->data) : nullptr;
    printer_ = name ? std::string(name, strnlen(name, kNameBytes - 1)) : "";
    port_ = PrinterPortName(printer_.c_str());
    const ModelLookup model = LookUpModel(printer_.c_str());
    // The calibration controls go only when the model was read and lacks the feature; when
    // printerRead is false they stay visible.
    if (model.printerRead && (model.record.Features() & kCalibrationOffered) == 0) {
        ShowWindow(GetDlgItem(window, kCalibrateButton), SW_HIDE);
        ShowWindow(GetDlgItem(window, kCalibrateLabel), SW_HIDE);
    }
    return CToolboxDlg::OnInitDialog(window, focus, param);
}

INT_PTR CPrinterServicesDlg::OnCommand(HWND window, int id, HWND control, UINT notification)
{
    switch (id) {
    // The service buttons return without ending the dialog, so another service can follow;
    // kOkCommand reaches the base class, which ends it.
    case kAlignButton: AlignPenService(printer_.c_str(), port_.c_str(), 0, window); return TRUE;
    case kCleanButton: CleanPenService(printer_.c_str(), port_.c_str(), 0, window); return TRUE;
    case kCalibrateButton: CalibrateColor(printer_.c_str(), port_.c_str(), 0, window); return TRUE;
    default: return CToolboxDlg::OnCommand(window, id, control, notification);
    }
}

INT_PTR PrinterServicesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This has to run first: the base class centres the dialog over its parent during
    // WM_INITDIALOG, and the position set below must replace that one.
    const INT_PTR result = DialogProcedure(DialogSlot::PrinterServices)(window, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        RECT own{}, desktop{};
        GetWindowRect(window, &own);
        GetWindowRect(GetDesktopWindow(), &desktop);
        const LONG width = own.right - own.left, height = own.bottom - own.top;
        LONG x = (desktop.right - desktop.left - width) / 2, y = (desktop.bottom - desktop.top - height) / 2;
        // Both coordinates are reset together: on an 800 by 600 desktop, a 400 by 700 dialog gives
        // x = 200 and y = -50, and ends at 0, 0.
        if (x < 0 || y < 0)
            x = y = 0;
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    return result;
}

} // namespace qx::services
