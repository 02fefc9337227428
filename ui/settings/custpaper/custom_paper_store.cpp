#include "ui/settings/custpaper/custom_paper_store.h"

#include <algorithm>
#include <bitset>

#include "inc/jvx_error.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/settings/custpaper/custom_paper_controls.h"
#include "ui/settings/custpaper/custom_paper_values.h"
#include "ui/sheet/lists/option_lists.h"

namespace {

constexpr DWORD kFeatureUserPapers = 0x8000000;
constexpr short kNameListKey = 11102;
constexpr WORD kNoFreeCodeText = 4033;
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

std::unique_ptr<CustomPaperValues> CCustomPaperStore::OpenValues(bool printerWide, bool forWriting)
{
    if (!printerWide)
        return std::make_unique<UserPaperValues>();
    WCHAR printer[256] = {};
    if (sheet_)
        sheet_->GetPrinterName(printer);
    return std::make_unique<PrinterPaperValues>(printer, forWriting);
}

bool CCustomPaperStore::Add(std::unique_ptr<CUSTPAPERENTRY> entry)
{
    if (!entry)
        return false;
    record_ = {entry->width, entry->height, entry->unit, custpaper::kPrinterWideCode};
    const bool stored = entry->printerWide ? AddPrinterWidePaper(*entry) : AddUserPaper(*entry);
    if (!stored)
        return Reload(false);
    if (entry->printerWide) {
        printerWidePapers_.push_back(*entry);
        ++printerWideCount_;
    } else {
        userPapers_.push_back(*entry);
        ++userCount_;
    }
    FillList();
    return true;
}

bool CCustomPaperStore::AddUserPaper(const CUSTPAPERENTRY& entry)
{
    UserPaperValues values;
    WORD code = 0;
    if (!HasUIFeature(sheet_, kFeatureUserPapers) || !FreeUserCode(values, -1, &code)) {
        ShowNoFreeCode();
        return false;
    }
    record_.wCustomCode = code;
    const DWORD count = values.Count().value_or(0);
    if (count >= kMostStoredPapers)
        return false;
    return values.SetRecord(entry.name, record_) && values.SetName(count, entry.name) && values.SetCount(count + 1) &&
           values.SetChanged(1);
}

bool CCustomPaperStore::AddPrinterWidePaper(const CUSTPAPERENTRY& entry)
{
    const std::unique_ptr<CustomPaperValues> values = OpenValues(true, true);
    std::optional<DWORD> count = values->Count();
    if (!count && values->SetCount(0))
        count = values->Count();
    if (!count || *count >= kMostStoredPapers)
        return false;
    return values->SetRecord(entry.name, record_) && values->SetName(*count, entry.name) &&
           values->SetCount(*count + 1);
}

// The lowest code from 48 to 62 that no stored name up to the count holds, gaps included.
bool CCustomPaperStore::FreeUserCode(UserPaperValues& values, int skippedIndex, WORD* code)
{
    std::bitset<custpaper::kMaxUserPapers> used;
    const DWORD count = std::min(values.Count().value_or(0), kMostStoredPapers);
    for (DWORD index = 0; index < count; ++index) {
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

bool CCustomPaperStore::Rename(const CUSTPAPERENTRY& entry, int index)
{
    if (!IsListed(index))
        return false;
    record_ = {entry.width, entry.height, entry.unit, custpaper::kPrinterWideCode};
    if (IsPrinterWideIndex(index)) {
        const std::unique_ptr<CustomPaperValues> values = OpenValues(true, true);
        return Reload(RenameIn(*values, static_cast<DWORD>(index - userCount_), entry, custpaper::kPrinterWideCode));
    }
    UserPaperValues values;
    const std::u16string oldName = values.Name(static_cast<DWORD>(index));
    const std::optional<CUSTPAPERREC> old = oldName.empty() ? std::nullopt : values.Record(oldName);
    WORD code = old ? old->wCustomCode : 0;
    if (!custpaper::IsUserCode(code) && !FreeUserCode(values, index, &code)) {
        ShowNoFreeCode();
        return Reload(false);
    }
    return Reload(RenameIn(values, static_cast<DWORD>(index), entry, code) && values.SetChanged(1));
}

// The new record first, then the name that points at it; the old record goes last, and only
// when it is another value (value names ignore case).
bool CCustomPaperStore::RenameIn(CustomPaperValues& values, DWORD index, const CUSTPAPERENTRY& entry, WORD code)
{
    const std::u16string oldName = values.Name(index);
    record_.wCustomCode = code;
    if (!values.SetRecord(entry.name, record_) || !values.SetName(index, entry.name))
        return false;
    return oldName.empty() || SameName(entry.name, oldName) || values.DeleteRecord(oldName);
}

bool CCustomPaperStore::Delete(int index)
{
    if (!IsListed(index))
        return false;
    bool deleted = false;
    if (IsPrinterWideIndex(index)) {
        const std::unique_ptr<CustomPaperValues> values = OpenValues(true, true);
        deleted = DeleteIn(*values, static_cast<DWORD>(index - userCount_));
    } else {
        UserPaperValues values;
        deleted = DeleteIn(values, static_cast<DWORD>(index)) && values.SetChanged(1);
    }
    if (deleted)
        KeepLastIndex(index);
    return Reload(deleted);
}

// Names move down over the deleted one, the count shrinks, then the last name and the
// record go. Works from the stored count; an empty store or an index past it is left alone.
bool CCustomPaperStore::DeleteIn(CustomPaperValues& values, DWORD index)
{
    const std::optional<DWORD> count = values.Count();
    if (!count || *count == 0 || index >= *count)
        return false;
    const std::u16string name = values.Name(index);
    const DWORD shifted = std::min(*count, kMostStoredPapers);
    for (DWORD next = index + 1; next < shifted; ++next) {
        const std::u16string moved = values.Name(next);
        if (!(moved.empty() ? values.DeleteName(next - 1) : values.SetName(next - 1, moved)))
            return false;
    }
    if (!values.SetCount(*count - 1) || !values.DeleteName(*count - 1))
        return false;
    return name.empty() || values.DeleteRecord(name);
}

// The paper last chosen keeps its place in the lists: an index past the deleted one drops by
// one, the deleted one itself falls back to the first paper.
void CCustomPaperStore::KeepLastIndex(int deleted)
{
    UserPaperValues values;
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

void CCustomPaperStore::ShowNoFreeCode() { ShowCustomPaperError(sheet_, kNoFreeCodeText); }

void CCustomPaperStore::Read(int index, CUSTPAPERENTRY* entry)
{
    if (!entry)
        return;
    *entry = CUSTPAPERENTRY{};
    if (!IsListed(index))
        return;
    const bool printerWide = IsPrinterWideIndex(index);
    const std::unique_ptr<CustomPaperValues> values = OpenValues(printerWide, false);
    const std::u16string name = values->Name(static_cast<DWORD>(printerWide ? index - userCount_ : index));
    record_ = (name.empty() ? std::nullopt : values->Record(name)).value_or(CUSTPAPERREC{});
    *entry = EntryOf(name, record_, printerWide);
}

void CCustomPaperStore::Clear()
{
    userPapers_.clear();
    printerWidePapers_.clear();
}

void CCustomPaperStore::Load()
{
    userCount_ = 0;
    printerWideCount_ = 0;
    LoadKind(*OpenValues(false, false), false);
    LoadKind(*OpenValues(true, false), true);
}

// Papers in index order up to the count; the first missing name ends the list.
void CCustomPaperStore::LoadKind(CustomPaperValues& values, bool printerWide)
{
    std::vector<CUSTPAPERENTRY>& papers = printerWide ? printerWidePapers_ : userPapers_;
    const DWORD count = std::min(values.Count().value_or(0), kMostStoredPapers);
    for (DWORD index = 0; index < count; ++index) {
        const std::u16string name = values.Name(index);
        if (name.empty())
            break;
        papers.push_back(EntryOf(name, values.Record(name).value_or(CUSTPAPERREC{}), printerWide));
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
    UserPaperValues values;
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
bool CCustomPaperStore::IsBound() { return bound_ != 0; }
WORD CCustomPaperStore::GetUserCount() { return userCount_; }
WORD CCustomPaperStore::GetPrinterWideCount() { return printerWideCount_; }
CCustomPaperListBox* CCustomPaperStore::GetListControl() { return listControl_; }
CCustomPaperSaveButton* CCustomPaperStore::GetActionButton() { return button_; }
