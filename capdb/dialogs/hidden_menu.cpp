// The hidden configuration menu and its notices.
#include "capdb/dialogs/hidden_menu.h"

#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"
#include "common/csversion.h"
#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "platform/module/resource.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

#include <cstring>

namespace {

// The leading C sets both the modal and the required bit, so these dialogs run through DoModal.
// The next two digits are the kind: 0x20 for the configuration, 0x1F for the notice, 0x21 for the
// log-off question.
constexpr DWORD kConfigCode = 0xC2000000;
constexpr DWORD kNoticeCode = 0xC1F00000;
constexpr DWORD kLogOffCode = 0xC2100000;
constexpr WORD kStoreMissingText = 1297;
constexpr WORD kMessageCaption = 1299;
constexpr WORD kMinimisedIcon = 3119;
constexpr WORD kHelpTopic = 30;
constexpr int kLabelLength = 64;

} // namespace

// The result depends on the code: 0 without the required bit, the modal dialog's answer, or a
// window handle cast to an integer. Only the modal answer may be compared with IDOK.
INT_PTR HACKER_MsgDlgProc::DoDlg()
{
    if (!(record_.dialogCode & kDialogValid))
        return 0;
    if (record_.dialogCode & kDialogModal)
        return DoModal();
    return reinterpret_cast<INT_PTR>(DoModelessDlg());
}

SHORT HACKER_MsgDlgProc::DoModal()
{
    HGLOBAL loaded = nullptr;
    const void* locked = LockedTemplate(&loaded);
    // Without its template the notice cannot be confirmed: it counts as cancelled.
    if (!locked)
        return IDCANCEL;
    // The context travels as the creation parameter, since the static DialogProc has no object of
    // its own. The template is released only after the dialog has ended.
    const INT_PTR result = DialogBoxIndirectParamW(Monitor::hInst, locked, record_.owner, DialogProc,
                                                   reinterpret_cast<LPARAM>(record_.context));
    FreeResource(loaded);
    return static_cast<SHORT>(result);
}

// Reads the switch table for this printer and port and turns it into rows. If the capabilities
// cannot be had, the constructor returns early and the dialog has no switches; a failed load
// clears the table to the same effect.
HACKER_ConfigDlgProc::HACKER_ConfigDlgProc(const WCHAR* printerName, const WCHAR* port, SHORT templateId,
                                           const WORD* fontControls, const WORD* closeIds, void* context,
                                           DWORD dialogCode, HWND owner)
    : HACKER_MsgDlgProc(templateId, fontControls, closeIds, context, dialogCode, owner)
{
    qx::CopyBounded(printerName_, 256, printerName ? qx::View(printerName) : u"");
    qx::CopyBounded(port_, 256, port ? qx::View(port) : u"");
    PerPrinterErr error = PerPrinterOK;
    CSPerPrinter printer(error, port_, printerName_);
    if (VPCapabilities::VPCapGetPointer(capabilities_, printer) != 0 || !capabilities_)
        return;
    const WORD bytes = capabilities_->GetHackerMenuInfoByteSize();
    // Whole entries only: the division drops a remainder, and the buffer is sized from the row
    // count, not from the reported bytes.
    tableRows_ = static_cast<SHORT>(bytes / sizeof(HACKERMENUENTRY));
    table_.assign(static_cast<size_t>(tableRows_) * sizeof(HACKERMENUENTRY), 0);
    if (table_.empty() || capabilities_->LoadHackerMenuInfo(table_.data(), static_cast<DWORD>(table_.size())) != 1) {
        tableRows_ = 0;
        table_.clear();
    }
    rows_.reserve(static_cast<size_t>(tableRows_));
    GetDefaultValues();
}

HACKER_ConfigDlgProc::~HACKER_ConfigDlgProc() = default;

