/*
 * Shows the uninstall dialog and turns its buttons into actions. RunUninstaller reads the drivers
 * into one state object and hands its address to the modal dialog; WM_INITDIALOG stores it in the
 * window, and later messages fetch it from there. The driver list is filled from the tree and the
 * printer list from the selected driver, so both are filled again after an uninstall. Selections
 * are read back by name, which ties the list to the tree without relying on matching positions.
 */
#include "uninstall/uninstall_dialog.h"

#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/shell/help_viewer.h"
#include "platform/win/code_page.h"
#include "platform/win/language.h"
#include "platform/window/window_class.h"
#include "platform/window/wingdi.h"
#include "uninstall/driver_tree.h"
#include "uninstall/language_blocks.h"
#include "uninstall/uninstall_action.h"
#include "uninstall/uninstall_messages.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vaskorin {
namespace {

// Lives on RunUninstaller's stack for as long as the dialog is open; the window holds only a
// pointer to it.
struct Uninstaller {
    DriverTree tree;
    std::filesystem::path helpFile;
    // Null until Initialise chooses a block; it points into the shared table and is not owned.
    const LanguageBlock* language = nullptr;
    // Owned here and deleted by RunUninstaller; stays null if the dialog's own font cannot be
    // read.
    HFONT font = nullptr;
};

// Gives null for messages that arrive before WM_INITDIALOG has stored the address.
Uninstaller* StateOf(HWND dialog) { return reinterpret_cast<Uninstaller*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void SetText(HWND window, const char* text) { SetWindowTextW(window, qx::Utf8ToUtf16(text).c_str()); }

void AddString(HWND dialog, int list, const std::string& text)
{
    const std::u16string wide = qx::Utf8ToUtf16(text);
    SendDlgItemMessageW(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// The driver list's selected name; empty when nothing is selected.
std::string SelectedDriver(HWND dialog)
{
    const auto index = SendDlgItemMessageW(dialog, kDriverList, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL returns LB_ERR, which is -1, when nothing is selected.
    if (index < 0)
        return {};
    const auto length = SendDlgItemMessageW(dialog, kDriverList, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // One more than the length, for the terminator LB_GETTEXT writes: "QX7" needs 4 places. A
    // failed length query gives -1, which is raised to 0 and leaves an empty string.
    std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    SendDlgItemMessageW(dialog, kDriverList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // Cuts the terminator off again, so the converted name equals the one in the tree.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return qx::Utf16ToUtf8(text);
}

void FillPrinters(HWND dialog, Uninstaller& state)
{
    SendDlgItemMessageW(dialog, kPrinterList, LB_RESETCONTENT, 0, 0);
    // Without a matching driver the list simply stays empty, as it was just cleared.
    if (const DriverNode* driver = FindDriver(state.tree, SelectedDriver(dialog)))
        for (const DriverNode& printer : driver->children)
            AddString(dialog, kPrinterList, printer.name);
}

void FillLists(HWND dialog, Uninstaller& state)
{
    SendDlgItemMessageW(dialog, kDriverList, LB_RESETCONTENT, 0, 0);
    for (const DriverNode& driver : state.tree.drivers)
        AddString(dialog, kDriverList, driver.name);
    // Setting the selection from code sends no LBN_SELCHANGE, so the printers must be filled
    // explicitly afterwards. In an empty list nothing gets selected.
    SendDlgItemMessageW(dialog, kDriverList, LB_SETCURSEL, 0, 0);
    FillPrinters(dialog, state);
}

// The dialog's font at normal weight, in the character set the language needs.
void SetFonts(HWND dialog, Uninstaller& state)
{
    LOGFONTW font {};
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!dialogFont || !GetObjectW(dialogFont, sizeof(font), &font))
        return;
    font.lfWeight = 400;
    font.lfCharSet = CharacterSetOf(*state.language);
    state.font = CreateFontIndirectW(&font);
    // TRUE makes each control redraw at once with the new font.
    for (int item : {kSelectLabel, kDriverList, kPrintersLabel, kPrinterList, kUninstallButton, kExitButton})
        SendDlgItemMessageW(dialog, item, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
}

void SetTexts(HWND dialog, const LanguageBlock& language)
{
    SetText(dialog, language.text(Text::Title));
    SetText(GetDlgItem(dialog, kSelectLabel), language.text(Text::SelectLabel));
    SetText(GetDlgItem(dialog, kPrintersLabel), language.text(Text::PrintersLabel));
    SetText(GetDlgItem(dialog, kUninstallButton), language.text(Text::UninstallButton));
    SetText(GetDlgItem(dialog, kExitButton), language.text(Text::ExitButton));
    SetText(GetDlgItem(dialog, kHelpButton), language.text(Text::HelpButton));
}

// Centred on the desktop, never beyond its top-left corner.
void Centre(HWND dialog)
{
    RECT window {};
    RECT desktop {};
    GetWindowRect(dialog, &window);
    GetWindowRect(GetDesktopWindow(), &desktop);
    // On a desktop from 0 to 1024, a window 400 wide starts at (1024 - 400) / 2 = 312; one 1200
    // wide would start at -88 and is put at 0.
    const LONG x = std::max(desktop.left, desktop.left + (desktop.right - desktop.left - (window.right - window.left)) / 2);
    const LONG y = std::max(desktop.top, desktop.top + (desktop.bottom - desktop.top - (window.bottom - window.top)) / 2);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Opening the file tests more than its existence: one that may not be read counts as absent too.
bool CanRead(const std::filesystem::path& file)
{
    std::FILE* opened = std::fopen(file.c_str(), "rb");
    if (!opened)
        return false;
    std::fclose(opened);
    return true;
}

void Initialise(HWND dialog, Uninstaller& state)
{
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon));
    SetClassLongPtrW(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    // Must come before the fonts and texts, which both read the chosen block.
    state.language = &BlockForLanguage(GetSystemDefaultLangID());
    SetFonts(dialog, state);
    SetTexts(dialog, *state.language);
    Centre(dialog);
    if (!CanRead(state.helpFile))
        ShowWindow(GetDlgItem(dialog, kHelpButton), SW_HIDE);
    FillLists(dialog, state);
}

void Uninstall(HWND dialog, Uninstaller& state)
{
    // The question comes before the selection is read, so it is asked even when no driver is
    // selected.
    if (!ConfirmDelete(dialog, *state.language))
        return;
    const std::string selected = SelectedDriver(dialog);
    if (selected.empty())
        return;
    UninstallDriver(dialog, *state.language, state.tree, selected);
    // Runs after a failed removal too; the selection then returns to the first driver.
    FillLists(dialog, state);
}

void Command(HWND dialog, Uninstaller& state, int item, int notification)
{
    switch (item) {
    case kDriverList:
        // The list sends other notifications as well; only a changed selection needs new printers.
        if (notification == LBN_SELCHANGE)
            FillPrinters(dialog, state);
        break;
    case kUninstallButton:
        Uninstall(dialog, state);
        break;
    case kHelpButton:
        qx::shell::ShowHelpFile(qx::Utf8ToUtf16(state.helpFile.string()));
        break;
    case kExitButton:
    // IDCANCEL is what Windows sends for the Esc key, so Esc ends the dialog as Exit does.
    case IDCANCEL:
        EndDialog(dialog, 2);
        break;
    default:
        break;
    }
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before Initialise, so that messages arriving while it works already find their
        // state.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Initialise(dialog, *reinterpret_cast<Uninstaller*>(lParam));
        // TRUE lets Windows give the focus to the first control that can take it.
        return TRUE;
    }
    Uninstaller* state = StateOf(dialog);
    // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG; they get the default
    // handling.
    if (!state)
        return FALSE;
    if (message == WM_COMMAND) {
        Command(dialog, *state, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(dialog, 2);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// Windows calls this procedure, and an exception must not pass through its frames; hence the catch
// around all the work.
INT_PTR UninstallDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return HandleMessage(dialog, message, wParam, lParam);
    } catch (...) {
        // Out of memory: the dialog ends as Exit rather than carry on half done.
        EndDialog(dialog, 2);
        return TRUE;
    }
}

INT_PTR RunUninstaller(const std::filesystem::path& programDirectory)
{
    Uninstaller state;
    // Read before the dialog opens, since Initialise fills the lists from it.
    state.tree = BuildDriverTree();
    state.helpFile = std::filesystem::absolute(programDirectory / kHelpFileName);
    // Returns only once the dialog has ended, so the address of the local state stays valid
    // throughout.
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kUninstallDialog),
                                           GetDesktopWindow(), UninstallDlgProc, reinterpret_cast<LPARAM>(&state));
    // Only now are the controls that used the font gone.
    if (state.font)
        DeleteObject(state.font);
    return result;
}

} // namespace vaskorin
