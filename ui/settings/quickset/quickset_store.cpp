/*
 * Keeps the Quick Sets shown in a settings sheet in step with the stored ones and with the sheet's
 * settings. Init loads the list and applies the set named by the settings' marker. Save and Delete
 * first decide what is wanted, asking the person where needed, and then go through Change, which
 * locks the store, checks that the listed sets are still the stored ones, writes, and reloads the
 * list. Positions refer to the list as last loaded and may shift with each reload, while ids stay
 * with their sets; position 0 stands for Factory Defaults.
 */
#include "ui/settings/quickset/quickset_store.h"

#include <cstring>

#include "common/csstring.h"
#include "platform/win/message_box.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"
#include "ui/kit/name_list.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_controls.h"
#include "ui/settings/quickset/quickset_values.h"
#include "ui/settings/storage/store_lock.h"
#include "ui/settings/storage/value_store.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/settings_sheet.h"

using qx::settings::CopyText;

namespace {

constexpr short kResultStored = 0;
constexpr short kResultNotStored = 3;
constexpr int kMessageChars = 255;

} // namespace

CQuickSetStore::~CQuickSetStore() = default;

void CQuickSetStore::Init(CDialogBase* sheet, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                          CMonitorClient* monitor, COptionLists* optionLists)
{
    sheet_ = sheet;
    settings_ = settings;
    capabilities_ = capabilities;
    monitor_ = monitor;
    optionLists_ = optionLists;
    // Holds only while there are no settings; otherwise SyncToSettings replaces it with the
    // highest id in the list.
    lastId_ = 2;
    if (settings_)
        CopyText(appModule_, kQuickSetModuleChars, qx::settings::ReadText(settings_->priv.pdmAppModule, 32).c_str());
    // The list must be filled before SyncToSettings looks the marker up in it.
    Reload();
    SyncToSettings();
    loaded_ = 1;
}

CNameList* CQuickSetStore::NameList() { return optionLists_ ? optionLists_->GetNameListForKey(9200) : nullptr; }

// The set chosen stays chosen while it is listed: filling the names alone would choose the
// last one.
void CQuickSetStore::Reload()
{
    CNameList* names = NameList();
    // The id is taken before the list is cleared, and an id rather than a position, because
    // positions move: with a, b, c listed and b chosen, deleting a moves b from 2 to 1. A chosen
    // set that is gone gives way to Factory Defaults.
    const QUICKSETENTRY* chosen = names ? list_.EntryAt(names->GetCurSel()) : nullptr;
    const DWORD chosenId = chosen ? chosen->id : kFactoryDefaultsId;
    list_.Clear();
    list_.Reset(this);
    list_.FillNames(names);
    Choose(list_.FindById(chosenId));
}

// Always leaves a terminated text when chars is positive: the fallback stands in when there is no
// monitor or the loaded string is empty.
void CQuickSetStore::LoadText(WORD stringId, const WCHAR* fallback, WCHAR* out, int chars)
{
    if (chars <= 0)
        return;
    out[0] = 0;
    if (monitor_)
        monitor_->LoadString(stringId, out, chars);
    if (out[0] == 0)
        CopyText(out, static_cast<size_t>(chars), fallback);
}

int CQuickSetStore::ShowMessage(WORD stringId, const WCHAR* fallback, UINT type)
{
    WCHAR text[kMessageChars] = {};
    WCHAR caption[kMessageChars] = {};
    LoadText(stringId, fallback, text, kMessageChars);
    LoadText(1393, u"Quick Sets", caption, kMessageChars);
    // Without a sheet there is no owner window; MB_TASKMODAL then still disables the other
    // top-level windows of this thread.
    return MessageBoxW(sheet_ ? sheet_->GetWindow() : nullptr, text, caption, MB_TASKMODAL | type);
}

void CQuickSetStore::ShowObsoleteMessage()
{
    ShowMessage(1384,
                u"Obsolette version of quicksets present in the system. Loading default settings.\nPlease delete "
                u"the present quicksets before creating new quicksets.",
                MB_ICONERROR);
}

