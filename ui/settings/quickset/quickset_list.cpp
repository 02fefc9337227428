/*
 * Holds the listed Quick Sets in memory and keeps them in step with the user's and the printer's
 * value stores. Reset comes first: it sets the owning store, adds the factory entry and has Load
 * read the private sets, then the public ones. Changes start from a list position, which
 * NumberSlot turns into the set's stored number; AddSet, ReplaceSet and DeleteSet write the store
 * before they touch the list. The member record_ is a scratch buffer shared by loading, reading
 * and saving, so its contents do not outlast the next such call.
 */
#include "ui/settings/quickset/quickset_list.h"

#include <algorithm>
#include <cstring>

#include "common/csstring.h"
#include "ui/kit/name_list.h"
#include "ui/settings/quickset/quickset_ids.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/quickset/quickset_values.h"
#include "ui/settings/packed_text.h"

using namespace qx::settings;

namespace {

// Names come back with 255 characters from the user's store and 256 bytes from printer data.
constexpr int kUserNameChars = 255;
constexpr int kPrinterNameChars = 128;

int NameCharsOf(int isPrivate) { return isPrivate ? kUserNameChars : kPrinterNameChars; }

} // namespace

CQuickSetList::~CQuickSetList() = default;

// The buffer must hold kQuickSetTypedChars characters.
void CQuickSetList::FactoryName(WCHAR* out)
{
    if (store_)
        store_->LoadText(1394, u"Factory Defaults", out, kQuickSetTypedChars);
    else
        CopyText(out, kQuickSetTypedChars, u"Factory Defaults");
}

void CQuickSetList::Reset(CQuickSetStore* store)
{
    store_ = store;
    privateCount_ = publicCount_ = 0;
    entries_.clear();
    WCHAR factory[kQuickSetTypedChars] = {};
    FactoryName(factory);
    // Added while the list is empty, so AddEntry leaves it out of both counts. It is marked
    // private, which makes IsPublic return 0 for position 0.
    AddEntry(factory, u"", kFactoryDefaultsId, 1);
    std::fill(std::begin(privateSetNumber_), std::end(privateSetNumber_), WORD{0});
    std::fill(std::begin(publicSetNumber_), std::end(publicSetNumber_), WORD{0});
    Load();
}

// Every entry after the first (Factory Defaults) counts, so positions and numbers stay paired
// even for a stored set that carries the factory entry's name.
void CQuickSetList::AddEntry(const WCHAR* name, const WCHAR* appModule, DWORD id, int isPrivate)
{
    auto entry = std::make_unique<QUICKSETENTRY>();
    std::memset(entry.get(), 0, sizeof *entry);
    entry->id = id;
    CopyText(entry->name, kQuickSetEntryChars, name);
    CopyText(entry->appModule, kQuickSetEntryChars, appModule);
    entry->boundToApp = entry->appModule[0] != 0 ? 1 : 0;
    entry->isPrivate = isPrivate ? 1 : 0;
    const bool counted = !entries_.empty();
    entries_.push_back(std::move(entry));
    if (counted)
        ++(isPrivate ? privateCount_ : publicCount_);
}

// Names go out in list order, so a line of the combo and a list position are the same number.
// LoadKind lists no set bound to another application, so the current module name fits the bound
// ones it loads.
void CQuickSetList::FillNames(CNameList* names)
{
    if (!names)
        return;
    names->Clear();
    for (const auto& entry : entries_) {
        std::u16string shown = entry->name;
        if (entry->boundToApp && store_)
            shown += u"  [" + std::u16string(store_->GetAppModule()) + u"]";
        names->Add(shown.c_str());
    }
}

// The result can be null, so callers test it before use. Without an owning store the printer name
// is empty.
std::unique_ptr<ValueStore> CQuickSetList::OpenKind(int isPrivate)
{
    WCHAR printer[256] = {};
    if (store_)
        store_->GetPrinterName(printer);
    return isPrivate ? OpenUserValues(quicksets::kSetName, printer) : OpenPrinterValues(printer);
}

void CQuickSetList::Load()
{
    // Private sets must be loaded first: AddEntry appends, and NumberSlot takes the public sets to
    // start right after the private ones.
    if (auto user = OpenKind(1))
        LoadKind(*user, 1);
    auto printer = OpenKind(0);
    DWORD count = 0;
    // The printer's sets are passed over when their count cannot be read.
    if (printer && printer->ReadNumber(quicksets::kCountName, &count) == ERROR_SUCCESS)
        LoadKind(*printer, 0);
}

