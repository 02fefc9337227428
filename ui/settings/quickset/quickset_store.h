#pragma once
// CQuickSetStore: the settings sheet's Quick Sets. It lists them in the sheet's name list 9200,
// applies the one picked to the sheet's settings, and saves, renames and deletes them;
// Factory Defaults, always first, applies the values a fresh printer starts with.
#include <functional>

#include "ui/settings/quickset/quickset_list.h"

class CCapabilityAccess;
class CDialogBase;
class CMonitorClient;
class COptionLists;
class CListControl;

class CQuickSetStore {
public:
    CQuickSetStore() = default;
    virtual ~CQuickSetStore();
    CQuickSetStore(const CQuickSetStore&) = delete;
    CQuickSetStore& operator=(const CQuickSetStore&) = delete;

    virtual void Init(CDialogBase* sheet, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                      CMonitorClient* monitor, COptionLists* optionLists);
    virtual void Reload();
    virtual void SyncToSettings();
    // 0 when the set was stored (the list is then reloaded), 3 when nothing was.
    virtual short Save(const WCHAR* name, int isPrivate, int bindToApp, short currentPos);
    virtual int Delete(short pos);
    virtual int CanDelete(short pos);
    virtual void Apply(short pos);
    // Into the sheet's settings when target is null.
    virtual void SetFactoryDefaults(SHEETSETTINGS* target);
    virtual void CheckLayoutForPaper();
    virtual const WCHAR* GetAppModule() { return appModule_; }
    virtual void CopySettings(SHEETSETTINGS* to, const SHEETSETTINGS* from);
    virtual int IsLoaded() { return loaded_; }
    virtual void SelectInControl(CListControl* combo);
    virtual int IsPublic(short pos) { return list_.IsPublic(pos); }
    virtual int GetLastId() { return lastId_; }
    virtual void SetLastId(int id) { lastId_ = id; }
    virtual short GetPrivateCount() { return list_.GetPrivateCount(); }
    virtual short GetPublicCount() { return list_.GetPublicCount(); }
    virtual CMonitorClient* GetMonitorClient() { return monitor_; }
    virtual void ShowObsoleteMessage();
    virtual void GetOptionFlags(int* out);
    virtual void StoreOptionFlags(int flags);
    virtual HANDLE GetPrinterHandle();
    virtual void GetPrinterName(WCHAR* out);
    virtual int IsAdministrator();

    CQuickSetList& List() { return list_; }
    // Puts the settings fields that lie outside their ranges back to their defaults, as a
    // job record's are, and terminates the texts.
    static void RepairSettings(SHEETSETTINGS* settings);
    // The text of `stringId`, or `fallback` without a monitor client or text.
    void LoadText(WORD stringId, const WCHAR* fallback, WCHAR* out, int chars);
    // A message box over the sheet with caption 1393; the box's answer.
    int ShowMessage(WORD stringId, const WCHAR* fallback, UINT type);

private:
    // What a save stores, once the person has answered: nothing, a new set, the found or the
    // current set replaced, or both replaced by one new set.
    enum class Step { None, Add, ReplaceFound, ReplaceCurrent, ReplaceBoth };
    Step DecideNew(int isPrivate, short found);
    Step DecideAgain(short currentPos, short found);
    bool Store(Step step, const WCHAR* name, int isPrivate, int bindToApp, short currentPos, short found);
    enum class Outcome { Stored, ChangedElsewhere, StoreFailure };
    // Runs `change` under the store's lock and in one transaction, then reloads the list and
    // tells the person of a refusal.
    Outcome Change(const std::function<Outcome()>& change);
    // Another sheet changed the store under this list: nothing was done.
    void ShowChangedElsewhere();
    // The store could not be locked, read or written: nothing was done.
    void ShowStoreFailure();
    // Makes the entry at pos the chosen one of the name list the combos show.
    void Choose(short pos);
    bool IsReservedName(const WCHAR* name);
    bool AskToReplace();
    CNameList* NameList();

    CDialogBase* sheet_ = nullptr;
    SHEETSETTINGS* settings_ = nullptr;
    COptionLists* optionLists_ = nullptr;
    CCapabilityAccess* capabilities_ = nullptr;
    CMonitorClient* monitor_ = nullptr;
    CQuickSetList list_;
    WCHAR appModule_[kQuickSetModuleChars] = {};
    int loaded_ = 0;
    int lastId_ = 2;
};
