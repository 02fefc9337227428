#pragma once
// CQuickSetList: the Quick Sets this application lists, Factory Defaults first, then the
// user's private sets and the printer's public sets in stored order, with the stored number of
// each. Every change goes to the store at once, ordered so that a process stopped between two
// writes leaves each other set whole and the edited one old or new.
#include <memory>
#include <vector>

#include "ui/settings/quickset/quickset_record.h"

class CNameList;
class CQuickSetStore;

namespace qx::settings {
class ValueStore;
}

// Sets one user may create of each kind in one application.
inline constexpr int kQuickSetsPerKind = 10;
// Sets listed of one kind: 10 bound to this application and 10 saved unbound elsewhere.
inline constexpr int kListedSetsPerKind = 20;
// The characters of a typed name, with the terminator.
inline constexpr int kQuickSetTypedChars = 128;

class CQuickSetList {
public:
    CQuickSetList() = default;
    virtual ~CQuickSetList();
    CQuickSetList(const CQuickSetList&) = delete;
    CQuickSetList& operator=(const CQuickSetList&) = delete;

    virtual void Reset(CQuickSetStore* store);
    virtual void AddEntry(const WCHAR* name, const WCHAR* appModule, DWORD id, int isPrivate);
    virtual void FillNames(CNameList* names);
    // 1 when the set left both the store and the list; 0 for Factory Defaults, a position
    // without a set, a count that does not hold the set, or a failed write.
    virtual int DeleteSet(short pos);
    virtual short GetCount();
    virtual void Load();
    virtual int IsPublic(short pos);
    // Nothing is written to `out` when no set is at pos.
    virtual void ReadSet(short pos, QUICKSETREC* out, int warnObsolete);
    // 1 when the set was stored and listed.
    virtual int AddSet(const WCHAR* name, int isPrivate, int bindToApp, const WCHAR* module,
                       const SHEETSETTINGS* settings);
    // 1 when stored; 0 for a position without a set of that kind, or a failed write.
    virtual int ReplaceSet(short pos, const WCHAR* name, int isPrivate, int bindToApp, const WCHAR* module,
                           const SHEETSETTINGS* settings);
    virtual void FindByName(const WCHAR* name, int isPrivate, short* posOut);
    virtual short FindById(DWORD id);
    virtual void Clear();
    virtual int GetMaxId();
    virtual short GetPrivateCount() { return static_cast<short>(privateCount_); }
    virtual short GetPublicCount() { return static_cast<short>(publicCount_); }

    // Null when no set is at pos.
    const QUICKSETENTRY* EntryAt(short pos) const;
    // Whether the set at pos is still stored under the number and name this list read: another
    // sheet may have changed the store since.
    bool IsStoredAsListed(short pos);
    // Whether a stored set of the kind has the name (ignoring case), listed here or not.
    bool IsNameStored(const WCHAR* name, int isPrivate);
    // Stores a new set under `name` at the end of its kind, then removes the sets at `found`
    // and `current` (either may be 0): 1 when every step was stored.
    int ReplaceTwoByNew(short found, short current, const WCHAR* name, int isPrivate, int bindToApp,
                        const WCHAR* module, const SHEETSETTINGS* settings);

private:
    std::unique_ptr<qx::settings::ValueStore> OpenKind(int isPrivate);
    void LoadKind(qx::settings::ValueStore& values, int isPrivate);
    WORD* NumberSlot(short pos);
    void ShiftNumbersAfter(short pos);
    void FillRecord(DWORD id, int bindToApp, const WCHAR* module, const SHEETSETTINGS* settings);
    // An identifier no set on this machine has had; 0 when none can be given.
    DWORD NewId();
    void InsertEntry(std::unique_ptr<QUICKSETENTRY> entry, WORD number);
    // The name the factory entry shows.
    void FactoryName(WCHAR* out);

    std::vector<std::unique_ptr<QUICKSETENTRY>> entries_;
    WORD privateCount_ = 0;
    WORD publicCount_ = 0;
    // Indexed by list position 1..20 among the sets of the kind; index 0 stays unused.
    WORD privateSetNumber_[kListedSetsPerKind + 1] = {};
    WORD publicSetNumber_[kListedSetsPerKind + 1] = {};
    QUICKSETREC record_{};
    CQuickSetStore* store_ = nullptr;
};
