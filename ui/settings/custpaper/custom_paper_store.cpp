#include "ui/settings/custpaper/custom_paper_store.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "inc/jvx_error.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/settings/custpaper/custom_paper_controls.h"
#include "ui/settings/custpaper/custom_paper_values.h"
#include "ui/settings/storage/store_lock.h"
#include "ui/settings/storage/value_store.h"
#include "platform/win/message_box.h"
#include "ui/sheet/lists/option_lists.h"

namespace {

constexpr DWORD kFeatureUserPapers = 0x8000000;
constexpr short kNameListKey = 11102;
constexpr WORD kNoFreeCodeText = 4033;
constexpr WORD kNoUserPapersText = 4037;
// Counts beyond this are not believed: the store was not written by this dialog.
constexpr DWORD kMostStoredPapers = 256;

CUSTPAPERENTRY EntryOf(std::u16string_view name, const CUSTPAPERREC& record, bool printerWide)
{
    CUSTPAPERENTRY entry{};
    const size_t length = std::min(name.size(), std::size(entry.name) - 1);
    std::copy_n(name.begin(), length, entry.name);
    entry.printerWide = printerWide ? 1 : 0;
    entry.width = record.wWidth;
    entry.height = record.wHeight;
    entry.unit = record.wUnit;
    return entry;
}

bool SameName(const WCHAR* a, std::u16string_view b) { return lstrcmpiW(a, std::u16string(b).c_str()) == 0; }

} // namespace

CCustomPaperStore::~CCustomPaperStore() = default;

void CCustomPaperStore::Bind(CDialogBase* sheet, COptionLists* lists, CCustomPaperListBox* list,
                             CCustomPaperSaveButton* button)
{
    sheet_ = sheet;
    lists_ = lists;
    listControl_ = list;
    button_ = button;
    if (listControl_)
        listControl_->SetStore(this);
    if (button_)
        button_->SetStore(this);
    userCount_ = 0;
    printerWideCount_ = 0;
    Clear();
    Load();
    FillList();
    SelectLast();
    bound_ = 1;
}

std::u16string CCustomPaperStore::PrinterName() const
{
    WCHAR printer[256] = {};
    if (sheet_)
        sheet_->GetPrinterName(printer);
    return printer;
}

std::unique_ptr<CustomPaperValues> CCustomPaperStore::OpenValues(bool printerWide, bool forWriting)
{
    const std::u16string printer = PrinterName();
    if (!printerWide)
        return std::make_unique<UserPaperValues>(printer.c_str());
    return std::make_unique<PrinterPaperValues>(printer.c_str(), forWriting);
}

// Under the store's lock, so that the count read is the count written over, and in one
// transaction, so that no one reads a change half made. A refusal is told once the lock is
// released: no other process waits while a person reads it.
bool CCustomPaperStore::Change(const std::function<bool()>& change)
{
    refusal_ = Refusal::None;
    const qx::settings::StoreLock lock(custpaper::kSetName);
    if (!lock.Held()) {
        Refuse(Refusal::StoreFailure);
        return false;
    }
    return qx::settings::WriteTogether(change);
}

bool CCustomPaperStore::Finish(bool changed)
{
    Reload(changed);
    TellRefusal();
    return changed;
}

bool CCustomPaperStore::Add(std::unique_ptr<CUSTPAPERENTRY> entry)
{
    if (!entry)
        return false;
    record_ = {entry->width, entry->height, entry->unit, custpaper::kPrinterWideCode};
    DWORD at = 0;
    if (!Change([&] { return entry->printerWide ? AddPrinterWidePaper(*entry, &at) : AddUserPaper(*entry, &at); }))
        return Finish(false);
    if (entry->printerWide) {
        printerWidePapers_.push_back(*entry);
        printerWideIndexes_.push_back(at);
        ++printerWideCount_;
    } else {
        userPapers_.push_back(*entry);
        userIndexes_.push_back(at);
        ++userCount_;
    }
    FillList();
    return true;
}

// The count to add after: a missing count is 0; one that cannot be read is refused, and so is
// a name another dialog stored meanwhile, whose record the new one would replace.
bool CCustomPaperStore::CountToAddAfter(CustomPaperValues& values, const CUSTPAPERENTRY& entry, DWORD* count)
{
    *count = 0;
    const DWORD status = values.ReadCount(count);
    if ((status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) || *count >= kMostStoredPapers) {
        Refuse(Refusal::StoreFailure);
        return false;
    }
    if (StoredIndexOf(values, entry.name, *count, -1)) {
        Refuse(Refusal::ChangedElsewhere);
        return false;
    }
    return true;
}

