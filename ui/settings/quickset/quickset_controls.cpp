#include "ui/settings/quickset/quickset_controls.h"

#include <cstring>
#include <memory>

#include "common/c32/percis.h"
#include "common/csstring.h"
#include "platform/win/message_box.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_save_dialog.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr WORD kEditChanged = 0x300;
constexpr DWORD kShowWarningFlag = 0x1000000;

void UntitledText(CQuickSetStore* store, WCHAR* out, int chars)
{
    if (store)
        store->LoadText(1389, u"Untitled", out, chars);
    else
        qx::settings::CopyText(out, static_cast<size_t>(chars), u"Untitled");
}

// On every page the pair shows the set chosen through `acting`, whose window shows it already,
// and the button works as that set allows. A page still showing another entry would hand it
// back as the chosen one when the sheet reads its controls at Apply.
void ShowChosenOnAllPairs(CDialogBase* owner, const CQuickSetCombo* acting, int buttonEnabled)
{
    const QuickSetPairs pairs = PairsOf(owner);
    for (int i = 0; i < pairs.count; ++i) {
        pairs.combos[i].SetUntitled(0);
        if (pairs.combos + i != acting)
            pairs.combos[i].ShowChosen();
        pairs.buttons[i].SetEnabled(buttonEnabled);
    }
}

// Every pair's box takes the list the store holds now.
void TakeReloadedLists(CDialogBase* owner)
{
    const QuickSetPairs pairs = PairsOf(owner);
    for (int i = 0; i < pairs.count; ++i)
        pairs.combos[i].ShowChosen();
}

// Factory Defaults also brings the machine-wide options back to theirs.
void WriteFactoryMachineOptions(CSettingsSheet* sheet)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    if (error != PerPrinterOK)
        return;
    const DWORD flags = sheet ? sheet->GetUIFlags() : 0;
    machine.StoreDWord(u"Options", (flags & 1) ? 1 : (flags & 2) ? 2 : 3);
    machine.StoreDWord(u"PrtResume", 1);
    machine.StoreDWord(u"DispPrinterMsg", 1);
    machine.StoreDWord(u"ShowStatus", sheet && IsPrinterClass(sheet, 0, 2) ? 0 : 1);
    if (flags & kShowWarningFlag)
        machine.StoreDWord(u"ShowWarning", 1);
}

} // namespace

QuickSetPairs PairsOf(CDialogBase* owner)
{
    if (!owner || !owner->GetQuickSetCombos() || !owner->GetQuickSetButtons())
        return {};
    return {static_cast<CQuickSetCombo*>(owner->GetQuickSetCombos()),
            static_cast<CQuickSetButton*>(owner->GetQuickSetButtons()), owner->GetPageCount()};
}

void CQuickSetCombo::Attach()
{
    CListControl::Attach();
    if (!untitled_ || !Attached())
        return;
    WCHAR untitled[kNameLength] = {};
    UntitledText(owner_ ? owner_->GetQuickSetStore() : nullptr, untitled, kNameLength);
    SetText(untitled);
}

LRESULT CQuickSetCombo::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == kEditChanged) {
        OnNameEdited();
        return 0;
    }
    if (message == WM_COMMAND && owner_ && owner_->GetSettings()) {
        const std::u16string app = qx::settings::ReadText(owner_->GetSettings()->priv.pdmAppModule, 32);
        if (app == u"CORELDRW" || app == u"coreldrw") {
            const QuickSetPairs pairs = PairsOf(owner_);
            for (int i = 0; i < pairs.count; ++i)
                pairs.combos[i].SetUntitled(0);
        }
    }
    return CListControl::SubclassProc(window, message, wParam, lParam);
}

// Typing over a set renames it, over Factory Defaults saves a new one; a user who is not an
// administrator may not touch a public set.
void CQuickSetCombo::OnNameEdited()
{
    const short pos = static_cast<short>(GetValue());
    CQuickSetStore* store = owner_ ? owner_->GetQuickSetStore() : nullptr;
    if (store && store->IsPublic(pos) && !store->IsAdministrator()) {
        store->ShowMessage(1381,
                           u"This is an administrator defined setting and you\ndo not have sufficient permission to "
                           u"edit it.\n Please make another selection",
                           MB_ICONERROR);
        return;
    }
    const QuickSetPairs pairs = PairsOf(owner_);
    for (int i = 0; i < pairs.count; ++i)
        if (pairs.combos + i == this) {
            pairs.buttons[i].SetEnabled(1);
            pairs.buttons[i].SetMode(pos != 0 ? CActionButton::kRename : CActionButton::kSave);
        }
}

void CQuickSetCombo::Refresh()
{
    CListControl::Refresh();
    CNameList* names = GetList();
    const short pos = names ? names->GetCurSel() : 0;
    auto* sheet = dynamic_cast<CSettingsSheet*>(owner_);
    if (pos == 0)
        WriteFactoryMachineOptions(sheet);
    WCHAR name[kNameLength] = {};
    short id = 0;
    if (names && names->GetNameAt(name, &id, pos))
        SetText(name);
    CQuickSetStore* store = owner_ ? owner_->GetQuickSetStore() : nullptr;
    const int enabled = store ? store->CanDelete(pos) : 0;
    if (store)
        store->Apply(pos);
    ShowChosenOnAllPairs(owner_, this, enabled);
}

// Refilling the box selects the list's chosen entry, which puts its name in the field.
void CQuickSetCombo::ShowChosen() { SetList(GetList()); }