// Brings the name list, the buttons and the settings in line with the marker. Marker 0 shows the
// settings as untitled and applies nothing. Marker 7 found at position 3 selects and applies that
// set and turns the buttons to delete. Marker 7 not found gives position 0, so Factory Defaults
// are applied and the buttons are greyed.
void CQuickSetStore::SyncToSettings()
{
    if (!settings_)
        return;
    const DWORD marker = settings_->priv.pdmQuickSetMarker;
    const QuickSetPairs pairs = PairsOf(sheet_);
    for (int i = 0; i < pairs.count; ++i)
        pairs.combos[i].SetUntitled(marker == 0 ? 1 : 0);
    // A marker naming no listed set applies Factory Defaults. Untitled settings choose it
    // without applying it over the person's settings, as any change of them does, so that a
    // name typed then saves a new set.
    const short pos = marker != 0 ? list_.FindById(marker) : 0;
    if (CNameList* names = NameList())
        names->SetCurSel(pos);
    if (marker != 0) {
        Apply(pos);
        for (int i = 0; i < pairs.count; ++i) {
            if (pos != 0)
                pairs.buttons[i].SetMode(CActionButton::kDelete);
            else
                pairs.buttons[i].SetEnabled(0);
        }
    }
    lastId_ = list_.GetMaxId();
    CheckLayoutForPaper();
}

// Overwrites the sheet's settings with a stored set, or with the factory defaults for position 0,
// and then refreshes the controls. The cast gives null when there is no sheet or it is of another
// type; the settings are changed all the same.
void CQuickSetStore::Apply(short pos)
{
    if (!settings_)
        return;
    auto* sheet = dynamic_cast<CSettingsSheet*>(sheet_);
    if (pos == 0) {
        SetFactoryDefaults(nullptr);
        CheckLayoutForPaper();
        if (sheet) {
            sheet->ControlsFromSettings(1);
            sheet->ReadStatusOptions(1);
        }
        return;
    }
    QUICKSETREC record{};
    list_.ReadSet(pos, &record, 1);
    SHEETPRIVATE& priv = settings_->priv;
    // These three fields describe the application now printing, not the one the set was saved
    // from. They are put back after the copy and the repair, so that neither can replace them.
    const DWORD fixBits = priv.pdmAppFixBits;
    const DWORD fixValue = priv.pdmAppFixValue;
    BYTE module[sizeof priv.pdmAppModule];
    std::memcpy(module, priv.pdmAppModule, sizeof module);
    CopySettings(settings_, &record.qsSettings);
    RepairSettings(settings_);
    priv.pdmAppFixBits = fixBits;
    priv.pdmAppFixValue = fixValue;
    std::memcpy(priv.pdmAppModule, module, sizeof module);
    CheckLayoutForPaper();
    if (sheet)
        sheet->ControlsFromSettings(1);
    // Set last, so that the marker names the applied set whatever the copied settings brought with
    // them.
    priv.pdmQuickSetMarker = record.qsId;
}

// The two names are compared as the person sees them, in the loaded language or the built-in text.
bool CQuickSetStore::IsReservedName(const WCHAR* name)
{
    WCHAR factory[kQuickSetEntryChars] = {};
    WCHAR untitled[kQuickSetEntryChars] = {};
    LoadText(1394, u"Factory Defaults", factory, kQuickSetEntryChars);
    LoadText(1389, u"Untitled", untitled, kQuickSetEntryChars);
    return CSiStrcmp(name, factory) == 0 || CSiStrcmp(name, untitled) == 0;
}