bool CCustomPaperStore::AddUserPaper(const CUSTPAPERENTRY& entry, DWORD* at)
{
    UserPaperValues values(PrinterName().c_str());
    DWORD count = 0;
    if (!CountToAddAfter(values, entry, &count))
        return false;
    WORD code = 0;
    if (!HasUIFeature(sheet_, kFeatureUserPapers)) {
        Refuse(Refusal::NoUserPapers);
        return false;
    }
    if (!FreeUserCode(values, count, -1, &code)) {
        Refuse(Refusal::NoFreeCode);
        return false;
    }
    record_.wCustomCode = code;
    *at = count;
    return values.SetRecord(entry.name, record_) && values.SetName(count, entry.name) && values.SetCount(count + 1) &&
           values.SetChanged(1);
}

// A missing count is created with 0; a count that is there is never written over before it is read.
bool CCustomPaperStore::AddPrinterWidePaper(const CUSTPAPERENTRY& entry, DWORD* at)
{
    const std::unique_ptr<CustomPaperValues> values = OpenValues(true, true);
    DWORD unused = 0;
    if (values->ReadCount(&unused) == ERROR_FILE_NOT_FOUND && !values->SetCount(0))
        return false;
    DWORD count = 0;
    if (!CountToAddAfter(*values, entry, &count))
        return false;
    *at = count;
    return values->SetRecord(entry.name, record_) && values->SetName(count, entry.name) && values->SetCount(count + 1);
}

// The lowest code from 48 to 62 that no stored name up to the count holds, gaps included.
bool CCustomPaperStore::FreeUserCode(UserPaperValues& values, DWORD count, int skippedIndex, WORD* code)
{
    std::bitset<custpaper::kMaxUserPapers> used;
    for (DWORD index = 0; index < std::min(count, kMostStoredPapers); ++index) {
        if (static_cast<int>(index) == skippedIndex)
            continue;
        const std::u16string name = values.Name(index);
        const std::optional<CUSTPAPERREC> record = name.empty() ? std::nullopt : values.Record(name);
        if (record && custpaper::IsUserCode(record->wCustomCode))
            used.set(record->wCustomCode - custpaper::kFirstUserCode);
    }
    for (size_t bit = 0; bit < used.size(); ++bit) {
        if (!used.test(bit)) {
            *code = static_cast<WORD>(custpaper::kFirstUserCode + bit);
            return true;
        }
    }
    return false;
}

// The first stored index below `count`, other than `skipped`, whose name is `name`.
std::optional<DWORD> CCustomPaperStore::StoredIndexOf(const CustomPaperValues& values, std::u16string_view name,
                                                      DWORD count, int skipped)
{
    for (DWORD index = 0; index < std::min(count, kMostStoredPapers); ++index)
        if (static_cast<int>(index) != skipped && SameName(values.Name(index).c_str(), name))
            return index;
    return std::nullopt;
}

// Whether the paper listed at `index` is still stored where this dialog read it, within a count
// that can be read: another dialog may have changed the store since. The count comes back.
bool CCustomPaperStore::IsStoredAsListed(const CustomPaperValues& values, int index, DWORD* count)
{
    const DWORD at = StoredIndex(index);
    if (values.ReadCount(count) != ERROR_SUCCESS) {
        Refuse(Refusal::StoreFailure);
        return false;
    }
    if (at >= *count || !SameName(values.Name(at).c_str(), ListedAt(index).name)) {
        Refuse(Refusal::ChangedElsewhere);
        return false;
    }
    return true;
}

bool CCustomPaperStore::Rename(const CUSTPAPERENTRY& entry, int index)
{
    if (!IsListed(index))
        return false;
    record_ = {entry.width, entry.height, entry.unit, custpaper::kPrinterWideCode};
    return Finish(Change([&] { return RenameAt(index, entry); }));
}

bool CCustomPaperStore::RenameAt(int index, const CUSTPAPERENTRY& entry)
{
    const DWORD at = StoredIndex(index);
    DWORD count = 0;
    if (IsPrinterWideIndex(index)) {
        const std::unique_ptr<CustomPaperValues> values = OpenValues(true, true);
        return IsStoredAsListed(*values, index, &count) && IsNameFree(*values, entry, count, at) &&
               RenameIn(*values, at, count, entry, custpaper::kPrinterWideCode);
    }
    UserPaperValues values(PrinterName().c_str());
    if (!IsStoredAsListed(values, index, &count) || !IsNameFree(values, entry, count, at))
        return false;
    const std::optional<CUSTPAPERREC> old = values.Record(values.Name(at));
    WORD code = old ? old->wCustomCode : 0;
    if (!custpaper::IsUserCode(code) && !FreeUserCode(values, count, static_cast<int>(at), &code)) {
        Refuse(Refusal::NoFreeCode);
        return false;
    }
    return RenameIn(values, at, count, entry, code) && values.SetChanged(1);
}

