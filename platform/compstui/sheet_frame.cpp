/*
 * Runs a property sheet as one modal dialog. RunSheet checks the pages, writes a text template
 * sized to the largest page, and opens it with a Frame from its own stack as the dialog's lParam.
 * FrameProc keeps that pointer in DWLP_USER and hands button presses and page messages to the
 * Frame, while keys reach it through a filter set in Start. Turning to a page goes through Select,
 * which asks the current page to let go, creates the new one if needed and swaps the two.
 * RunSheet's result rests on whether an apply round succeeded, not on which button closed the
 * sheet.
 */
#include "platform/compstui/sheet_frame.h"

#include "platform/win/code_page.h"
#include "platform/window/dialog_keys.h"

#include <algorithm>
#include <utility>

namespace qx::compstui {
namespace {

// Layout in dialog units.
constexpr int kMargin = 7;
constexpr int kWidestTab = 100;
constexpr int kRowHeight = 14;
constexpr int kGap = 4;
constexpr int kButtonWidth = 50;
constexpr SIZE kSmallestPage = {160, 60};

class Frame {
public:
    explicit Frame(const SheetLayout& sheet) : layout_(sheet) {}

    // Select needs area_ and window_, so both are set first. The area uses the same PageUnits and
    // PageTop as the template, then becomes pixels through MapDialogRect.
    void Start(HWND window)
    {
        window_ = window;
        const SIZE page = PageUnits(layout_);
        area_ = {kMargin, PageTop(), kMargin + page.cx, PageTop() + page.cy};
        MapDialogRect(window_, &area_);
        // A start page past the end is clamped: 9 with three pages gives 2. The subtraction relies
        // on RunSheet having turned away an empty list. If the first page cannot be made, the -1
        // given here becomes RunSheet's own result.
        if (!Select(std::min<size_t>(layout_.startPage, layout_.pages.size() - 1)))
            EndDialog(window_, -1);
        qx::window::SetDialogKeyFilter(window_, [this](const MSG& message) { return Key(message); });
    }

    // Ctrl+Tab and Ctrl+PageDown turn to the next page, with Shift or PageUp to the one before;
    // an arrow on a tab shows the page of the tab beside it.
    bool Key(const MSG& message)
    {
        if (message.message != WM_KEYDOWN)
            return false;
        // A negative GetKeyState result means the key is down.
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const int tab = TabIndex(GetFocus());
        const bool onTab = tab >= 0;
        int step = 0;
        switch (static_cast<int>(message.wParam)) {
        case VK_TAB:
            step = !control ? 0 : GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
            break;
        case VK_NEXT:
        case VK_PRIOR:
            step = !control ? 0 : message.wParam == VK_NEXT ? 1 : -1;
            break;
        case VK_LEFT:
        case VK_RIGHT:
            step = !onTab ? 0 : message.wParam == VK_RIGHT ? 1 : -1;
            break;
        default:
            break;
        }
        // A key that turns no page is reported as unhandled, so plain Tab and arrows outside the
        // tabs keep their usual dialog meaning.
        if (step == 0)
            return false;
        const size_t count = layout_.pages.size();
        // An arrow counts from the focused tab, which need not be that of the page shown; the Ctrl
        // keys count from the page shown.
        const size_t from = onTab && !control ? static_cast<size_t>(tab) : current_;
        // Going back adds count - 1 rather than subtracting 1, because the index is unsigned: with
        // three pages, back from 0 is (0 + 2) % 3 = 2. Both directions wrap around.
        Turn((from + (step > 0 ? 1 : count - 1)) % count, onTab);
        return true;
    }

    BOOL Command(int id)
    {
        switch (id) {
        case IDOK:
            // The current page is asked to let go before any page applies, so its refusal stops OK
            // with nothing applied. A refusal on either step keeps the sheet open.
            if (Leave() && ApplyAll(TRUE))
                EndDialog(window_, IDOK);
            return TRUE;
        case IDCANCEL:
            // Reset cannot be refused. It does not clear applied_, so Apply followed by Cancel
            // still makes RunSheet return 1.
            NotifyAll(PSN_RESET, FALSE);
            EndDialog(window_, IDCANCEL);
            return TRUE;
        case ID_APPLY_NOW:
            if (ApplyAll(FALSE))
                EnableWindow(GetDlgItem(window_, ID_APPLY_NOW), FALSE);
            return TRUE;
        case IDHELP:
            if (current_ < layout_.pages.size())
                Notify(layout_.pages[current_]->Window(), PSN_HELP, 0);
            return TRUE;
        default:
            // Tab buttons have consecutive ids: three pages take 0x3100 to 0x3102. Other ids are
            // swallowed without effect.
            if (id >= TabControlId(0) && id < TabControlId(layout_.pages.size()))
                Select(static_cast<size_t>(id - TabControlId(0)));
            return TRUE;
        }
    }

