/*
 * Shows a caller's array of option items as one property page and writes the user's choices
 * straight back into that array. Make checks the record, builds a text dialog template from it and
 * wraps it in a PropertyPage whose lParam is the OptionPage. When the window is made, Proc stores
 * that pointer and from then on routes commands to Choose and notifications to Notify. The
 * caller's sheet record is the shared state: Refresh sets the controls from it, and it is held by
 * reference, so it has to outlive the page.
 */
#include "platform/compstui/option_page.h"

#include "platform/compstui/sheet_frame.h"
#include "platform/module/resource.h"

#include <algorithm>
#include <utility>

namespace qx::compstui {
namespace {

// Layout in dialog units.
constexpr int kOptionMargin = 7;
constexpr int kOptionRowHeight = 13;
constexpr int kIndent = 10;
constexpr int kChoiceLeft = 124;
constexpr int kChoiceWidth = 130;
// Comes to 124 + 130 + 7 = 261 units, which leaves the same margin on the right as on the left.
constexpr int kPageWidth = kChoiceLeft + kChoiceWidth + kOptionMargin;
constexpr WORD kMostItems = 200;
constexpr WORD kMostEntries = 256;

struct OwnString {
    UINT id;
    std::u16string_view text;
};
constexpr OwnString kOwnStrings[] = {
    {64730, u"Not Installed"},
    {64731, u"Installed"},
    {64798, u"Form To Tray Assignment"},
};

// An item without a type is usable and becomes a bare label. A two-state item needs exactly two
// entries, because BuildTemplate reads pOptParam[0] and pOptParam[1] for its buttons.
bool Usable(const OPTITEM& item)
{
    if (item.cbSize < sizeof(OPTITEM))
        return false;
    const OPTTYPE* type = item.pOptType;
    if (!type)
        return true;
    const bool shaped = type->Type == TVOT_COMBOBOX || (type->Type == TVOT_2STATES && type->Count == 2);
    return type->cbSize >= sizeof(OPTTYPE) && shaped && type->Count <= kMostEntries && type->pOptParam;
}

bool Usable(const COMPROPSHEETUI& sheet)
{
    if (sheet.cbSize < sizeof(COMPROPSHEETUI) || sheet.cOptItem > kMostItems || (sheet.cOptItem && !sheet.pOptItem))
        return false;
    // With no items the range is empty, so a sheet with a null pOptItem passes here.
    return std::all_of(sheet.pOptItem, sheet.pOptItem + sheet.cOptItem, [](const OPTITEM& i) { return Usable(i); });
}

// Puts the text in as given, so the caller has to quote it first.
std::string Line(const std::string& text, int id, const char* kind, const char* styles, int x, int y, int width,
                 int height)
{
    return "CONTROL " + text + " " + std::to_string(id) + " " + kind + " " + styles + " " + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

} // namespace

// An empty view means the id is not in the table; OptionPage::Text then asks the caller's module.
std::u16string_view OwnText(UINT id)
{
    for (const OwnString& own : kOwnStrings)
        if (own.id == id)
            return own.text;
    return {};
}

std::unique_ptr<OptionPage> OptionPage::Make(COMPROPSHEETUI& sheet, std::function<void(OptionPage&)> applied)
{
    if (!Usable(sheet))
        return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<OptionPage> page(new OptionPage(sheet, std::move(applied)));
    page->template_ = page->BuildTemplate();
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof record;
    record.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    record.hInstance = sheet.hInstCaller;
    // Copy duplicates the record but not what its pointers lead to. The template and title are
    // therefore members, complete before this point, and have to live as long as the property page
    // uses them.
    record.pResource = page->template_.c_str();
    record.pszTitle = page->title_.c_str();
    record.pfnDlgProc = &OptionPage::Proc;
    record.lParam = reinterpret_cast<LPARAM>(page.get());
    page->page_ = PropertyPage::Copy(record);
    return page;
}

OptionPage::OptionPage(COMPROPSHEETUI& sheet, std::function<void(OptionPage&)> applied)
    : sheet_(sheet), applied_(std::move(applied)), title_(Text(sheet.pOptItemName ? sheet.pOptItemName : sheet.pCallerName))
{
}

// Takes either a string pointer or a resource id in a pointer's place; values below 0x10000 are
// ids. 64731 gives "Installed" from the table, and null counts as id 0 and gives an empty text
// without a lookup.
std::u16string OptionPage::Text(LPCWSTR text) const
{
    const auto id = reinterpret_cast<ULONG_PTR>(text);
    if (id >= 0x10000)
        return text;
    if (const std::u16string_view own = OwnText(static_cast<UINT>(id)); !own.empty() || id == 0)
        return std::u16string(own);
    WCHAR loaded[256] = {};
    LoadStringW(sheet_.hInstCaller, static_cast<UINT>(id), loaded, 256);
    return loaded;
}

std::string OptionPage::BuildTemplate() const
{
    // Three items give 2 * 7 + 3 * 13 = 53 units; a sheet without items still gets the height of
    // one row.
    const int height = 2 * kOptionMargin + std::max<int>(1, sheet_.cOptItem) * kOptionRowHeight;
    std::string text = "DIALOG 0 0 " + std::to_string(kPageWidth) + " " + std::to_string(height) +
                       "\nSTYLE WS_CHILD\nCAPTION " + QuotedTemplateText(title_) + "\nFONT 8 \"MS Shell Dlg\"\n";
    for (int i = 0; i < sheet_.cOptItem; ++i) {
        const OPTITEM& item = sheet_.pOptItem[i];
        const int x = kOptionMargin + item.Level * kIndent;
        const int y = kOptionMargin + i * kOptionRowHeight;
        const OPTTYPE* type = item.pOptType;
        // A label stops where the choice column begins, or runs to the right margin when there is
        // no choice. At level 1, x is 17 and the width is 107 with a type and 237 without.
        const int labelWidth = (type ? kChoiceLeft : kPageWidth - kOptionMargin) - x;
        text += Line(QuotedTemplateText(Text(item.pName)), OptionControlId(i, 0), "static", "SS_LEFT|WS_GROUP", x,
                     y + 2, labelWidth, 10);
        if (!type)
            continue;
        // The height of 80 covers the dropped list as well as the closed box.
        if (type->Type == TVOT_COMBOBOX) {
            text += Line("\"\"", OptionControlId(i, 1), "combobox", "WS_TABSTOP|CBS_DROPDOWNLIST", kChoiceLeft, y,
                         kChoiceWidth, 80);
            continue;
        }
        // WS_GROUP on the first button opens a radio group, and the next item's label closes it
        // with its own WS_GROUP. Without these, a click would clear buttons in other rows. The
        // buttons are 65 units wide, at 124 and 189.
        for (int part = 1; part <= 2; ++part)
            text += Line(QuotedTemplateText(Text(type->pOptParam[part - 1].pData)), OptionControlId(i, part), "button",
                         part == 1 ? "WS_TABSTOP|WS_GROUP|BS_AUTORADIOBUTTON" : "BS_AUTORADIOBUTTON",
                         kChoiceLeft + (part - 1) * kChoiceWidth / 2, y + 1, kChoiceWidth / 2, 11);
    }
    return text;
}

INT_PTR OptionPage::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is the property page's own copy of the record, and the lParam inside it is the
    // pointer that Make stored.
    if (message == WM_INITDIALOG) {
        auto* page = reinterpret_cast<OptionPage*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->Init(window);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG find no pointer yet and get the default handling.
    auto* page = reinterpret_cast<OptionPage*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!page)
        return FALSE;
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // Ids run in fours per item, with the part in the remainder: an offset of 9 is item 2,
        // part 1. Part 0 is the label, which takes no commands.
        const int index = (id - OptionControlId(0, 0)) / 4;
        const int part = (id - OptionControlId(0, 0)) % 4;
        if (id < OptionControlId(0, 0) || index >= page->sheet_.cOptItem || part == 0)
            return FALSE;
        // The item's type is checked along with the code, since notification codes belong to the
        // class of control that sends them. Button part 1 stands for selection 0 and part 2 for
        // selection 1.
        if (code == CBN_SELCHANGE && part == 1 && page->sheet_.pOptItem[index].pOptType->Type == TVOT_COMBOBOX)
            page->Choose(index, static_cast<LONG>(SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0)));
        else if (code == BN_CLICKED && page->sheet_.pOptItem[index].pOptType->Type == TVOT_2STATES)
            page->Choose(index, part - 1);
        return TRUE;
    }
    case WM_NOTIFY:
        return page->Notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_HELP:
        return page->Help(*reinterpret_cast<const HELPINFO*>(lParam));
    default:
        return FALSE;
    }
}

