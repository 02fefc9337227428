/*
 * Turns clicks on the sheet's buttons, pictures and one check into dialogs, a message box, a
 * hidden menu or a separate process. The launcher buttons share one path: test the click, run the
 * dialog, bring dependent controls up to date, return the focus, then notify the owner. Controls
 * whose flow differs have their own click handler. Partners are plain pointers that nothing here
 * deletes, so they must live as long as the control that holds them can be clicked.
 */
#include "ui/sheet/buttons/launchers.h"

#include "common/c32/csprinterpath.h"
#include "inc/jvx_error.h"
#include "platform/shell/process.h"
#include "platform/shell/rundll32.h"
#include "platform/win/last_error.h"
#include "ui/driverui/capability_access.h"
#include "ui/kit/choice_list.h"
#include "ui/kit/monitor_client.h"
#include "ui/kit/radio_group.h"
#include "ui/settings/custpaper/custom_paper_dialog.h"
#include "ui/sheet/checks/layout_controls.h"
#include "ui/sheet/choices/paper_choice.h"
#include "ui/sheet/choices/paper_type_choice.h"
#include "ui/sheet/choices/watermark_choice.h"
#include "ui/sheet/layout/layout_group.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/settings_sheet.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/settings/dialogs/level_dialog.h"
#include "ui/settings/dialogs/machine_options_dialog.h"
#include "ui/settings/dialogs/option_dialog.h"
#include "ui/settings/dialogs/tile_select_dialog.h"
#include "ui/settings/dialogs/version_dialog.h"
#include "ui/settings/watermark/watermark_dialog.h"

namespace {

// Mouse key flags of WM_LBUTTONDOWN.
constexpr WPARAM kKeyShift = 0x0004;
constexpr WPARAM kKeyControl = 0x0008;
constexpr int kMessageChars = 256;
constexpr size_t kServicesCommandChars = 512;
constexpr DWORD kDriverDirChars = 127;
constexpr WCHAR kServicesEntry[] = u"QELTASVB,PrinterService";
constexpr short kLevelHelp = 19;
constexpr short kMachineOptionsHelp = 20;
constexpr short kOptionsHelp = 21;
constexpr short kTilesHelp = 15;
constexpr short kVersionHelp = 0;

// Activation 1 alone is not enough: the control must also be bound and have a window before a
// dialog may open from it.
bool Usable(CControl& control, int activate) { return activate == 1 && control.IsBound() && control.GetHwnd(); }

// The sheet's dialogs have the sheet's window as their parent, or the page's while it has none.
HWND DialogParent(CControl& button)
{
    CDialogBase* owner = button.GetOwner();
    return owner && owner->GetWindow() ? owner->GetWindow() : button.GetParentHwnd();
}

// Shared by the version button and the printer picture, which is a bitmap control and so cannot
// inherit the launcher path.
void RunVersionDialog(CControl& button)
{
    if (CDialogBase* owner = button.GetOwner())
        RunEditorDialog<CVersionDialog>(*owner, DialogParent(button), kVersionHelp, owner);
}

} // namespace

// Fixed frame for the derived buttons, which supply RunDialog and, where needed, AfterDialog.
// RunDialog returns no result, so AfterDialog also runs after a cancelled or skipped dialog and
// must do no harm then.
void CLauncherButton::OnClick(int activate)
{
    if (!Usable(*this, activate))
        return;
    RunDialog();
    AfterDialog();
    SetFocus();
    // The owner hears last, when AfterDialog has already refreshed the partner controls.
    if (TellsOwner() && owner_)
        owner_->OnControlModified();
}

void CWatermarkDialogButton::SetPartners(COptionLists* lists, CControl* orientation, CChoiceControl* choice,
                                         CControl* check)
{
    lists_ = lists;
    orientation_ = orientation;
    choice_ = choice;
    check_ = check;
}

// The preview shows a portrait page while the orientation box is checked.
void CWatermarkDialogButton::RunDialog()
{
    // A missing orientation control gives 2, the same as a cleared one.
    if (auto* sheet = dynamic_cast<CSettingsSheet*>(owner_))
        RunWatermarkDialog(*sheet, lists_, orientation_ && orientation_->GetValue() ? 1 : 2);
}

void CWatermarkDialogButton::AfterDialog()
{
    // The choice gets its list again before its value is read below, so that the value belongs to
    // the current list.
    if (lists_ && choice_)
        choice_->SetList(lists_->GetListForKey(9221, 1));
    // Value 0 disables the check and any other value enables it.
    if (check_ && choice_)
        check_->SetEnabled(choice_->GetValue() != 0 ? 1 : 0);
}

void CDialog3605Button::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                             int visible, int enabled, CRadioGroup* group)
{
    CLauncherButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    // A null group, or one of another type, fails the cast and simply stays without this button.
    if (auto* colourGroup = dynamic_cast<CSheetRadioGroup3*>(group))
        colourGroup->SetButton(this);
}