// Rebuilds the rows from the raw table for the running system. A system that is neither of the two
// known kinds leaves the list empty.
int HACKER_ConfigDlgProc::GetDefaultValues()
{
    rows_.clear();
    const CSOSVersion os = CSGetOSVersion();
    if (os != CSOSWin9x && os != CSOSWinNT)
        return 1;
    for (SHORT i = 0; i < tableRows_; ++i) {
        HACKERMENUENTRY entry;
        // The table is a plain byte buffer, so each entry is copied out instead of being read
        // through a cast pointer.
        std::memcpy(&entry, table_.data() + static_cast<size_t>(i) * sizeof entry, sizeof entry);
        const BYTE setting = os == CSOSWin9x ? entry.bWin9x : entry.bWinNT;
        // 0xFF marks a switch that does not apply to this system. It must be tested before the
        // bits are split, or it would read as default 1 and log-off 15.
        if (setting == 0xFF)
            continue;
        HackerRow row{};
        row.labelId = entry.wStringId;
        std::copy(std::begin(entry.szValueName), std::end(entry.szValueName), row.valueName);
        // The name fills a fixed array that may lack a terminator, so the last element is forced
        // to zero.
        row.valueName[std::size(entry.szValueName) - 1] = 0;
        // Bit 0 is the default and the high four bits the log-off mark: 0x11 is on by default and
        // needs a log-off when changed, 0x01 is on without one. OnOK acts only on a mark of
        // exactly 1.
        row.defaultValue = setting & 1;
        row.logOff = setting >> 4;
        rows_.push_back(row);
    }
    return 1;
}

LRESULT HACKER_ConfigDlgProc::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    // The base goes first because ConfigureDialog reads record_.font; its focus answer is passed
    // back unchanged.
    const LRESULT result = HACKER_MsgDlgProc::OnInitDialog(window, focus, param);
    ConfigureDialog(window);
    return result;
}

// Row i belongs to the box kFirstSwitchBox + i, so the third row uses kFirstSwitchBox + 2.
// DoDefaultDialog and OnOK count the same way, so keep the three loops in step.
void HACKER_ConfigDlgProc::ConfigureDialog(HWND window)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return;
    if (record_.font)
        for (WORD id : {WORD{IDOK}, WORD{IDCANCEL}, kDefaultsButton, kHelpButton})
            SendDlgItemMessageW(window, id, WM_SETFONT, reinterpret_cast<WPARAM>(record_.font), TRUE);
    size_t filled = 0;
    for (HackerRow& row : rows_) {
        const int box = kFirstSwitchBox + static_cast<int>(filled);
        if (box > kLastSwitchBox)
            break;
        WCHAR label[kLabelLength] = {};
        if (Monitor::MonLoadString(row.labelId, label, kLabelLength) == 0) {
            ShowMesBoxID(kStoreMissingText);
            break;
        }
        if (record_.font)
            SendDlgItemMessageW(window, box, WM_SETFONT, reinterpret_cast<WPARAM>(record_.font), TRUE);
        SetDlgItemTextW(window, box, label);
        // Remembered for OnOK, which compares it with the box to see whether the user changed the
        // switch.
        row.valueAtOpening = store.RetrieveOrStoreWord(row.valueName, row.defaultValue);
        CheckDlgButton(window, box, row.valueAtOpening ? BST_CHECKED : BST_UNCHECKED);
        ++filled;
    }
    // Boxes without a row are hidden, also those left over when a label could not be loaded.
    for (int box = kFirstSwitchBox + static_cast<int>(filled); box <= kLastSwitchBox; ++box)
        ShowWindow(GetDlgItem(window, box), SW_HIDE);
}

void HACKER_ConfigDlgProc::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    switch (id) {
    case IDOK:
        OnOK(window);
        break;
    case IDCANCEL:
        OnCancel(window);
        break;
    case kDefaultsButton:
        DoDefaultDialog(window);
        break;
    case kHelpButton:
        helpResult_ = static_cast<int>(Monitor::MonDoContextLink(window, 0, kHelpTopic, 1, printerName_, port_));
        break;
    default:
        break;
    }
    // Runs for every id, including the ones handled above, and comes last so that OnOK has read
    // the boxes by then.
    HACKER_MsgDlgProc::OnCommand(window, id, control, code);
}

// Changes only the ticks. Nothing is stored until OnOK, so Cancel still discards the defaults.
void HACKER_ConfigDlgProc::DoDefaultDialog(HWND window)
{
    for (size_t i = 0; i < rows_.size() && kFirstSwitchBox + i <= kLastSwitchBox; ++i)
        CheckDlgButton(window, static_cast<int>(kFirstSwitchBox + i), rows_[i].defaultValue ? BST_CHECKED : BST_UNCHECKED);
}