// Lists the sets of one kind, at most 20, passing over a name that cannot be read, a set bound
// to another application and a name already listed (a shift of names stopped half-way leaves
// one name under two numbers).
void CQuickSetList::LoadKind(ValueStore& values, int isPrivate)
{
    const DWORD count = quicksets::StoredCount(values);
    const int chars = NameCharsOf(isPrivate);
    std::u16string name(static_cast<size_t>(chars), u'\0');
    WORD* numbers = isPrivate ? privateSetNumber_ : publicSetNumber_;
    int listed = 0;
    for (DWORD i = 1; i <= count && listed < kListedSetsPerKind; ++i) {
        if (!values.ReadText(quicksets::SetName(i).c_str(), name.data(), chars))
            continue;
        std::memset(&record_, 0, sizeof record_);
        // A set whose record cannot be read is still listed, as an unbound set with identifier 0,
        // because the cleared record has no module name.
        if (!values.ReadRecord(quicksets::PoolName(name.c_str()).c_str(), &record_, sizeof record_))
            std::memset(&record_, 0, sizeof record_);
        // The stored bytes may fill the whole field, so a terminator is forced before the name is
        // compared.
        record_.qsAppModule[kQuickSetModuleChars - 1] = 0;
        const bool ours = record_.qsAppModule[0] == 0 ||
                          (store_ && CSiStrcmp(record_.qsAppModule, store_->GetAppModule()) == 0);
        short already = 0;
        // Position 0 can stand for "not listed" because FindByName starts its search at 1.
        FindByName(name.c_str(), isPrivate, &already);
        if (!ours || already != 0)
            continue;
        AddEntry(name.c_str(), record_.qsAppModule, record_.qsId, isPrivate);
        // Sets passed over leave gaps in the stored numbers, not in the index: if number 2 of four
        // belongs to another application, the slots hold 1, 3 and 4.
        numbers[++listed] = static_cast<WORD>(i);
    }
}

int CQuickSetList::IsPublic(short pos)
{
    const QUICKSETENTRY* entry = EntryAt(pos);
    return entry && !entry->isPrivate ? 1 : 0;
}

const QUICKSETENTRY* CQuickSetList::EntryAt(short pos) const
{
    return pos >= 0 && static_cast<size_t>(pos) < entries_.size() ? entries_[static_cast<size_t>(pos)].get()
                                                                   : nullptr;
}

// Turns a list position into the slot of the set's stored number. With three private sets,
// position 5 is public set 5 - 3 = 2. Null for Factory Defaults, for a position outside the list
// and for a set past the twentieth of its kind.
WORD* CQuickSetList::NumberSlot(short pos)
{
    const QUICKSETENTRY* entry = EntryAt(pos);
    if (!entry || pos == 0)
        return nullptr;
    const int index = entry->isPrivate ? pos : pos - privateCount_;
    if (index < 1 || index > kListedSetsPerKind)
        return nullptr;
    return entry->isPrivate ? &privateSetNumber_[index] : &publicSetNumber_[index];
}

void CQuickSetList::ReadSet(short pos, QUICKSETREC* out, int warnObsolete)
{
    const QUICKSETENTRY* entry = EntryAt(pos);
    if (!entry || !out)
        return;
    std::memset(&record_, 0, sizeof record_);
    auto values = OpenKind(entry->isPrivate);
    if (!values || !values->ReadRecord(quicksets::PoolName(entry->name).c_str(), &record_, sizeof record_))
        std::memset(&record_, 0, sizeof record_);
    // For a record of another version the settings are reset to factory values, while its
    // identifier and module name stay as read.
    if (record_.qsVersion != kQuickSetVersion) {
        if (warnObsolete && store_)
            store_->ShowObsoleteMessage();
        if (store_)
            store_->SetFactoryDefaults(&record_.qsSettings);
    }
    std::memcpy(out, &record_, sizeof record_);
}

// The record is cleared before anything is copied, so neither `settings` nor `module` may point
// into record_.
void CQuickSetList::FillRecord(DWORD id, int bindToApp, const WCHAR* module, const SHEETSETTINGS* settings)
{
    std::memset(&record_, 0, sizeof record_);
    record_.qsId = id;
    if (bindToApp && module)
        CopyText(record_.qsAppModule, kQuickSetModuleChars, module);
    std::memcpy(&record_.qsSettings, settings, sizeof record_.qsSettings);
    record_.qsVersion = kQuickSetVersion;
    int flags = 0;
    if (store_)
        store_->GetOptionFlags(&flags);
    record_.qsOptionFlags = static_cast<DWORD>(flags);
}

void CQuickSetList::InsertEntry(std::unique_ptr<QUICKSETENTRY> entry, WORD number)
{
    const bool isPrivate = entry->isPrivate != 0;
    size_t at = entries_.size();
    // A private set goes in just before the first public one: with two private sets it lands at
    // position 3. The public sets move up one position as privateCount_ grows by one, so their
    // slots still match.
    if (isPrivate)
        at = 1 + privateCount_;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    ++(isPrivate ? privateCount_ : publicCount_);
    if (WORD* slot = NumberSlot(static_cast<short>(at)))
        *slot = number;
}

