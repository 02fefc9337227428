// The Quick Set pair of every page: what one page's pair shows, every page's shows, and any
// other change of the settings makes them read "Untitled". The combo's lines carry the mark of
// a set of the user's own or of a public one.
#include <algorithm>
#include <new>

#include "platform/module/resource.h"
#include "ui/settings/quickset/quickset_controls.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr WORD kUserSetMark = 2671;
constexpr WORD kPublicSetMark = 2672;
constexpr int kMarkSide = 20;
constexpr COLORREF kChosenBack = 0x800000;
constexpr int kShownNameChars = 256;

} // namespace

void CSettingsSheet::BindQuickSetPairs()
{
    quickSetCombos_.reset(new (std::nothrow) CQuickSetCombo[static_cast<size_t>(pageCount_)]);
    quickSetButtons_.reset(new (std::nothrow) CQuickSetButton[static_cast<size_t>(pageCount_)]);
    if (!quickSetCombos_ || !quickSetButtons_) {
        quickSetCombos_.reset();
        quickSetButtons_.reset();
        return;
    }
    for (short page = 0; page < pageCount_; ++page) {
        quickSetCombos_[page].Init(this, page, 9200, kQuickSetComboItem, 0, 510, 1, 1, optionLists_.GetNameListForKey(9200));
        quickSetButtons_[page].Init(this, page, 9201, kQuickSetButtonItem, 0, 511, 1, 1, &quickSetCombos_[page]);
    }
}

void CSettingsSheet::OnControlChanged(short itemId)
{
    if (itemId == kQuickSetComboItem || itemId == kQuickSetButtonItem || !quickSetCombos_)
        return;
    for (short page = 0; page < pageCount_; ++page)
        quickSetCombos_[page].ResetToUntitled();
}

// A page coming forward shows the set that is current now: another page's pair may have
// picked or saved one while it was hidden.
void CSettingsSheet::ShowCurrentQuickSets()
{
    if (!quickSetCombos_)
        return;
    CNameList* names = optionLists_.GetNameListForKey(9200);
    for (short page = 0; page < pageCount_; ++page) {
        CQuickSetCombo& combo = quickSetCombos_[page];
        if (combo.IsUntitled())
            continue;
        combo.SetList(names);
        WCHAR name[kShownNameChars] = {};
        const HWND window = GetDlgItem(pages_[page].GetPageWindow(), kQuickSetComboItem);
        if (names && names->GetNameAt(name, nullptr, names->GetCurSel()) && window)
            SetWindowTextW(window, name);
    }
}

// One line of a Quick Set combo: the set's mark, then its name, in the chosen colours while
// the line is chosen. A line with no entry (the edit part) draws no text.
void CSettingsSheet::DrawQuickSetItem(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    RECT text = item.rcItem;
    text.left += kMarkSide;
    WCHAR name[kShownNameChars] = {};
    const LRESULT length = item.itemID == static_cast<UINT>(-1)
                               ? -1
                               : SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    if (length > 0 && length < kShownNameChars)
        SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(name));
    const int count = static_cast<int>(std::clamp<LRESULT>(length, 0, kShownNameChars - 1));
    const bool publicSet = quickSetStore_ && quickSetStore_->IsLoaded() && item.itemID != static_cast<UINT>(-1) &&
                           quickSetStore_->IsPublic(static_cast<short>(item.itemID));
    const HBITMAP mark = LoadBitmapW(instance_, MAKEINTRESOURCEW(publicSet ? kPublicSetMark : kUserSetMark));
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = memory && mark ? SelectObject(memory, mark) : nullptr;
    BITMAP size{};
    if (mark)
        GetObjectW(mark, sizeof size, &size);
    const auto drawMark = [&] {
        if (memory && mark)
            BitBlt(dc, item.rcItem.left, item.rcItem.top, std::min<LONG>(size.bmWidth, kMarkSide),
                   std::min<LONG>(size.bmHeight, kMarkSide), memory, 0, 0, SRCCOPY);
    };
    const auto fillChosen = [&] {
        const HBRUSH brush = CreateSolidBrush(kChosenBack);
        FillRect(dc, &text, brush);
        DeleteObject(brush);
    };
    const bool chosen = item.itemState == ODS_SELECTED;
    SetBkMode(dc, TRANSPARENT);
    if (item.itemAction == ODA_SELECT && chosen) {
        drawMark();
        fillChosen();
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, name, count, &text, DT_LEFT | DT_SINGLELINE);
    } else if (item.itemAction == ODA_SELECT) {
        FillRect(dc, &text, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        TextOutW(dc, text.left, text.top, name, count);
        drawMark();
    } else {
        drawMark();
        if (chosen)
            fillChosen();
        TextOutW(dc, text.left, text.top, name, count);
    }
    if (previous)
        SelectObject(memory, previous);
    if (memory)
        DeleteDC(memory);
    if (mark)
        DeleteObject(mark);
}