// A new name another stored paper has would make both share one record.
bool CCustomPaperStore::IsNameFree(const CustomPaperValues& values, const CUSTPAPERENTRY& entry, DWORD count,
                                   DWORD at)
{
    if (!StoredIndexOf(values, entry.name, count, static_cast<int>(at)))
        return true;
    Refuse(Refusal::ChangedElsewhere);
    return false;
}

// The new record first, then the name that points at it; the old record goes last, and only
// when it is another value (value names ignore case) that no other stored name still uses.
bool CCustomPaperStore::RenameIn(CustomPaperValues& values, DWORD index, DWORD count, const CUSTPAPERENTRY& entry,
                                 WORD code)
{
    const std::u16string oldName = values.Name(index);
    record_.wCustomCode = code;
    if (!values.SetRecord(entry.name, record_) || !values.SetName(index, entry.name))
        return false;
    return oldName.empty() || SameName(entry.name, oldName) || StoredIndexOf(values, oldName, count, -1) ||
           values.DeleteRecord(oldName);
}

bool CCustomPaperStore::Delete(int index)
{
    if (!IsListed(index))
        return false;
    return Finish(Change([&] { return DeleteAt(index); }));
}

bool CCustomPaperStore::DeleteAt(int index)
{
    const DWORD at = StoredIndex(index);
    DWORD count = 0;
    if (IsPrinterWideIndex(index)) {
        const std::unique_ptr<CustomPaperValues> values = OpenValues(true, true);
        if (!IsStoredAsListed(*values, index, &count) || !DeleteIn(*values, at, count))
            return false;
    } else {
        UserPaperValues values(PrinterName().c_str());
        if (!IsStoredAsListed(values, index, &count) || !DeleteIn(values, at, count) || !values.SetChanged(1))
            return false;
    }
    KeepLastIndex(index);
    return true;
}

// Names move down over the deleted one as they are stored, readable here or not; the count
// shrinks, then the last name goes, and the record unless another stored name still uses it.
bool CCustomPaperStore::DeleteIn(CustomPaperValues& values, DWORD index, DWORD count)
{
    if (count == 0 || index >= count)
        return false;
    const std::u16string name = values.Name(index);
    const DWORD shifted = std::min(count, kMostStoredPapers);
    for (DWORD next = index + 1; next < shifted; ++next)
        if (!values.CopyName(next, next - 1))
            return false;
    if (!values.SetCount(count - 1) || !values.DeleteName(count - 1))
        return false;
    return name.empty() || StoredIndexOf(values, name, count - 1, -1) || values.DeleteRecord(name);
}

// The paper last chosen keeps its place in the lists: an index past the deleted one drops by
// one, the deleted one itself falls back to the first paper.
void CCustomPaperStore::KeepLastIndex(int deleted)
{
    UserPaperValues values(PrinterName().c_str());
    const auto last = static_cast<int>(values.LastIndex() & 0xFFFF);
    values.SetLastIndex(static_cast<DWORD>(last == deleted ? 0 : last > deleted ? last - 1 : last));
}

bool CCustomPaperStore::Reload(bool result)
{
    if (!result)
        JvxLogInternalError(-1, u"custom_paper_store.cpp", __LINE__);
    Clear();
    Load();
    FillList();
    return result;
}

void CCustomPaperStore::TellRefusal()
{
    switch (std::exchange(refusal_, Refusal::None)) {
    case Refusal::NoUserPapers:
        ShowCustomPaperError(sheet_, kNoUserPapersText);
        break;
    case Refusal::NoFreeCode:
        ShowCustomPaperError(sheet_, kNoFreeCodeText);
        break;
    case Refusal::StoreFailure:
        ShowStoreFailure();
        break;
    case Refusal::ChangedElsewhere:
        ShowChangedElsewhere();
        break;
    case Refusal::None:
        break;
    }
}

void CCustomPaperStore::ShowStoreFailure()
{
    ShowMessage(u"The custom papers could not be read or written, so nothing was changed.\nClose the dialog and "
                u"try again; if this keeps happening, ask your administrator to check the settings store.");
}

void CCustomPaperStore::ShowChangedElsewhere()
{
    ShowMessage(u"The custom papers were changed in another window since this list was shown, so nothing was "
                u"changed here.\nThe list now shows the stored papers; please choose the paper again.");
}

void CCustomPaperStore::ShowMessage(const WCHAR* text)
{
    MessageBoxW(nullptr, text, u"Custom Paper", MB_TASKMODAL | MB_ICONERROR);
}

