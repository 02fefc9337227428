/*
 * Offers nine choices and keeps the four calibration values of the one picked, for reading through
 * Values() and Chosen() afterwards. Done is ignored until there is a pick. The swatch controls are
 * painted here from one shared bitmap resource; other drawing and commands go on to CToolboxDlg.
 */
#include "services/dialogs/service_dialogs.h"

#include <cstring>

namespace qx::services {
namespace {

constexpr int kFirstPair = 1500;
constexpr int kLastPair = 1508;
constexpr int kFirstSwatch = 1511;
constexpr int kLastSwatch = 1528;
constexpr WORD kSwatchBitmap = 75;

// The four calibration values of choices A-I; G repeats D.
constexpr LONG kPairValues[9][4] = {
    {35000, 8000, 10500, 10500}, {35000, 8000, 8000, 10500}, {35000, 8000, 5500, 10500},
    {35000, 8000, 10500, 5500},  {35000, 8000, 8000, 8000},  {35000, 8000, 5500, 8000},
    {35000, 8000, 10500, 5500},  {35000, 8000, 8000, 5500},  {35000, 8000, 5500, 5500},
};

} // namespace

CColorPairDlg::CColorPairDlg() : CToolboxDlg({0, {887}, {kDoneCommand, kCancelCommand}}) {}

INT_PTR CColorPairDlg::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    const auto* given = reinterpret_cast<const ToolboxParam*>(param);
    const auto* names = given ? static_cast<const PrinterNames*>(given->data) : nullptr;
    // At most 255 bytes are read, even from a name with no terminator, and a null name gives an
    // empty string.
    printer_ = names && names->printer ? std::string(names->printer, strnlen(names->printer, kNameBytes - 1)) : "";
    port_ = names && names->port ? std::string(names->port, strnlen(names->port, kNameBytes - 1)) : "";
    // Only the flag is reset: values_ keeps the numbers of the last pick, so they mean nothing
    // until chosen_ is true again.
    chosen_ = false;
    return CToolboxDlg::OnInitDialog(window, focus, param);
}

INT_PTR CColorPairDlg::OnCommand(HWND window, int id, HWND control, UINT notification)
{
    if (id >= kFirstPair && id <= kLastPair) {
        for (int button = kFirstPair; button <= kLastPair; ++button)
            CheckDlgButton(window, button, button == id ? BST_CHECKED : BST_UNCHECKED);
        // The button's offset is the row: 1504 takes row 4, which is 35000, 8000, 8000, 8000.
        std::memcpy(values_, kPairValues[id - kFirstPair], sizeof values_);
        chosen_ = true;
        return TRUE;
    }
    // The base class has this id among its ending commands, so it must be caught here; passed on,
    // it would end the dialog without a pick.
    if (id == kDoneCommand) {
        if (chosen_)
            EndDialog(window, kDoneCommand);
        return TRUE;
    }
    return CToolboxDlg::OnCommand(window, id, control, notification);
}

void CColorPairDlg::OnDrawItem(HWND window, const DRAWITEMSTRUCT* item)
{
    if (!item || item->CtlID < kFirstSwatch || item->CtlID > kLastSwatch) {
        CToolboxDlg::OnDrawItem(window, item);
        return;
    }
    if (const HBITMAP swatch = LoadRecoloured(kSwatchBitmap)) {
        DrawCentred(item->hDC, swatch, item->rcItem);
        // The bitmap is loaded anew for each paint, so without this every repaint would leak one.
        DeleteObject(swatch);
    }
}

} // namespace qx::services