// Stores each box as 1 or 0. When the store cannot be opened, a message is shown and okClicked_
// stays unset.
void HACKER_ConfigDlgProc::OnOK(HWND window)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK) {
        ShowMesBoxID(kStoreMissingText);
        return;
    }
    for (size_t i = 0; i < rows_.size() && kFirstSwitchBox + i <= kLastSwitchBox; ++i) {
        const WORD value = IsDlgButtonChecked(window, static_cast<int>(kFirstSwitchBox + i)) == BST_CHECKED ? 1 : 0;
        store.StoreWord(rows_[i].valueName, value);
        // The comparison is with the value at opening, so a switch turned on and off again asks
        // for no log-off.
        if (rows_[i].logOff == 1 && value != rows_[i].valueAtOpening)
            logOff_ = 1;
    }
    okClicked_ = 1;
}

void HACKER_ConfigDlgProc::OnCancel(HWND) {}

void HACKER_ConfigDlgProc::OnPaint(HWND window)
{
    // Only the minimised window is painted here. Otherwise BeginPaint must not run, as it would
    // validate the update region before anyone had drawn it.
    if (!IsIconic(window)) {
        handled_ = 0;
        return;
    }
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    if (const HICON icon = LoadIconW(Monitor::hInst, MAKEINTRESOURCEW(kMinimisedIcon))) {
        DrawIcon(dc, 0, 0, icon);
        DestroyIcon(icon);
    }
    EndPaint(window, &paint);
}

void HACKER_ConfigDlgProc::ShowMesBoxID(WORD id)
{
    WCHAR text[256] = {};
    WCHAR caption[256] = {};
    // One element of each zeroed buffer is held back, so the text stays terminated.
    Monitor::MonLoadString(id, text, 255);
    Monitor::MonLoadString(kMessageCaption, caption, 255);
    MessageBoxW(nullptr, text, caption, MB_OK);
}

int HACKER_ConfigDlgProc::ProcessCmdLine() { return 0; }

// A null command line is stored as an empty one; longer text is cut to the 256-element buffer.
void HACKER_ConfigDlgProc::SaveCommand(const char* commandLine)
{
    const std::u16string wide = commandLine ? qx::Utf8ToUtf16(commandLine) : std::u16string();
    qx::CopyBounded(commandLine_, 256, wide);
}

// Runs notice, configuration and log-off question in turn, each only if the one before allows it.
// It returns 0 when a dialog cannot be made or no log-off is due, the button when the notice or
// the question is not confirmed, and otherwise the result of ExitWindowsEx.
extern "C" int HACKER_MENU(WCHAR* printerName, WCHAR* port, void* context, HWND owner, const char* commandLine)
{
    try {
        // The cast is unchecked and holds only while kind 0x20 is created as a
        // HACKER_ConfigDlgProc.
        auto* config = static_cast<HACKER_ConfigDlgProc*>(
            InfoDlgProc::CreateDlgProc(context, kConfigCode, owner, nullptr, printerName, port, nullptr));
        if (!config)
            return 0;
        config->SaveCommand(commandLine);
        InfoDlgProc* notice = InfoDlgProc::CreateDlgProc(context, kNoticeCode, owner, nullptr, printerName, port, nullptr);
        if (!notice)
            return 0;
        const INT_PTR confirmed = notice->DoDlg();
        if (confirmed != IDOK)
            return static_cast<int>(confirmed);
        // The notice was made for the same context, which has at most one dialog, so the
        // configuration is requested again instead of using the earlier pointer.
        config = static_cast<HACKER_ConfigDlgProc*>(
            InfoDlgProc::CreateDlgProc(context, kConfigCode, owner, nullptr, printerName, port, nullptr));
        if (!config)
            return 0;
        config->DoDlg();
        // Both answers are read before the log-off dialog is created for this context; config is
        // not touched afterwards.
        if (!config->IsOKClicked() || !config->NeedRestart())
            return 0;
        InfoDlgProc* logOff = InfoDlgProc::CreateDlgProc(context, kLogOffCode, owner, nullptr, printerName, port, nullptr);
        if (!logOff)
            return 0;
        const INT_PTR answer = logOff->DoDlg();
        if (answer != IDOK)
            return static_cast<int>(answer);
        // Nonzero means only that the log-off has started, as ExitWindowsEx does not wait for it.
        return ExitWindowsEx(EWX_LOGOFF, 0);
    } catch (...) {
        // Exceptions, such as a failed allocation, must not cross the C interface, so they end as
        // 0.
        return 0;
    }
}