bool CQuickSetStore::AskToReplace()
{
    return ShowMessage(1401,
                       u"A Quick Set with that name already exists. Do\n you want to replace it with the current "
                       u"setting?",
                       MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// Stores the current settings under the name. Position 0 saves a new set; any other rewrites or
// renames the set listed there. Gives 0 when stored and 3 when refused, declined or failed.
short CQuickSetStore::Save(const WCHAR* name, int isPrivate, int bindToApp, short currentPos)
{
    // Binding needs an application to bind to, so an empty module name refuses it.
    if (!name || !settings_ || (bindToApp && appModule_[0] == 0))
        return kResultNotStored;
    if (!isPrivate && !IsAdministrator())
        return kResultNotStored;
    short found = 0;
    // Private and public sets are searched apart, so the same name may exist once in each kind.
    list_.FindByName(name, isPrivate, &found);
    // A name held by a set this application does not list would share its stored record.
    if (IsReservedName(name) || (found == 0 && list_.IsNameStored(name, isPrivate))) {
        ShowMessage(1400, u"A Quick Set with that name already exists and cannot \nbe replaced. Please use another name",
                    MB_ICONERROR);
        return kResultNotStored;
    }
    // Questions are asked before the store is locked: no other sheet waits on a person.
    const Step step = currentPos == 0 ? DecideNew(isPrivate, found) : DecideAgain(currentPos, found);
    if (step == Step::None) {
        // Nothing was written, but the list is read again so that it shows the stored sets.
        Reload();
        return kResultNotStored;
    }
    const Outcome outcome = Change([&] {
        // The answers above were given before the lock was held, so another sheet may have written
        // since. The set being changed and the set being replaced must both still be stored as
        // listed, and a name that was free must still be free.
        if ((currentPos != 0 && !list_.IsStoredAsListed(currentPos)) || (found != 0 && !list_.IsStoredAsListed(found)) ||
            (found == 0 && list_.IsNameStored(name, isPrivate)))
            return Outcome::ChangedElsewhere;
        return Store(step, name, isPrivate, bindToApp, currentPos, found) ? Outcome::Stored : Outcome::StoreFailure;
    });
    if (outcome != Outcome::Stored)
        return kResultNotStored;
    // Change has reloaded the list, so the old positions no longer hold and the set is looked up
    // again by name.
    short pos = 0;
    list_.FindByName(name, isPrivate, &pos);
    Choose(pos);
    return kResultStored;
}

void CQuickSetStore::Choose(short pos)
{
    if (CNameList* names = NameList())
        names->SetCurSel(pos);
}

// Under the store's lock, so that the numbers read are the numbers written over, and in one
// transaction, so that no one reads a change half made. The person hears of a refusal only
// once the lock is released, so that no other sheet waits on them, and after the list was
// reloaded to show what the store holds.
CQuickSetStore::Outcome CQuickSetStore::Change(const std::function<Outcome()>& change)
{
    // This start value is what the person is told of when the lock cannot be had and the change
    // never runs.
    Outcome outcome = Outcome::StoreFailure;
    {
        const qx::settings::StoreLock lock(qx::settings::quicksets::kSetName);
        if (lock.Held()) {
            // Only Stored lets the transaction commit; a change that finds the store altered or
            // fails part way keeps nothing.
            const bool committed = qx::settings::WriteTogether([&] {
                outcome = change();
                return outcome == Outcome::Stored;
            });
            // The change was made but could not be kept.
            if (!committed && outcome == Outcome::Stored)
                outcome = Outcome::StoreFailure;
        }
    }
    Reload();
    if (outcome == Outcome::ChangedElsewhere)
        ShowChangedElsewhere();
    else if (outcome == Outcome::StoreFailure)
        ShowStoreFailure();
    return outcome;
}

// The limit matters only for an added set: replacing one leaves the number unchanged, so it is
// allowed even when the list is full. Each kind is counted by itself.
CQuickSetStore::Step CQuickSetStore::DecideNew(int isPrivate, short found)
{
    if (found != 0)
        return AskToReplace() ? Step::ReplaceFound : Step::None;
    const short count = isPrivate ? list_.GetPrivateCount() : list_.GetPublicCount();
    if (count < kQuickSetsPerKind)
        return Step::Add;
    if (isPrivate)
        ShowMessage(1383,
                    u"You are only allowed to create 10 private Quick Sets.To create a new \nprivate Quick Set, "
                    u"you must delete an existing one.",
                    MB_ICONERROR);
    else
        ShowMessage(1382,
                    u"You are only allowed to create 10 public Quick Sets. To create a new \npublic Quick Set, "
                    u"you must delete an existing one.",
                    MB_ICONERROR);
    return Step::None;
}

// Take the set at position 2. A free name rewrites it without a question. Its own name gives found
// 2, which asks and then rewrites it. The name of the set at 4 asks and then puts one new set in
// place of both.
CQuickSetStore::Step CQuickSetStore::DecideAgain(short currentPos, short found)
{
    if (found == 0)
        return Step::ReplaceCurrent;
    if (!AskToReplace())
        return Step::None;
    return found == currentPos ? Step::ReplaceCurrent : Step::ReplaceBoth;
}

// Carries out the decided step on the stored sets. It runs inside Change, so it shows no messages;
// false makes the whole transaction fail.
bool CQuickSetStore::Store(Step step, const WCHAR* name, int isPrivate, int bindToApp, short currentPos, short found)
{
    switch (step) {
    case Step::Add:
        return list_.AddSet(name, isPrivate, bindToApp, appModule_, settings_) != 0;
    case Step::ReplaceFound:
        return list_.ReplaceSet(found, name, isPrivate, bindToApp, appModule_, settings_) != 0;
    case Step::ReplaceCurrent:
        return list_.ReplaceSet(currentPos, name, isPrivate, bindToApp, appModule_, settings_) != 0;
    case Step::ReplaceBoth:
        return list_.ReplaceTwoByNew(found, currentPos, name, isPrivate, bindToApp, appModule_, settings_) != 0;
    case Step::None:
        break;
    }
    return false;
}

// Gives 1 when the set was deleted. Factory Defaults cannot be deleted, and a public set only by
// an administrator.
int CQuickSetStore::Delete(short pos)
{
    if (pos == 0 || (list_.IsPublic(pos) && !IsAdministrator()))
        return 0;
    const Outcome outcome = Change([&] {
        // Deletion goes by position, so a list gone stale would otherwise remove whichever set has
        // moved there.
        if (!list_.IsStoredAsListed(pos))
            return Outcome::ChangedElsewhere;
        return list_.DeleteSet(pos) ? Outcome::Stored : Outcome::StoreFailure;
    });
    return outcome == Outcome::Stored ? 1 : 0;
}

void CQuickSetStore::ShowChangedElsewhere()
{
    ShowMessage(0,
                u"The Quick Sets were changed in another window since this list was shown, so nothing was changed "
                u"here.\nThe list now shows the stored Quick Sets; please select the Quick Set again.",
                MB_ICONERROR);
}

void CQuickSetStore::ShowStoreFailure()
{
    ShowMessage(0,
                u"The stored Quick Sets could not be read or written, so nothing was changed.\nClose the settings "
                u"and try again; if this keeps happening, ask your administrator to check the settings store.",
                MB_ICONERROR);
}

// Applies the same rule as Delete without touching the store, so a yes here can still end in a
// refusal if another sheet changes the sets first.
int CQuickSetStore::CanDelete(short pos)
{
    const QUICKSETENTRY* entry = list_.EntryAt(pos);
    return pos != 0 && entry && (entry->isPrivate || IsAdministrator()) ? 1 : 0;
}

// Marks the settings with the set chosen in the control but does not apply that set's settings,
// which is left to Apply.
void CQuickSetStore::SelectInControl(CListControl* combo)
{
    if (!combo)
        return;
    combo->SetList(NameList());
    // Zeroed first, so that the marker becomes 0, untitled, if no record is read.
    QUICKSETREC record{};
    list_.ReadSet(static_cast<short>(combo->GetValue()), &record, 0);
    if (settings_)
        settings_->priv.pdmQuickSetMarker = record.qsId;
}

void CQuickSetStore::GetOptionFlags(int* out)
{
    // The zero written first is the answer when there is no sheet to ask.
    if (!out)
        return;
    *out = 0;
    if (sheet_)
        sheet_->GetOptionFlags(out);
}

void CQuickSetStore::StoreOptionFlags(int flags)
{
    if (sheet_)
        sheet_->StoreOptionFlags(flags);
}

HANDLE CQuickSetStore::GetPrinterHandle() { return sheet_ ? sheet_->GetPrinterHandle() : nullptr; }

// No size is passed, so the buffer must hold whatever name the sheet writes. Without a sheet the
// name is empty.
void CQuickSetStore::GetPrinterName(WCHAR* out)
{
    if (!out)
        return;
    out[0] = 0;
    if (sheet_)
        sheet_->GetPrinterName(out);
}

int CQuickSetStore::IsAdministrator() { return IsUserAdministrator(); }
