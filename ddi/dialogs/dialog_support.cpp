/*
 * Helpers for a dialog's whole life: at its start they attach its state, lighten its font and
 * bring it forward, and while it runs they answer help and show notices. Texts come from Monitor
 * by id and are filled in through FormatText. Stored switches are read from the PerMachine store,
 * while option flags are changed in the device context passed in.
 */
#include "ddi/dialogs/dialog_support.h"

#include "common/c32/csperprinter.h"
#include "common/c32/cswindow.h"
#include "ddi/ddi_job.h"
#include "inc/monitor.h"
#include "platform/win/message_box.h"

namespace {

constexpr WORD kPrinterHelpLink = 31;
constexpr SHORT kHelpKeyCommand = 12;
constexpr SHORT kContextMenuCommand = 10;
constexpr DWORD kIdentityChars = 64;
constexpr int kTextChars = 512;

} // namespace

std::u16string LoadText(WORD id)
{
    WCHAR text[kTextChars] = {};
    Monitor::MonLoadString(id, text, kTextChars);
    return text;
}

std::u16string FormatText(WORD id, std::initializer_list<std::u16string_view> arguments)
{
    std::u16string text = LoadText(id);
    size_t from = 0;
    for (const std::u16string_view argument : arguments) {
        const size_t at = text.find(u"%s", from);
        if (at == std::u16string::npos)
            break;
        text.replace(at, 2, argument);
        // The search goes on after the inserted text, so a %s inside an argument is kept: "%s on
        // %s" with "a%s" and "b" gives "a%s on b". Surplus arguments are dropped, and surplus
        // markers stay.
        from = at + argument.size();
    }
    return text;
}

WORD ReadStoredWord(const PerMachine& store, LPCWSTR name, WORD defaultValue)
{
    DWORD bytes = 0;
    DWORD length = 0;
    // The first read just tells a missing value from a present one, so a stored 0 is returned as 0
    // and not as the default.
    if (store.RetrieveGenericBytes(name, &bytes, sizeof bytes, &length) == PerPrinterErrNotFound)
        return defaultValue;
    return store.RetrieveWord(name);
}

void SetOptionFlag(DeviceContext& dc, WORD flag, bool on)
{
    const WORD flags = ddi::OptionFlags(dc);
    SetDevmodeField<WORD>(dc, ddi::kOptionFlagsAt, static_cast<WORD>(on ? flags | flag : flags & ~flag));
}

HFONT SetNormalWeightFont(HWND dialog)
{
    LOGFONTW font{};
    const auto current = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!current || GetObjectW(current, sizeof font, &font) == 0)
        return nullptr;
    font.lfWeight = FW_NORMAL;
    const HFONT normal = CreateFontIndirectW(&font);
    if (!normal)
        return nullptr;
    // Covers the dialog's direct children. They use the font without owning it, so the caller has
    // to delete the returned handle.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
    return normal;
}

void OpenPrinterHelp(HWND dialog, const DeviceContext& dc)
{
    WCHAR identity[kIdentityChars] = {};
    WCHAR port[kPortChars] = {};
    dc.pPrinter->GetStr(CSPerPrinterDriverName, identity, kIdentityChars);
    dc.pPrinter->GetStr(CSPerPrinterPortName, port, kPortChars);
    Monitor::MonDoLink(dialog, kPrinterHelpLink, identity, port);
}

// The dialog keeps the bare pointer, so `state` must outlive it. `printerName` needs room for
// kPrinterNameChars characters.
void AttachDialogState(HWND dialog, void* state, const DeviceContext& dc, WCHAR* printerName)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    dc.pPrinter->GetStr(CSPerPrinterFriendlyName, printerName, kPrinterNameChars);
    SetWindowLongPtrW(dialog, GWL_EXSTYLE, GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
}

void PresentDialog(HWND dialog)
{
    CSCenterWindow(dialog, GetDesktopWindow());
    CSBringToForeground(dialog);
    // Since the focus is set here, the WM_INITDIALOG handler must return FALSE, or the dialog
    // manager moves it to its own default control.
    SetFocus(GetDlgItem(dialog, IDOK));
}

void AnswerHelpMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, std::span<const HelpTopic> topics,
                       LPCWSTR printerName)
{
    // The two messages name the control differently: WM_CONTEXTMENU carries its window in wParam,
    // WM_HELP a HELPINFO in lParam.
    const bool contextMenu = message == WM_CONTEXTMENU;
    const int control = contextMenu ? GetDlgCtrlID(reinterpret_cast<HWND>(wParam))
                                    : reinterpret_cast<const HELPINFO*>(lParam)->iCtrlId;
    for (const HelpTopic& entry : topics)
        if (entry.control == control)
            Monitor::MonDoContextLink(dialog, static_cast<WORD>(control), entry.topic,
                                      contextMenu ? kContextMenuCommand : kHelpKeyCommand, printerName, u"");
}

void ShowNotice(HWND owner, WORD textId, WORD argumentId, WORD captionId)
{
    const std::u16string text = FormatText(textId, {LoadText(argumentId)});
    MessageBoxW(owner, text.c_str(), LoadText(captionId).c_str(), MB_OK | MB_ICONINFORMATION);
}