void OptionPage::Init(HWND window)
{
    window_ = window;
    const bool editable = (sheet_.Flags & CPSUIF_UPDATE_PERMISSION) != 0;
    for (int i = 0; i < sheet_.cOptItem; ++i) {
        const OPTTYPE* type = sheet_.pOptItem[i].pOptType;
        if (!type)
            continue;
        if (type->Type == TVOT_COMBOBOX)
            for (WORD entry = 0; entry < type->Count; ++entry)
                SendDlgItemMessageW(window, OptionControlId(i, 1), CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(Text(type->pOptParam[entry].pData).c_str()));
        // A combo box item has no part 2, so GetDlgItem finds nothing there and the loop passes
        // on.
        for (int part = 1; part <= 2; ++part)
            if (const HWND control = GetDlgItem(window, OptionControlId(i, part)))
                EnableWindow(control, editable);
    }
    Refresh();
}

// Setting a selection or a check mark by message sends no CBN_SELCHANGE or BN_CLICKED, so this
// does not lead back into Choose.
void OptionPage::Refresh()
{
    for (int i = 0; i < sheet_.cOptItem; ++i) {
        const OPTITEM& item = sheet_.pOptItem[i];
        if (!item.pOptType)
            continue;
        if (item.pOptType->Type == TVOT_COMBOBOX) {
            SendDlgItemMessageW(window_, OptionControlId(i, 1), CB_SETCURSEL, static_cast<WPARAM>(item.Sel), 0);
            continue;
        }
        CheckDlgButton(window_, OptionControlId(i, 1), item.Sel == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window_, OptionControlId(i, 2), item.Sel == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void OptionPage::Choose(int itemIndex, LONG selection)
{
    OPTITEM& item = sheet_.pOptItem[itemIndex];
    const bool editable = (sheet_.Flags & CPSUIF_UPDATE_PERMISSION) != 0;
    // CB_GETCURSEL gives -1 when nothing is selected, which the lower bound rejects. Picking the
    // current choice again is not reported as a change.
    if (editable && selection >= 0 && selection < item.pOptType->Count && selection != item.Sel) {
        // The item takes the new value before the callback runs, so the callback sees it in place
        // and gets the previous one separately.
        const LONG old = std::exchange(item.Sel, selection);
        Call(CPSUICB_REASON_SEL_CHANGED, &item, old);
        SendMessageW(GetParent(window_), PSM_CHANGED, reinterpret_cast<WPARAM>(window_), 0);
    }
    // The callback may change any item; the controls show what the items now hold.
    Refresh();
}

BOOL OptionPage::Notify(const NMHDR& header)
{
    if (header.code == PSN_APPLY && Call(CPSUICB_REASON_APPLYNOW, nullptr, 0) == CPSUICB_ACTION_NONE)
        applied_(*this);
    // A dialog procedure returns a notification's result through DWLP_MSGRESULT, and TRUE tells
    // the dialog manager to use it. The same value also lets the page be left on PSN_KILLACTIVE.
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

// The part is not looked at, so a label and its choice open the same help topic.
BOOL OptionPage::Help(const HELPINFO& info)
{
    const int index = (info.iCtrlId - OptionControlId(0, 0)) / 4;
    if (info.iCtrlId >= OptionControlId(0, 0) && index < sheet_.cOptItem && sheet_.pHelpFile)
        WinHelpW(window_, sheet_.pHelpFile, HELP_CONTEXT, sheet_.pOptItem[index].HelpIndex);
    return TRUE;
}

// A sheet without a callback counts as one that asks for no further action, so its apply goes
// through to applied_.
LONG OptionPage::Call(WORD reason, OPTITEM* current, LONG oldSelection)
{
    if (!sheet_.pfnCallBack)
        return CPSUICB_ACTION_NONE;
    CPSUICBPARAM param{sizeof(CPSUICBPARAM), reason,          window_, sheet_.pOptItem, sheet_.cOptItem,
                       sheet_.Flags,         current,         oldSelection, sheet_.UserData, 0};
    return sheet_.pfnCallBack(&param);
}

} // namespace qx::compstui