void ResetPairsToUntitled(CDialogBase* owner)
{
    WCHAR untitled[kNameLength] = {};
    UntitledText(owner ? owner->GetQuickSetStore() : nullptr, untitled, kNameLength);
    const QuickSetPairs pairs = PairsOf(owner);
    for (int i = 0; i < pairs.count; ++i) {
        pairs.combos[i].SetValue(0);
        pairs.combos[i].SetText(untitled);
        pairs.combos[i].SetUntitled(1);
        pairs.buttons[i].SetMode(CActionButton::kSave);
        pairs.buttons[i].SetEnabled(1);
    }
}

void CQuickSetButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                           int visible, int enabled, CListControl* list)
{
    CActionButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, list);
    combo_ = dynamic_cast<CQuickSetCombo*>(list);
}

void CQuickSetButton::SetMode(BYTE mode)
{
    const QuickSetPairs pairs = PairsOf(owner_);
    if (pairs.count == 0)
        StoreMode(mode);
    for (int i = 0; i < pairs.count; ++i)
        pairs.buttons[i].StoreMode(mode);
}

LRESULT CQuickSetButton::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT && Attached() && GetMode() <= kRename)
        StoreMode(GetMode());
    return CActionButton::SubclassProc(window, message, wParam, lParam);
}

void CQuickSetButton::OnClick(int activate)
{
    if (activate != 1 || !Attached() || !GetParentHwnd() || !combo_)
        return;
    const BYTE before = GetMode();
    if (before == kDelete)
        DeleteSelected();
    else
        SaveOrRename();
    MoveFocusToListIfTurned(before);
}

void CQuickSetButton::SaveOrRename()
{
    CQuickSetStore* store = owner_ ? owner_->GetQuickSetStore() : nullptr;
    WCHAR typed[kQuickSetTypedChars] = {};
    if (HWND box = combo_->GetHwnd())
        GetWindowTextW(box, typed, kQuickSetTypedChars);
    if (!store)
        return;
    // A name empty or of blanks only is asked for.
    const WCHAR* name = typed;
    while (*name == u' ')
        ++name;
    if (*name == 0) {
        store->ShowMessage(1392, u"Please specify a name for the Quick Set.", MB_ICONINFORMATION);
        return;
    }
    WCHAR factory[kNameLength] = {}, untitled[kNameLength] = {};
    store->LoadText(1394, u"Factory Defaults", factory, kNameLength);
    UntitledText(store, untitled, kNameLength);
    if (CSiStrcmp(name, factory) == 0 || CSiStrcmp(name, untitled) == 0) {
        store->ShowMessage(1395, u"Please specify a name for the Quick Set.", MB_ICONINFORMATION);
        return;
    }
    const bool wasUntitled = combo_->IsUntitled() != 0;
    const bool rename = GetMode() == kRename;
    int bindToApp = 0, isPrivate = 1, confirmed = 0;
    {
        auto dialog = std::make_unique<CQuickSetSaveDialog>(GetParentHwnd(), owner_->GetInstance(),
                                                            owner_->GetSettings(), owner_->GetCapabilities(),
                                                            owner_->GetMonitorClient(), 12, store, rename ? 1 : 0,
                                                            &bindToApp, &isPrivate, &confirmed, name);
        if (dialog->IsReady()) {
            dialog->SetEditable(owner_->IsEditable());
            dialog->Run();
        }
    }
    if (!store->IsLoaded() || !confirmed) {
        ShowAsStored(store, wasUntitled);
        return;
    }
    const auto pos = static_cast<short>(combo_->GetValue());
    if (rename)
        isPrivate = store->IsPublic(pos) ? 0 : 1;
    if (store->Save(name, isPrivate, bindToApp, pos) == 0)
        ShowChosenSet(store);
    else
        ShowAsStored(store, wasUntitled);
    owner_->OnControlModified();
}

// Nothing was stored, but the store may have reloaded its list: another sheet changed the
// sets. Every pair takes the reloaded list, so that a second click acts on what it shows.
// Settings the person changed stay untitled, naming no set: a set named would be applied over
// them when the sheet opens on them again. A set chosen stays chosen, under its stored name;
// once it is no longer stored the settings name no set either.
void CQuickSetButton::ShowAsStored(CQuickSetStore* store, bool wasUntitled)
{
    TakeReloadedLists(owner_);
    const SHEETSETTINGS* settings = owner_->GetSettings();
    const bool factoryChosen = settings && settings->priv.pdmQuickSetMarker == kFactoryDefaultsId;
    if (wasUntitled || (combo_->GetValue() == 0 && !factoryChosen))
        ShowUntitled();
    else
        ShowChosenSet(store);
}

void CQuickSetButton::ShowChosenSet(CQuickSetStore* store)
{
    store->SelectInControl(combo_);
    const auto pos = static_cast<short>(combo_->GetValue());
    SetMode(pos != 0 ? kDelete : kSave);
    ShowChosenOnAllPairs(owner_, combo_, store->CanDelete(pos));
}

void CQuickSetButton::ShowUntitled()
{
    ResetPairsToUntitled(owner_);
    if (SHEETSETTINGS* settings = owner_->GetSettings())
        settings->priv.pdmQuickSetMarker = 0;
}

void CQuickSetButton::DeleteSelected()
{
    CQuickSetStore* store = owner_ ? owner_->GetQuickSetStore() : nullptr;
    if (store && store->Delete(static_cast<short>(combo_->GetValue()))) {
        // Every box takes the reloaded list before reading "Untitled".
        TakeReloadedLists(owner_);
        ShowUntitled();
    } else if (store) {
        ShowAsStored(store, false);
    }
    if (owner_)
        owner_->OnControlModified();
}