    void Changed() { EnableWindow(GetDlgItem(window_, ID_APPLY_NOW), TRUE); }
    bool Applied() const { return applied_; }

    // Takes the largest width and the largest height separately: pages of 200 by 50 and 150 by 90
    // give 200 by 90. It is static because FrameTemplate needs the size before a Frame exists.
    static SIZE PageUnits(const SheetLayout& sheet)
    {
        SIZE largest = kSmallestPage;
        for (PropertyPage* page : sheet.pages) {
            const SIZE units = page->TemplateUnits();
            largest = {std::max(largest.cx, units.cx), std::max(largest.cy, units.cy)};
        }
        return largest;
    }
    static int PageTop() { return kMargin + kRowHeight + kGap; }

private:
    // The page whose tab `window` is, or -1.
    int TabIndex(HWND window) const
    {
        // Only direct children of the frame count, so a control inside a page that happens to
        // share a tab's id is not taken for a tab. The fallback 0 lies below the tab ids and gives
        // -1.
        const int id = window && GetParent(window) == window_ ? GetDlgCtrlID(window) : 0;
        return id >= TabControlId(0) && id < TabControlId(layout_.pages.size()) ? id - TabControlId(0) : -1;
    }

    // The focus stays on the tabs when it was there; from the page left it goes to the new
    // page's first control, as a dialog gives its first focus.
    void Turn(size_t next, bool onTab)
    {
        // Where the focus is must be found before Select, which hides the page being left and
        // changes current_.
        bool inPage = false;
        for (HWND w = GetFocus(); w && w != window_; w = GetParent(w))
            inPage = inPage || w == layout_.pages[current_]->Window();
        if (!Select(next))
            return;
        const HWND page = layout_.pages[next]->Window();
        if (onTab)
            SetFocus(GetDlgItem(window_, TabControlId(next)));
        else if (inPage)
            SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetNextDlgTabItem(page, nullptr, FALSE)),
                         TRUE);
    }

    LRESULT Notify(HWND page, UINT code, LPARAM lParam)
    {
        // The notice can live on the stack because SendMessageW returns only after the page has
        // handled it. A page not created yet has no window and counts as answering 0, which means
        // consent for both PSN_KILLACTIVE and PSN_APPLY.
        PSHNOTIFY notice{{window_, 0, code}, lParam};
        return page ? SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice)) : 0;
    }

    void NotifyAll(UINT code, LPARAM lParam)
    {
        for (PropertyPage* page : layout_.pages)
            Notify(page->Window(), code, lParam);
    }

    // Every page made so far applies; the first that refuses is shown and the sheet stays.
    bool ApplyAll(LPARAM okPressed)
    {
        for (size_t i = 0; i < layout_.pages.size(); ++i) {
            const LRESULT answer = Notify(layout_.pages[i]->Window(), PSN_APPLY, okPressed);
            if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
                Select(i);
                return false;
            }
        }
        // Reached only when no page refused; it is never set back while the sheet runs.
        applied_ = true;
        return true;
    }

    // The current page may refuse to be left (a nonzero PSN_KILLACTIVE answer).
    bool Leave()
    {
        // Before the first page is shown current_ is past the end, so there is nothing to ask and
        // leaving succeeds.
        return current_ >= layout_.pages.size() || Notify(layout_.pages[current_]->Window(), PSN_KILLACTIVE, 0) == 0;
    }

    bool Select(size_t index)
    {
        // The page already shown counts as selected and gets no notifications. Otherwise a refusal
        // to leave makes this return false.
        if (index == current_ || !Leave())
            return index == current_;
        PropertyPage* page = layout_.pages[index];
        // Pages follow the tabs in the tab order, before OK and Cancel.
        const HWND lastTab = GetDlgItem(window_, TabControlId(layout_.pages.size() - 1));
        // A page is created once and its window reused on later visits. Creation comes before the
        // old page is hidden, so when it fails the old page and its tab stay as they were.
        if (!page->Window() && !page->Create(window_, area_, lastTab))
            return false;
        if (current_ < layout_.pages.size()) {
            ShowWindow(layout_.pages[current_]->Window(), SW_HIDE);
            SendDlgItemMessageW(window_, TabControlId(current_), BM_SETSTATE, FALSE, 0);
        }
        current_ = index;
        SendDlgItemMessageW(window_, TabControlId(index), BM_SETSTATE, TRUE, 0);
        ShowWindow(page->Window(), SW_SHOW);
        Notify(page->Window(), PSN_SETACTIVE, 0);
        return true;
    }

    // Held by reference: the layout must outlive the Frame.
    const SheetLayout& layout_;
    HWND window_ = nullptr;
    RECT area_{};
    // The largest size_t stands for no page yet, so current_ < pages.size() also tests whether a
    // page is shown.
    size_t current_ = static_cast<size_t>(-1);
    bool applied_ = false;
};

