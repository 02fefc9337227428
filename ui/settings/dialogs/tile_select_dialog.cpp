/*
 * Lets the user pick tiles from a grid of cells and keeps the choice as a bit mask in the
 * settings. The constructor binds the controls, gives each cell its bit and reads the mask; the
 * grid itself is laid out at WM_INITDIALOG, when a window exists. A click on a cell flips its
 * value and tells the owner, which recounts the tiles and enables or disables OK. The two buttons
 * set the whole grid through the dialog. Storing adds up the cells' values, so a cell outside the
 * grid has to hold 0.
 */
#include "ui/settings/dialogs/tile_select_dialog.h"

#include <algorithm>
#include <string>

#include "platform/win/wsprintf.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/kit/monitor_client.h"

namespace {

constexpr WORD kTileSelectTemplate = 3803;
constexpr int kTileSelectShown = 1;
constexpr int kTileSelectHidden = 0;
constexpr short kFirstCellItem = 3810;
constexpr short kCellKey = 12000;
constexpr int kCountItem = 3844;
constexpr WORD kCountText = 1217;
constexpr int kCountChars = 256;
constexpr int kSelectedInset = 4;
constexpr int kNumberMargin = 8;
constexpr COLORREF kSelectedFill = 0xC0C0C0;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

} // namespace

void CTileCell::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                     int visible, int enabled)
{
    CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, 0);
    // A freshly bound cell counts as selected. SetBit must have run before, and callers that want
    // another state set it afterwards.
    value_ = bit_;
}

void CTileCell::OnClick(int activate)
{
    // Any other `activate` leaves the value alone, but the cell is still repainted and the owner
    // still told.
    if (activate == 1)
        value_ = value_ ? 0 : bit_;
    Paint();
    if (owner_)
        owner_->OnControlModified();
}

void CTileCell::SetValue(int selected)
{
    // Unlike OnClick this does not notify the owner, so a caller changing cells has to have the
    // count updated itself.
    value_ = selected ? bit_ : 0;
    if (Attached())
        Paint();
}

void CTileCell::ResetToDefault()
{
    // A hidden cell keeps its 0 here; setting its bit would put a tile outside the grid into the
    // stored mask.
    if (!IsVisible() || !IsEnabled())
        return;
    value_ = bit_;
    Paint();
}

// The item's own device context is not used: Paint fetches one for the window and redraws the
// whole cell.
void CTileCell::OnDrawItem(DRAWITEMSTRUCT*) { Paint(); }

// A white cell with a solid outline when chosen, a dotted one when not; a chosen cell shows its
// tile number on grey.
void CTileCell::Paint()
{
    if (!window_)
        return;
    const HDC dc = GetDC(window_);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(window_, &client);
    const HPEN pen = CreatePen(value_ ? PS_SOLID : PS_DOT, 1, kBlack);
    const HBRUSH white = CreateSolidBrush(kWhite);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, white);
    // The white fill also wipes the grey and the number of an earlier selected state, so
    // deselecting needs no erasing of its own.
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    // The old objects go back first, because a pen or brush still selected into a device context
    // must not be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(white);
    DeleteObject(pen);
    if (value_) {
        const HBRUSH grey = CreateSolidBrush(kSelectedFill);
        RECT inner{client.left + kSelectedInset, client.top + kSelectedInset, client.right - kSelectedInset,
                   client.bottom - kSelectedInset};
        FillRect(dc, &inner, grey);
        DeleteObject(grey);
        WCHAR number[8] = {};
        // The number comes from the control id: 3810 - 3809 gives 1 for the first cell, 3834 gives
        // 25.
        const int length = wsprintfW(number, u"%d", GetItemId() - (kFirstCellItem - 1));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, kBlack);
        TextOutW(dc, kNumberMargin, kNumberMargin, number, length);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }
    ReleaseDC(window_, dc);
    ::ShowWindow(window_, SW_SHOW);
}

void CTileButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       int visible, int enabled, CTileSelectDialog* dialog)
{
    CPushButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    dialog_ = dialog;
}

void CTileButton::OnClick(int activate)
{
    // `value_` is 1 or 0 as set through SetDefault, and becomes the new state of every cell in the
    // grid.
    if (activate == 1 && dialog_)
        dialog_->SetAllCells(value_);
}

CTileSelectDialog::CTileSelectDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                     CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                                     int across, int down, WORD paperWidth, WORD paperHeight)
    : CEditorDialog(parent, instance, settings, capabilities, monitor, helpTopic, kTileSelectTemplate, Proc),
      grid_{across, down, paperWidth, paperHeight}
{
    BindControls();
    ReadMask();
}

int CTileSelectDialog::IsReady() { return grid_.IsShowable() ? CModalDialog::IsReady() : 0; }

int CTileSelectDialog::BindControls()
{
    picture_.Init(this, -1, 9124, 3338, 0, 0, kTileSelectShown, kTileSelectShown, 2751);
    selectAll_.Init(this, -1, 12026, 3842, 0, 579, kTileSelectShown, kTileSelectShown, this);
    clearAll_.Init(this, -1, 12027, 3843, 0, 578, kTileSelectShown, kTileSelectShown, this);
    BindCloseButtons(670, 672, kTileSelectTemplate);
    return SetControlDefaults();
}