void CCustomPaperStore::Read(int index, CUSTPAPERENTRY* entry)
{
    if (!entry)
        return;
    *entry = CUSTPAPERENTRY{};
    if (!IsListed(index))
        return;
    const bool printerWide = IsPrinterWideIndex(index);
    const std::unique_ptr<CustomPaperValues> values = OpenValues(printerWide, false);
    const std::u16string name = values->Name(StoredIndex(index));
    record_ = (name.empty() ? std::nullopt : values->Record(name)).value_or(CUSTPAPERREC{});
    *entry = EntryOf(name, record_, printerWide);
}

void CCustomPaperStore::Clear()
{
    userPapers_.clear();
    printerWidePapers_.clear();
    userIndexes_.clear();
    printerWideIndexes_.clear();
}

void CCustomPaperStore::Load()
{
    userCount_ = 0;
    printerWideCount_ = 0;
    LoadKind(*OpenValues(false, false), false);
    LoadKind(*OpenValues(true, false), true);
}

// Papers in index order up to the count, each with its stored index. A name that cannot be read
// is passed over, and a name listed already (a delete stopped part-way leaves one name at two
// indexes) is listed once.
void CCustomPaperStore::LoadKind(CustomPaperValues& values, bool printerWide)
{
    std::vector<CUSTPAPERENTRY>& papers = printerWide ? printerWidePapers_ : userPapers_;
    std::vector<DWORD>& indexes = printerWide ? printerWideIndexes_ : userIndexes_;
    const DWORD count = std::min(values.Count().value_or(0), kMostStoredPapers);
    for (DWORD index = 0; index < count; ++index) {
        const std::u16string name = values.Name(index);
        const auto listed = [&](const CUSTPAPERENTRY& paper) { return SameName(paper.name, name); };
        if (name.empty() || std::any_of(papers.begin(), papers.end(), listed))
            continue;
        papers.push_back(EntryOf(name, values.Record(name).value_or(CUSTPAPERREC{}), printerWide));
        indexes.push_back(index);
    }
    (printerWide ? printerWideCount_ : userCount_) = static_cast<WORD>(papers.size());
}

void CCustomPaperStore::FillList()
{
    CNameList* names = lists_ ? lists_->GetNameListForKey(kNameListKey) : nullptr;
    if (!names)
        return;
    names->Clear();
    for (const auto* papers : {&userPapers_, &printerWidePapers_}) {
        for (const CUSTPAPERENTRY& paper : *papers)
            names->Add(paper.name);
    }
    if (listControl_)
        listControl_->SetList(names);
}

void CCustomPaperStore::SelectLast()
{
    UserPaperValues values(PrinterName().c_str());
    if (values.Count().value_or(0) == 0)
        return;
    const auto last = static_cast<int>(values.LastIndex() & 0xFFFF);
    if (!IsListed(last))
        return;
    CUSTPAPERENTRY entry{};
    Read(last, &entry);
    if (button_)
        button_->SetEnabled(!entry.printerWide || IsUserAdministrator() ? 1 : 0);
    if (listControl_)
        listControl_->SetValue(last);
}

bool CCustomPaperStore::Find(const CUSTPAPERENTRY& entry, int* index)
{
    const std::vector<CUSTPAPERENTRY>& papers = entry.printerWide ? printerWidePapers_ : userPapers_;
    const auto found = std::find_if(papers.begin(), papers.end(),
                                    [&](const CUSTPAPERENTRY& paper) { return SameName(paper.name, entry.name); });
    if (found == papers.end())
        return false;
    if (index)
        *index = static_cast<int>(found - papers.begin()) + (entry.printerWide ? userCount_ : 0);
    return true;
}

bool CCustomPaperStore::IsPrinterWideIndex(int index) { return index >= userCount_; }

DWORD CCustomPaperStore::StoredIndex(int index) const
{
    return index < userCount_ ? userIndexes_[static_cast<size_t>(index)]
                              : printerWideIndexes_[static_cast<size_t>(index - userCount_)];
}

const CUSTPAPERENTRY& CCustomPaperStore::ListedAt(int index) const
{
    return index < userCount_ ? userPapers_[static_cast<size_t>(index)]
                              : printerWidePapers_[static_cast<size_t>(index - userCount_)];
}
bool CCustomPaperStore::IsBound() { return bound_ != 0; }
WORD CCustomPaperStore::GetUserCount() { return userCount_; }
WORD CCustomPaperStore::GetPrinterWideCount() { return printerWideCount_; }
CCustomPaperListBox* CCustomPaperStore::GetListControl() { return listControl_; }
CCustomPaperSaveButton* CCustomPaperStore::GetActionButton() { return button_; }
