/*
 * Paints one line of an owner-drawn combo, with the mark at the left and the name beside it. The
 * item's action and state pick one of three paths: the line gains the choice, loses it, or is
 * drawn whole. The device context belongs to the caller, so its background mode and text colour
 * are put back afterwards.
 */
#include "ui/settings/quickset/quickset_item_drawing.h"

#include "platform/window/wingdi.h"
#include "ui/settings/owner_draw.h"
#include "ui/settings/quickset/quickset_store.h"

namespace {

constexpr int kMarkWidth = 20;
// A COLORREF holds blue in its high byte, so this is half-strength blue, not red.
constexpr COLORREF kChosenBack = 0x800000;
constexpr COLORREF kChosenText = 0xFFFFFF;
constexpr WORD kPrivateMark = 2671;
constexpr WORD kPublicMark = 2672;

// The brush is made for the one fill and deleted here, or each redraw would leak a GDI handle.
void FillText(HDC dc, const RECT& rect, COLORREF colour)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

// A chosen line is white on dark blue; a line losing the choice is drawn afresh on white.
void DrawQuickSetItem(const DRAWITEMSTRUCT& item, HINSTANCE instance, CQuickSetStore* store)
{
    // Windows sends -1 when the combo has no line to draw.
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const HDC dc = item.hDC;
    RECT text = item.rcItem;
    text.left += kMarkWidth;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const std::u16string name = qx::settings::ComboLineText(item);
    // The line number serves as the list position, so the combo must keep the order in which
    // CQuickSetList::FillNames adds the names.
    const auto position = static_cast<short>(item.itemID);
    const WORD mark = store && store->IsLoaded() && store->IsPublic(position) ? kPublicMark : kPrivateMark;
    const auto drawMark = [&] { qx::settings::DrawBitmapAt(dc, instance, mark, item.rcItem.left, item.rcItem.top); };
    const int length = static_cast<int>(name.size());
    const bool chosen = item.itemState == ODS_SELECTED;
    if (item.itemAction == ODA_SELECT && chosen) {
        drawMark();
        FillText(dc, text, kChosenBack);
        const COLORREF old = SetTextColor(dc, kChosenText);
        DrawTextW(dc, name.c_str(), length, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, old);
    } else if (item.itemAction == ODA_SELECT) {
        FillRect(dc, &text, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        TextOutW(dc, text.left, text.top, name.c_str(), length);
        SetTextColor(dc, old);
        drawMark();
    } else {
        drawMark();
        // Drawn whole, a chosen line takes the same white on dark blue as a change of choice.
        const COLORREF old = chosen ? SetTextColor(dc, kChosenText) : GetTextColor(dc);
        if (chosen)
            FillText(dc, text, kChosenBack);
        TextOutW(dc, text.left, text.top, name.c_str(), length);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, oldMode);
}