int CTileSelectDialog::SetControlDefaults()
{
    // Cell 0 gets 1, cell 4 gets 16. This has to come before the cells' Init, which copies the bit
    // into the value.
    for (int i = 0; i < kMaxTiles; ++i)
        cells_[i].SetBit(DWORD{1} << i);
    selectAll_.SetDefault(1);
    clearAll_.SetDefault(0);
    return 1;
}

void CTileSelectDialog::ShowCell(int index, const TileCellPlace& place)
{
    const auto item = static_cast<short>(kFirstCellItem + index);
    const HWND cell = GetDlgItem(window_, item);
    MoveWindow(cell, place.x, place.y, place.width, place.height, TRUE);
    ::ShowWindow(cell, SW_SHOW);
    // Init leaves the cell selected whatever the mask says; LoadControls corrects that once all
    // cells are placed.
    cells_[index].Init(this, -1, kCellKey, item, 0, 0, kTileSelectShown, kTileSelectShown);
}

void CTileSelectDialog::HideCell(int index)
{
    const auto item = static_cast<short>(kFirstCellItem + index);
    ::ShowWindow(GetDlgItem(window_, item), SW_HIDE);
    cells_[index].Init(this, -1, kCellKey, item, 0, 0, kTileSelectHidden, kTileSelectHidden);
    // Init has just set the cell's bit, and WriteMask sums hidden cells too, so the value must be
    // cleared here.
    cells_[index].SetValue(0);
}

void CTileSelectDialog::LoadControls()
{
    if (!window_ || !grid_.IsShowable())
        return;
    RECT first{};
    // The template's first cell supplies origin and size for the whole grid. It is measured before
    // the loop because ShowCell moves this very control.
    GetWindowRect(GetDlgItem(window_, kFirstCellItem), &first);
    POINT origin{first.left, first.top};
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child relative to its
    // parent's client area.
    ScreenToClient(window_, &origin);
    const int32_t width = static_cast<int16_t>(first.right - first.left);
    const int32_t height = static_cast<int16_t>(first.bottom - first.top);
    for (int row = 0; row < grid_.down; ++row)
        for (int column = 0; column < grid_.across; ++column)
            ShowCell(grid_.IndexOf(row, column),
                     PlaceTileCell(grid_, origin.x, origin.y, width, height, row, column));
    // The template's remaining cells are hidden: a grid of 3 by 3 uses indexes 0 to 8 and hides
    // from 9 on.
    for (int i = CellCount(); i < kMaxTiles; ++i)
        HideCell(i);
    // Runs after the cells' Init, which would overwrite these values. A mask of 5 selects cells 0
    // and 2, the tiles numbered 1 and 3.
    for (int i = 0; i < CellCount(); ++i)
        cells_[i].SetValue((mask_ >> i) & 1);
    UpdateCount();
}

void CTileSelectDialog::SetAllCells(int selected)
{
    // CellCount is a plain product of the constructor's arguments, so the second test keeps the
    // index inside the array.
    for (int i = 0; i < CellCount() && i < kMaxTiles; ++i)
        cells_[i].SetValue(selected);
    // One notification after the loop brings the count and the OK button up to date for all cells
    // at once.
    OnControlModified();
}

int CTileSelectDialog::UpdateCount()
{
    int count = 0;
    for (int i = 0; i < CellCount() && i < kMaxTiles; ++i)
        if (static_cast<DWORD>(cells_[i].GetValue()) & (DWORD{1} << i))
            ++count;
    // OK follows the count even when there is no window or text to show it in.
    ok_.SetEnabled(count != 0 ? 1 : 0);
    const HWND countText = window_ ? GetDlgItem(window_, kCountItem) : nullptr;
    WCHAR suffix[kCountChars] = {};
    if (countText && monitor_ && monitor_->LoadString(kCountText, suffix, kCountChars) && suffix[0]) {
        WCHAR text[kCountChars] = {};
        wsprintfW(text, u"%d", count);
        std::u16string line = std::u16string(text) + suffix;
        // Two digits and a suffix of 255 characters would make 257; the line is cut to 255.
        line.resize(std::min<size_t>(line.size(), kCountChars - 1));
        SetWindowTextW(countText, line.c_str());
    }
    return count;
}

void CTileSelectDialog::ReadMask()
{
    if (settings_)
        mask_ = settings_->priv.pdmTileMask;
}

void CTileSelectDialog::WriteMask()
{
    DWORD mask = 0;
    // Each value is 0 or the cell's own bit, so adding works like OR: tiles 1 and 3 give 1 + 4 =
    // 5.
    for (CTileCell& cell : cells_)
        mask += static_cast<DWORD>(cell.GetValue());
    if (settings_)
        settings_->priv.pdmTileMask = mask;
}

// The grid is laid out on the dialog window before the controls bind to it.
INT_PTR CTileSelectDialog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // At this message `lParam` carries the dialog object. SetWindow must precede LoadControls,
    // which returns at once without a window, and the message is still routed below.
    if (message == WM_INITDIALOG && lParam) {
        auto* dialog = reinterpret_cast<CTileSelectDialog*>(lParam);
        dialog->SetWindow(window);
        dialog->LoadControls();
    }
    return RouteDialogMessage(ModalDialogMap(), window, message, wParam, lParam, false);
}