// Takes the identifier, then stores the set, then lists it. If storing fails the identifier is
// used up and not given again, and the list stays as it was.
int CQuickSetList::AddSet(const WCHAR* name, int isPrivate, int bindToApp, const WCHAR* module,
                          const SHEETSETTINGS* settings)
{
    if (!name || !settings || !store_)
        return 0;
    const DWORD id = NewId();
    if (id == 0)
        return 0;
    store_->SetLastId(static_cast<int>(id));
    FillRecord(id, bindToApp, module, settings);
    auto values = OpenKind(isPrivate);
    const DWORD number = values ? quicksets::AppendSet(*values, name, record_) : 0;
    if (number == 0)
        return 0;
    auto entry = std::make_unique<QUICKSETENTRY>();
    std::memset(entry.get(), 0, sizeof *entry);
    entry->id = id;
    CopyText(entry->name, kQuickSetEntryChars, name);
    // Taken from the record rather than from `module`, so it is empty when the set is not bound.
    CopyText(entry->appModule, kQuickSetEntryChars, record_.qsAppModule);
    entry->boundToApp = bindToApp ? 1 : 0;
    entry->isPrivate = isPrivate ? 1 : 0;
    InsertEntry(std::move(entry), static_cast<WORD>(number));
    return 1;
}

// The new record goes in first; the old one goes only when the name changed beyond its case
// (value names ignore case) and no other stored set still carries it.
int CQuickSetList::ReplaceSet(short pos, const WCHAR* name, int isPrivate, int bindToApp, const WCHAR* module,
                              const SHEETSETTINGS* settings)
{
    QUICKSETENTRY* entry = pos > 0 ? const_cast<QUICKSETENTRY*>(EntryAt(pos)) : nullptr;
    WORD* slot = NumberSlot(pos);
    // A set cannot change its kind here, since private and public sets live in different stores.
    if (!entry || !slot || *slot == 0 || !name || !settings || (entry->isPrivate != 0) != (isPrivate != 0))
        return 0;
    auto values = OpenKind(isPrivate);
    if (!values)
        return 0;
    const std::u16string oldName = entry->name;
    std::memset(&record_, 0, sizeof record_);
    // The old record is read first so that the set keeps its identifier. When it cannot be read,
    // the identifier and module name come from the list entry instead.
    if (!values->ReadRecord(quicksets::PoolName(oldName.c_str()).c_str(), &record_, sizeof record_)) {
        std::memset(&record_, 0, sizeof record_);
        record_.qsId = entry->id;
        CopyText(record_.qsAppModule, kQuickSetModuleChars, entry->appModule);
    }
    std::memcpy(&record_.qsSettings, settings, sizeof record_.qsSettings);
    if (bindToApp && module)
        CopyText(record_.qsAppModule, kQuickSetModuleChars, module);
    record_.qsAppModule[kQuickSetModuleChars - 1] = 0;
    record_.qsVersion = kQuickSetVersion;
    int flags = 0;
    store_->GetOptionFlags(&flags);
    record_.qsOptionFlags = static_cast<DWORD>(flags);
    // The record is written before the name. A stop between the two leaves the number naming the
    // old set, whose record is still there under a different name.
    if (!values->WriteRecord(quicksets::PoolName(name).c_str(), &record_, sizeof record_) ||
        !values->WriteText(quicksets::SetName(*slot).c_str(), name))
        return 0;
    CopyText(entry->name, kQuickSetEntryChars, name);
    if (isPrivate)
        entry->boundToApp = bindToApp ? 1 : 0;
    if (CSiStrcmpi(oldName.c_str(), name) == 0 ||
        quicksets::HasName(quicksets::StoredNames(*values, NameCharsOf(isPrivate)), oldName.c_str()))
        return 1;
    return values->Delete(quicksets::PoolName(oldName.c_str()).c_str()) ? 1 : 0;
}

// The later sets of the kind move down one number, as the store's names do.
void CQuickSetList::ShiftNumbersAfter(short pos)
{
    const QUICKSETENTRY* entry = EntryAt(pos);
    WORD* numbers = entry->isPrivate ? privateSetNumber_ : publicSetNumber_;
    const int from = entry->isPrivate ? pos : pos - privateCount_;
    // Deleting the first of sets numbered 1, 3 and 4 leaves 2 and 3: the slots move down one place
    // and the numbers drop by one.
    for (int t = from; t < kListedSetsPerKind; ++t)
        numbers[t] = numbers[t + 1] != 0 ? static_cast<WORD>(numbers[t + 1] - 1) : WORD{0};
    numbers[kListedSetsPerKind] = 0;
}