void CCustomPaperDialogButton::RunDialog()
{
    // Under an owner that is not a settings sheet no dialog opens, though AfterDialog still
    // refills the choice.
    if (auto* sheet = dynamic_cast<CSettingsSheet*>(owner_))
        RunCustomPaperDialog(*sheet, choice_);
}

void CDialog3605Button::RunDialog()
{
    // TellsOwner is false for this class, so the owner gets no modified notice when this dialog
    // closes.
    if (owner_)
        RunEditorDialog<CDialog3605>(*owner_, DialogParent(*this), kLevelHelp);
}

void CMachineOptionsButton::RunDialog()
{
    if (owner_)
        RunEditorDialog<CMachineOptionsDialog>(*owner_, DialogParent(*this), kMachineOptionsHelp, owner_);
}

void CVersionButton::RunDialog() { RunVersionDialog(*this); }

void CCustomPaperDialogButton::AfterDialog()
{
    if (!choice_)
        return;
    // Drops the filled state and sets it again. The order matters: reversed, the choice would end
    // with 0.
    choice_->SetFilled(0);
    choice_->SetFilled(1);
}

void CTileDialogButton::SetPartners(COptionLists* lists, CControl* orientation, CControl* tiles)
{
    lists_ = lists;
    orientation_ = orientation;
    tiles_ = tiles;
}

// The index is zero-based, so index 2 gives 3 by 3 with the orientation kept. Index 0 on
// orientation 1 gives 1 across and 2 down on orientation 2; on orientation 2 it gives 2 across and
// 1 down on orientation 1. Index -1 would give 0 by 0, which OnClick rejects.
CTileDialogButton::Grid CTileDialogButton::GridFor(int tileChoice, WORD orientation)
{
    const int n = tileChoice + 1;
    if (n != 1)
        return {n, n, orientation};
    // One tile is shown as two, on the page turned the other way.
    return orientation == 1 ? Grid{1, 2, 2} : Grid{2, 1, 1};
}

// Stands apart from the launcher path because the owner is told only when the tile mask really
// changed.
void CTileDialogButton::OnClick(int activate)
{
    auto* sheet = dynamic_cast<CSettingsSheet*>(owner_);
    if (!Usable(*this, activate) || !sheet || !lists_ || !orientation_ || !tiles_)
        return;
    SHEETSETTINGS& settings = *sheet->GetSettings();
    // Taken before the dialog runs. `settings` refers to the sheet's own settings, so comparing it
    // with this copy afterwards shows what the dialog did.
    const DWORD mask = settings.priv.pdmTileMask;
    const Grid grid = GridFor(tiles_->GetValue(), orientation_->GetValue() != 0 ? 1 : 2);
    CCapabilityAccess& caps = *sheet->GetCapabilities();
    const WORD paper = caps.PaperSizeFromDevmode(lists_->GetTargetPaper(0, 8));
    // Zeroed first, so that a lookup that fills in nothing is caught by the zero test on width and
    // height.
    PAPERFORMAT format{};
    caps.GetPaperFormat(&format, paper, 300, 300, grid.orientation, settings.priv.pdmCustomWidth,
                        settings.priv.pdmCustomHeight, (settings.priv.pdmFlags & 0x4000) != 0,
                        (settings.priv.pdmFlags & 0x8000) != 0);
    if (grid.across < 1 || grid.down < 1 || format.dwWidth == 0 || format.dwHeight == 0)
        return;
    RunEditorDialog<CTileSelectDialog>(*sheet, DialogParent(*this), kTilesHelp, grid.across, grid.down,
                                       static_cast<WORD>(format.dwWidth), static_cast<WORD>(format.dwHeight));
    SetFocus();
    if (settings.priv.pdmTileMask != mask)
        sheet->OnControlModified();
}

void CTileDialogButton::ResetToDefault()
{
    // Sets all 32 bits. Unlike a click, this does not tell the owner.
    if (owner_ && owner_->GetSettings())
        owner_->GetSettings()->priv.pdmTileMask = 0xFFFFFFFF;
}

void CTileDialogButton::OnLayoutChanged(WORD layoutId, int phase) { ApplyLayoutRule(this, layoutId, phase); }

void CDialog4400Button::SetPartners(CLayoutGroup* coordinator, CControl* layoutChoice, CWatermarkChoice* watermark)
{
    layoutChoice_ = layoutChoice;
    watermark_ = watermark;
    // Gives this check to each paper type choice found under these keys. A null coordinator, an
    // absent member or one of another type is passed over.
    for (short key : {9053, 9060, 9059, 9563})
        if (auto* media = coordinator ? dynamic_cast<CPaperTypeChoice*>(coordinator->FindMember(key)) : nullptr)
            media->SetPartnerA(this);
}