INT_PTR FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The pointer is stored before Start, since Start creates a page and that page may already
        // send PSM_CHANGED to the frame.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<Frame*>(lParam)->Start(window);
        return TRUE;
    }
    auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no Frame and get default handling.
    if (!frame)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return frame->Command(LOWORD(wParam));
    case PSM_CHANGED:
        frame->Changed();
        return TRUE;
    case PSM_UNCHANGED:
        return TRUE;
    default:
        return FALSE;
    }
}

std::string Control(std::u16string_view text, int id, const char* styles, int x, int y, int width)
{
    return "CONTROL " + QuotedTemplateText(text) + " " + std::to_string(id) + " button " + styles + " " +
           std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
           std::to_string(kRowHeight) + "\n";
}

std::string FrameTemplate(const SheetLayout& sheet)
{
    const SIZE page = Frame::PageUnits(sheet);
    const int buttons = 2 + (sheet.applyNow ? 1 : 0) + (sheet.help ? 1 : 0);
    const int buttonRow = Frame::PageTop() + static_cast<int>(page.cy) + kMargin;
    // The frame must hold the wider of page and button row. A 160 by 60 page with four buttons
    // gives max(160, 4 * 54) + 14 = 230 wide, the button row at 25 + 60 + 7 = 92 and a height of
    // 113.
    const int width = std::max(static_cast<int>(page.cx), buttons * (kButtonWidth + kGap)) + 2 * kMargin;
    std::string text = "DIALOG 0 0 " + std::to_string(width) + " " + std::to_string(buttonRow + kRowHeight + kMargin) +
                       "\nSTYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME\nCAPTION " +
                       QuotedTemplateText(sheet.caption) + "\nFONT 8 \"MS Shell Dlg\"\n";
    // The tabs share the frame's width: every page keeps a tab of its own in view.
    const int tabWidth = std::min(kWidestTab, (width - 2 * kMargin) / static_cast<int>(sheet.pages.size()));
    // With a frame 230 wide, three pages get tabs of 216 / 3 = 72 units, at x = 7, 79 and 151.
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        text += Control(sheet.pages[i]->Title(), TabControlId(i), "WS_TABSTOP|BS_PUSHBUTTON",
                        kMargin + static_cast<int>(i) * tabWidth, kMargin, tabWidth);
    // Right-aligns the row; the added gap makes up for the one counted after the last button. At
    // width 230 with four buttons x starts at 11, and the last button spans 173 to 223, one margin
    // from the edge.
    int x = width - kMargin - buttons * (kButtonWidth + kGap) + kGap;
    // Each call yields the current x and moves on by one button, so the order of the calls below
    // is the order on screen.
    const auto next = [&] { return std::exchange(x, x + kButtonWidth + kGap); };
    text += Control(u"OK", IDOK, "WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON", next(), buttonRow, kButtonWidth);
    text += Control(u"Cancel", IDCANCEL, "WS_TABSTOP", next(), buttonRow, kButtonWidth);
    // Apply starts disabled; PSM_CHANGED from a page enables it.
    if (sheet.applyNow)
        text += Control(u"Apply", ID_APPLY_NOW, "WS_TABSTOP|WS_DISABLED", next(), buttonRow, kButtonWidth);
    if (sheet.help)
        text += Control(u"Help", IDHELP, "WS_TABSTOP", next(), buttonRow, kButtonWidth);
    return text;
}

} // namespace

std::string QuotedTemplateText(std::u16string_view text)
{
    std::string quoted = "\"";
    for (char c : Utf16ToUtf8(text)) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        // A line break becomes backslash and n, and other control characters are dropped. The cast
        // matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be dropped
        // too.
        if (c == '\n')
            quoted += "\\n";
        else if (static_cast<unsigned char>(c) >= 0x20)
            quoted += c;
    }
    return quoted + "\"";
}

INT_PTR RunSheet(const SheetLayout& sheet)
{
    // FrameTemplate divides by the number of pages and Start subtracts one from it, so an empty
    // list must stop here.
    if (sheet.pages.empty())
        return -1;
    for (PropertyPage* page : sheet.pages)
        if (!page || !page->Template())
            return -1;
    const std::string text = FrameTemplate(sheet);
    Frame frame(sheet);
    const INT_PTR result = DialogBoxIndirectParamW(sheet.instance, text.c_str(), sheet.owner, &FrameProc,
                                                   reinterpret_cast<LPARAM>(&frame));
    // Done whatever the dialog returned, before the result is judged.
    for (PropertyPage* page : sheet.pages)
        page->Forget();
    if (result < 0)
        return -1;
    return frame.Applied() ? 1 : 0;
}

} // namespace qx::compstui
