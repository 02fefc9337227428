/*
 * Runs the modal dialog that settles whether a Quick Set is public and whether it is bound to the
 * application. The constructor picks the template and binds the controls, WM_INITDIALOG attaches
 * them to the window and greys the choices that do not apply, and OK copies the two check boxes
 * into the caller's flags. The dialog stores no set itself: the caller acts on the flags and must
 * keep them alive while the dialog runs.
 */
#include "ui/settings/quickset/quickset_save_dialog.h"

#include "platform/win/wide_string.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/settings/quickset/quickset_store.h"

namespace {

constexpr short kPictureBitmap = 2751;

} // namespace

void CQuickSetNameField::SetName(const WCHAR* text)
{
    // A null name leaves both the text and the enabled state as they were.
    if (!text)
        return;
    SetText(text);
    SetEnabled(0);
}

CQuickSetSaveDialog::CQuickSetSaveDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                         CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                                         CQuickSetStore* store, int isRename, int* bindToAppOut, int* isPrivateOut,
                                         int* confirmedOut, const WCHAR* name)
    : CModalDialog(parent, instance, settings, capabilities, monitor, helpTopic), store_(store),
      isRename_(isRename), name_(name), bindToAppOut_(bindToAppOut), isPrivateOut_(isPrivateOut),
      confirmedOut_(confirmedOut)
{
    // Chosen before BindControls, which passes the template number on to the help button.
    templateId_ = IsUserAdministrator() && !isRename ? kAdministratorTemplate : kPlainTemplate;
    dialogProc_ = QuickSetSaveDialogProc;
    BindControls();
}

CQuickSetSaveDialog::~CQuickSetSaveDialog() = default;

INT_PTR CQuickSetSaveDialog::QuickSetSaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteDialogMessage(ModalDialogMap(), window, message, wParam, lParam, false);
}

int CQuickSetSaveDialog::BindControls()
{
    picture_.Init(this, -1, 9124, kPictureItem, 0, 0, kShown, kShown, kPictureBitmap);
    ok_.Init(this, -1, 10060, IDOK, 0, 670, kShown, kShown);
    cancel_.Init(this, -1, 10061, IDCANCEL, 0, 671, kShown, kShown);
    help_.Init(this, -1, 9238, kHelpItem, 0, 672, kShown, kShown, static_cast<short>(templateId_));
    bindCheck_.Init(this, -1, 9274, kBindItem, 0, 512, kShown, kShown);
    publicCheck_.Init(this, -1, 9273, kPublicItem, 0, 513, kShown, kShown);
    nameField_.Init(this, -1, 9225, kNameItem, 0, 518, kShown, 0);
    if (bindToAppOut_ && isPrivateOut_) {
        *bindToAppOut_ = 0;
        *isPrivateOut_ = 0;
    }
    return 1;
}

void CQuickSetSaveDialog::OnInitDialog(HWND window)
{
    BINDREC record{0, window, QuickSetSaveDialogProc};
    Broadcast(nullptr, kCommandBind, 0, reinterpret_cast<LPARAM>(&record));
    // A store that is given but not yet loaded leaves the box in its initial state.
    if (isRename_ || !store_)
        publicCheck_.SetEnabled(0);
    else if (store_->IsLoaded())
        publicCheck_.SetEnabled(store_->IsAdministrator());
    WCHAR app[kQuickSetModuleChars] = {};
    if (store_)
        qx::CopyBounded(app, kQuickSetModuleChars, store_->GetAppModule());
    // Lower case makes the test below ignore case: "Explorer" greys the box, "WINWORD" leaves it
    // open, as does a missing store, whose name stays empty.
    LowerCaseString(app);
    bindCheck_.SetEnabled(std::u16string_view(app) == u"explorer" ? 0 : 1);
    nameField_.SetName(name_);
}

LRESULT CQuickSetSaveDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const LRESULT result = CModalDialog::HandleMessage(window, message, wParam, lParam);
        OnInitDialog(window);
        return result;
    }
    // Only OK writes here. After Cancel the two flags hold the zeros from BindControls and
    // *confirmedOut_ what the caller put there, so the caller must clear it first.
    if (message == TerminateMessage() && wParam == IDOK) {
        // The controls take their state from the window before StoreControls asks for their
        // values.
        Broadcast(window, kCommandReadBack, 0, 0);
        StoreControls();
        if (confirmedOut_)
            *confirmedOut_ = 1;
    }
    return CModalDialog::HandleMessage(window, message, wParam, lParam);
}

void CQuickSetSaveDialog::StoreControls()
{
    if (!bindToAppOut_ || !isPrivateOut_)
        return;
    *bindToAppOut_ = bindCheck_.GetValue();
    *isPrivateOut_ = publicCheck_.GetValue() ? 0 : 1;
}