// Clearing the check asks which option to use; a cancelled dialog, or one that could not
// run, leaves the value and sets the check again.
void CDialog4400Button::OnClick(int activate)
{
    if (activate != 1)
        return;
    // The base class handles the click first; the value read next is the state after the click.
    CCheckButton::OnClick(activate);
    if (GetValue() != 0) {
        // The cast gives the list one element type, CControl*, without which the braced list would
        // not compile.
        for (CControl* partner : {layoutChoice_, static_cast<CControl*>(watermark_),
                                  watermark_ ? watermark_->GetDialogButton() : nullptr})
            if (partner)
                partner->SetEnabled(1);
        return;
    }
    const auto dialog =
        owner_ ? RunEditorDialog<CDialog4400>(*owner_, DialogParent(*this), kOptionsHelp, dialogValue_) : nullptr;
    // Clearing enables only the layout choice, and does so even when the dialog is then cancelled;
    // the watermark partners keep their state.
    if (layoutChoice_)
        layoutChoice_->SetEnabled(1);
    const bool cancelled = !dialog || dialog->IsCancelled();
    if (!cancelled)
        dialogValue_ = dialog->GetFlags();
    // Cancelling puts back 1 and keeps the old dialog value; accepting leaves 0 with the dialog's
    // flags stored.
    SetValue(cancelled ? 1 : 0);
    UpdateDisplay();
}

void CInfoButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       short captionId, int visible, int enabled, short imageId, CControl* partner)
{
    CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, imageId);
    captionId_ = captionId;
    // The link runs only from the partner to this button, which keeps no pointer of its own.
    if (partner)
        partner->SetPartner(this);
}

void CInfoButton::OnClick(int activate)
{
    if (activate != 1 || !owner_ || !owner_->GetMonitorClient())
        return;
    // Zeroed, so each buffer is a valid empty string even if nothing is loaded into it.
    WCHAR caption[kMessageChars] = {};
    WCHAR message[kMessageChars] = {};
    owner_->GetMonitorClient()->LoadString(static_cast<WORD>(captionId_), caption, kMessageChars);
    // The help id doubles as the message's string id. The cast undoes the sign of large ids: 40000
    // is held in a short as -25536 and becomes 40000 again.
    owner_->GetMonitorClient()->LoadString(static_cast<WORD>(GetHelpId()), message, kMessageChars);
    MessageBoxW(GetHwnd(), message, caption, MB_ICONINFORMATION);
}

LRESULT CPrinterPicture::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both modifier bits must be set: with the left button's own 0x0001, 0x000D opens the menu,
    // while 0x0009 (Ctrl alone) goes to the base class.
    const bool hidden = (message & 0xFFFF) == WM_LBUTTONDOWN && (wParam & kKeyControl) != 0 &&
                        (wParam & kKeyShift) != 0;
    if (!hidden)
        return CBitmapControl::SubclassProc(window, message, wParam, lParam);
    if (GetHwnd() && IsBound() && owner_ && owner_->GetMonitorClient())
        owner_->GetMonitorClient()->ShowHiddenMenu(GetParentHwnd());
    // The click is consumed even when the menu could not be shown, since the base class never sees
    // it.
    return 0;
}

void CPrinterPicture::OnClick(int activate)
{
    if (!Usable(*this, activate))
        return;
    RunVersionDialog(*this);
    SetFocus();
    if (owner_)
        owner_->OnControlModified();
}

// The directory may end in a slash or not: "/drv" and "/drv/" both give
// "/drv/QELTASVB,PrinterService", 28 characters. With a 20-character rundll path, a printer name
// of 461 characters makes exactly 512 and fits; one more returns the empty vector. An empty
// directory gets no slash.
std::vector<std::u16string> ServicesArguments(std::u16string_view rundll, std::u16string_view driverDir,
                                              std::u16string_view printer)
{
    std::u16string entry(driverDir);
    if (!entry.empty() && entry.back() != u'/')
        entry += u'/';
    entry += kServicesEntry;
    // rundll32, a blank, the entry, a blank, the printer name, the terminator.
    if (rundll.size() + entry.size() + printer.size() + 3 > kServicesCommandChars)
        return {};
    return {std::u16string(rundll), entry, std::u16string(printer)};
}

void CServicesButton::OnClick(int activate)
{
    if (!Usable(*this, activate) || !owner_ || !owner_->GetSettings())
        return;
    const WCHAR* printer = owner_->GetSettings()->ssPrinterName;
    // One element longer than the count passed on, and zeroed, so 127 characters still leave a
    // terminator.
    WCHAR driverDir[kDriverDirChars + 1] = {};
    if (!CSGetPrinterDriverDir(printer, driverDir, kDriverDirChars)) {
        JvxLogInternalError(-1, u"launchers.cpp", __LINE__);
        return;
    }
    const std::vector<std::u16string> arguments =
        ServicesArguments(qx::shell::Rundll32Path().u16string(), driverDir, printer);
    // A command that is too long is logged like a failed start. The sheet does not wait, so only a
    // failure to start is noticed here.
    if (arguments.empty() || qx::shell::StartProcess(arguments, qx::shell::Wait::No, nullptr) != ERROR_SUCCESS)
        JvxLogInternalError(-1, u"launchers.cpp", __LINE__);
}