int CQuickSetList::DeleteSet(short pos)
{
    const WORD* slot = NumberSlot(pos);
    if (!slot || *slot == 0)
        return 0;
    const QUICKSETENTRY* entry = EntryAt(pos);
    const int isPrivate = static_cast<int>(entry->isPrivate);
    auto values = OpenKind(isPrivate);
    if (!values || !quicksets::RemoveSet(*values, *slot, NameCharsOf(isPrivate)))
        return 0;
    // Must run before the entry is erased, because it reads the set's kind and index from that
    // position.
    ShiftNumbersAfter(pos);
    --(isPrivate ? privateCount_ : publicCount_);
    entries_.erase(entries_.begin() + pos);
    return 1;
}

// The new set is stored before the old ones go, so a stop leaves too many sets rather than too
// few. The two positions must differ unless they are 0, or one number would be removed twice. The
// removed sets stay in entries_ with their old numbers, so the list has to be Reset before
// positions are used again.
int CQuickSetList::ReplaceTwoByNew(short found, short current, const WCHAR* name, int isPrivate, int bindToApp,
                                   const WCHAR* module, const SHEETSETTINGS* settings)
{
    struct Doomed {
        int isPrivate;
        DWORD number;
    };
    std::vector<Doomed> doomed;
    // Numbers are collected before AddSet, since a new private entry shifts the public positions.
    // Position 0 has no slot and is passed over.
    for (short pos : {found, current})
        if (const WORD* slot = NumberSlot(pos); slot && *slot != 0)
            doomed.push_back({static_cast<int>(EntryAt(pos)->isPrivate), *slot});
    // Higher numbers first, so that the lower one still names its set.
    std::sort(doomed.begin(), doomed.end(), [](const Doomed& a, const Doomed& b) { return a.number > b.number; });
    // The new set is appended at the end of its kind, so the numbers collected above still hold.
    if (!AddSet(name, isPrivate, bindToApp, module, settings))
        return 0;
    for (const Doomed& set : doomed) {
        auto values = OpenKind(set.isPrivate);
        if (!values || !quicksets::RemoveSet(*values, set.number, NameCharsOf(set.isPrivate)))
            return 0;
    }
    return 1;
}

DWORD CQuickSetList::NewId()
{
    // The 0 keeps a negative last identifier from turning into a huge unsigned number.
    DWORD highest = static_cast<DWORD>(std::max({store_->GetLastId(), GetMaxId(), 0}));
    for (int isPrivate : {1, 0})
        if (auto values = OpenKind(isPrivate))
            highest = std::max(highest, quicksets::HighestStoredId(*values, NameCharsOf(isPrivate)));
    return quicksets::AllocateId(highest);
}

bool CQuickSetList::IsStoredAsListed(short pos)
{
    const QUICKSETENTRY* entry = EntryAt(pos);
    const WORD* slot = NumberSlot(pos);
    if (!entry || !slot || *slot == 0)
        return false;
    auto values = OpenKind(static_cast<int>(entry->isPrivate));
    return values && quicksets::IsStoredAs(*values, *slot, entry->name, NameCharsOf(static_cast<int>(entry->isPrivate)));
}

bool CQuickSetList::IsNameStored(const WCHAR* name, int isPrivate)
{
    auto values = OpenKind(isPrivate);
    return values && quicksets::HasName(quicksets::StoredNames(*values, NameCharsOf(isPrivate)), name);
}

// Gives 0 when there is no match or no name. The factory entry is not searched, so its name gives
// 0 too.
void CQuickSetList::FindByName(const WCHAR* name, int isPrivate, short* posOut)
{
    if (!posOut)
        return;
    *posOut = 0;
    if (!name)
        return;
    for (size_t pos = 1; pos < entries_.size(); ++pos) {
        const QUICKSETENTRY& entry = *entries_[pos];
        if ((entry.isPrivate != 0) == (isPrivate != 0) && CSiStrcmpi(entry.name, name) == 0) {
            *posOut = static_cast<short>(pos);
            return;
        }
    }
}

// An unknown identifier gives 0, the same answer as for Factory Defaults.
short CQuickSetList::FindById(DWORD id)
{
    for (size_t pos = 0; pos < entries_.size(); ++pos)
        if (entries_[pos]->id == id)
            return static_cast<short>(pos);
    return 0;
}

short CQuickSetList::GetCount() { return static_cast<short>(entries_.size()); }

// Removes the factory entry too but leaves the counts and stored numbers, so Reset must run before
// the list is filled again.
void CQuickSetList::Clear() { entries_.clear(); }

int CQuickSetList::GetMaxId()
{
    DWORD maxId = 2;
    for (const auto& entry : entries_)
        maxId = std::max(maxId, entry->id);
    // A larger identifier would turn negative as an int and lose the comparison in NewId.
    return static_cast<int>(std::min<DWORD>(maxId, 0x7FFFFFFF));
}
