/*
 * Holds one sheet's watermarks in two lists, the user's and the printer-wide ones, each as a
 * working copy and as a saved copy to compare with. Init loads both; the dialog's controls then
 * change the working copy, Save merges the differences into the value stores under a lock, and
 * Revert accepts or undoes the edits. Indexes run over the built-in entries, then the user's
 * watermarks, then the printer's. The map origin_ ties a working item's address to its place in
 * the saved copy, so it has to be rebuilt whenever the lists are replaced.
 */
#include "ui/settings/watermark/watermark_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "inc/jvx_error.h"
#include "platform/win/message_box.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/choice_list.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/library_message.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/storage/store_lock.h"
#include "ui/settings/storage/value_store.h"
#include "ui/settings/watermark/watermark_colours.h"
#include "ui/settings/watermark/watermark_controls.h"
#include "ui/settings/watermark/watermark_dialog.h"
#include "platform/win/wide_string.h"
#include "ui/sheet/lists/option_lists.h"

using namespace qx::settings;

namespace {

// The user's set of values that holds their watermarks; also the name of the store's lock.
constexpr WCHAR kSetName[] = u"Watermarks";
constexpr WCHAR kCountName[] = u"WMark:NumSettings";
// Texts come back with 255 characters from the user's store and 256 bytes from printer data.
constexpr int kUserTextChars = 255;
constexpr int kPrinterTextChars = 128;
// More watermarks than any store holds: a larger stored count is damage, read as this many.
constexpr DWORD kMaxStoredWatermarks = 1024;

// The stored count, at most kMaxStoredWatermarks; false when it cannot be read.
bool ReadCount(ValueStore& values, DWORD* count)
{
    // A missing count fails here like an unreadable one, and LoadKind then leaves its lists empty.
    // ReadStored tells the two cases apart, because it decides whether a save may write.
    if (values.ReadNumber(kCountName, count) != ERROR_SUCCESS)
        return false;
    *count = std::min(*count, kMaxStoredWatermarks);
    return true;
}

std::u16string Decimal(size_t i)
{
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string TextName(size_t i) { return u"WMark:Set:" + Decimal(i); }
// The key joins text and position: "Draft" at 2 gives "WMarkName:Draft.2". Equal texts at two
// positions thus have separate records, and a watermark that moves up needs a new key.
std::u16string RecordName(const std::u16string& text, size_t i) { return u"WMarkName:" + text + u"." + Decimal(i); }

// What comes from a store counts as confirmed, so Purge drops it just when its text is blank.
WATERMARKITEM ItemOf(const std::u16string& text, const WATERMARKREC& record)
{
    WATERMARKITEM item{};
    CopyText(item.text, kWatermarkTextChars, text.c_str());
    item.confirmed = 1;
    item.flags = record.wmFlags;
    CopyText(item.faceName, kWatermarkFaceChars, ReadText(record.wmFaceName, kWatermarkFaceChars).c_str());
    item.size = record.wmSize;
    item.style = record.wmStyle;
    item.color = record.wmColor;
    return item;
}

// The text and the confirmed mark are not part of the record. It starts zeroed because
// SameWatermark compares records byte by byte.
WATERMARKREC RecordOf(const WATERMARKITEM& item)
{
    WATERMARKREC record{};
    record.wmFlags = item.flags;
    CopyText(record.wmFaceName, kWatermarkFaceChars, item.faceName);
    record.wmSize = item.size;
    record.wmStyle = item.style;
    record.wmColor = item.color;
    return record;
}

void LogFailedWrite(int line) { JvxLogInternalError(-1, u"watermark_store.cpp", line); }

} // namespace

CWatermarkStore::~CWatermarkStore() = default;

// The pointers are set first because Load asks sheet_ for the printer's name and FillNames looks
// in optionLists_. UnbindDialog comes before FillNames, so a list control left from an earlier
// dialog is not filled.
void CWatermarkStore::Init(CDialogBase* sheet, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                           CMonitorClient* monitor, COptionLists* optionLists)
{
    sheet_ = sheet;
    settings_ = settings;
    capabilities_ = capabilities;
    monitor_ = monitor;
    optionLists_ = optionLists;
    UnbindDialog();
    ClearCurrent();
    Load();
    FillNames();
}

// Binds both ways: the control learns its store as the store learns the control. A null unbinds on
// this side alone.
void CWatermarkStore::SetWatermarkList(CWatermarkList* list)
{
    watermarkList_ = list;
    if (list)
        list->SetStore(this);
}

void CWatermarkStore::SetTextEdit(CWatermarkTextEdit* edit)
{
    textEdit_ = edit;
    if (edit)
        edit->SetStore(this);
}

void CWatermarkStore::SetDeleteButton(CFeatureDeleteButton* button)
{
    deleteButton_ = button;
    if (button)
        button->SetStore(this);
}

void CWatermarkStore::SetNewButton(CMarkNewButton* button)
{
    newButton_ = button;
    if (button)
        button->SetStore(this);
}

// The code below tests these pointers before using them, so the store also loads, edits and saves
// with no dialog bound; a missing control then reads as 0.
void CWatermarkStore::UnbindDialog()
{
    watermarkList_ = nullptr;
    textEdit_ = nullptr;
    deleteButton_ = nullptr;
    newButton_ = nullptr;
    hueList_ = shadeList_ = styleList_ = nullptr;
    faceList_ = nullptr;
    horizontalBox_ = diagonalBox_ = customAngleBox_ = optionA_ = optionCheck_ = nullptr;
    sizeLink_ = angleLink_ = nullptr;
    dialog_ = nullptr;
}

// The keys of origin_ are addresses of the items freed here, so the map is emptied with them.
void CWatermarkStore::ClearCurrent()
{
    userCurrent_.clear();
    printerCurrent_.clear();
    origin_.clear();
}

// The text read back names the record; the watermark keeps at most 44 characters of it.
void CWatermarkStore::LoadKind(ValueStore& values, int chars, Items& current, Items& saved)
{
    DWORD count = 0;
    if (!ReadCount(values, &count))
        return;
    std::u16string text(static_cast<size_t>(chars), u'\0');
    for (DWORD i = 0; i < count; ++i) {
        // A text that cannot be read becomes empty but keeps its place, so the positions after it
        // still match the stored keys. Purge drops the blank entry at the next save.
        if (!values.ReadText(TextName(i).c_str(), text.data(), chars))
            text[0] = 0;
        const std::u16string stored = text.c_str();
        WATERMARKREC record{};
        // A failed read leaves a zeroed record, whatever it may have put in the buffer.
        if (!values.ReadRecord(RecordName(stored, i).c_str(), &record, sizeof record))
            record = WATERMARKREC{};
        current.push_back(std::make_unique<WATERMARKITEM>(ItemOf(stored, record)));
        // Both lists grow in the same order, which lets RememberOrigins pair them by index.
        saved.push_back(std::make_unique<WATERMARKITEM>(*current.back()));
    }
}

// A store that cannot be opened leaves its lists empty. Between the first clear and
// RememberOrigins the map still holds addresses of freed items, so nothing may look into it before
// the last line.
void CWatermarkStore::Load()
{
    userCurrent_.clear();
    printerCurrent_.clear();
    userSaved_.clear();
    printerSaved_.clear();
    const std::u16string printer = PrinterName();
    if (auto user = OpenUserValues(kSetName, printer.c_str()))
        LoadKind(*user, kUserTextChars, userCurrent_, userSaved_);
    if (auto shared = OpenPrinterValues(printer.c_str()))
        LoadKind(*shared, kPrinterTextChars, printerCurrent_, printerSaved_);
    RememberOrigins();
}

// The list's built-in entries stand at indexes 0-5; the stored watermarks follow them.
void CWatermarkStore::FillNames()
{
    auto* names = optionLists_ ? dynamic_cast<CWatermarkNameList*>(optionLists_->GetListForKey(9251, 1)) : nullptr;
    if (!names)
        return;
    names->FreeCustom();
    // The user's names go in before the printer's, the order in which ItemAt counts them.
    for (const Items* items : {&userCurrent_, &printerCurrent_})
        for (const auto& item : *items)
            names->AddCustom(item->text);
    if (watermarkList_)
        watermarkList_->SetList(names);
}

// With 3 user watermarks, indexes 6 to 8 are the user's and 9 is the printer's first. Built-in
// entries and indexes past the end give null. The pointer stays good until the item is removed or
// the lists are replaced.
WATERMARKITEM* CWatermarkStore::ItemAt(short index)
{
    if (index < kBuiltInWatermarks)
        return nullptr;
    const size_t user = static_cast<size_t>(index - kBuiltInWatermarks);
    if (user < userCurrent_.size())
        return userCurrent_[user].get();
    const size_t shared = user - userCurrent_.size();
    return shared < printerCurrent_.size() ? printerCurrent_[shared].get() : nullptr;
}

// Takes the item out of the working list alone. The saved copy keeps it, and that difference is
// how SaveKind recognises a deletion. The indexes after it move down by one.
void CWatermarkStore::Remove(short index)
{
    if (index < kBuiltInWatermarks)
        return;
    const size_t user = static_cast<size_t>(index - kBuiltInWatermarks);
    if (user < userCurrent_.size()) {
        // Forgotten before it is freed: a later item could get the same address and would then
        // pass for this one.
        Forget(userCurrent_[user].get());
        userCurrent_.erase(userCurrent_.begin() + static_cast<std::ptrdiff_t>(user));
        return;
    }
    const size_t shared = user - userCurrent_.size();
    if (shared < printerCurrent_.size()) {
        Forget(printerCurrent_[shared].get());
        printerCurrent_.erase(printerCurrent_.begin() + static_cast<std::ptrdiff_t>(shared));
    }
}

// The item keeps its address and so its origin, and SaveKind sees an edit of the loaded watermark
// instead of a deletion and an addition. The names in the list are not refilled here.
void CWatermarkStore::Rename(const WCHAR* text, short index)
{
    if (WATERMARKITEM* item = ItemAt(index))
        CopyText(item->text, kWatermarkTextChars, text);
}

// Users may edit their own watermarks, and administrators the printer-wide ones as well. Whether
// the index exists at all is for ItemAt to say.
int CWatermarkStore::CanEdit(short index)
{
    if (index < kBuiltInWatermarks)
        return 0;
    return index < GetUserCount() + kBuiltInWatermarks || IsUserAdministrator() ? 1 : 0;
}

int CWatermarkStore::IsOptionChecked() { return optionCheck_ ? optionCheck_->GetValue() : 0; }

// The new watermark takes the current watermark values of the settings, which the dialog
// keeps in step with its controls.
short CWatermarkStore::Add(const WCHAR* text)
{
    auto item = std::make_unique<WATERMARKITEM>();
    // The zeros leave the item unconfirmed, so Purge drops it unless ConfirmAll runs first. It
    // gets no entry in origin_ either, which marks it as new for SaveKind.
    std::memset(item.get(), 0, sizeof *item);
    CopyText(item->text, kWatermarkTextChars, text);
    // With a dialog bound its controls supply the values; the settings serve a store used without
    // one. With neither, everything but the text stays zero.
    if (dialog_) {
        dialog_->ItemFromControls(item.get());
    } else if (settings_) {
        const SHEETPRIVATE& p = settings_->priv;
        item->flags = p.pdmWatermarkFlags;
        CopyText(item->faceName, kWatermarkFaceChars, ReadText(p.pdmWatermarkFont, 32).c_str());
        item->size = p.pdmWatermarkSize;
        item->style = p.pdmWatermarkStyle;
        item->color = p.pdmWatermarkColor;
    }
    const bool printerWide = IsOptionChecked() != 0;
    if (optionCheck_)
        optionCheck_->SetEnabled(0);
    if (printerWide) {
        printerCurrent_.push_back(std::move(item));
        // Counted after the push: 3 user and 2 printer watermarks give 3 + 2 + 6 - 1 = 10, the
        // printer's second.
        return static_cast<short>(GetUserCount() + GetPrinterCount() + kBuiltInWatermarks - 1);
    }
    userCurrent_.push_back(std::move(item));
    // The new item stands after the user's others and before the printer's, whose indexes move up
    // by one.
    return static_cast<short>(GetUserCount() + kBuiltInWatermarks - 1);
}

void CWatermarkStore::ShowError(WORD textId, HWND owner)
{
    qx::settings::ShowLibraryMessage(monitor_, owner, textId, 3924, MB_ICONERROR);
}

// Adds a watermark under a name not yet in the list and returns its index, or -1 with nothing
// added when its kind is at its limit. The two kinds have separate limits, and option C chooses
// between them.
short CWatermarkStore::AddUntitled()
{
    const bool printerWide = IsOptionChecked() != 0;
    if (printerWide ? GetPrinterCount() >= kPrinterWatermarkLimit : GetUserCount() >= kUserWatermarkLimit) {
        ShowError(printerWide ? 1227 : 1226, sheet_ ? sheet_->GetWindow() : nullptr);
        return -1;
    }
    // Confirms the earlier watermarks first, so that the one added below is the one left
    // unconfirmed.
    ConfirmAll();
    WCHAR untitled[kWatermarkTextChars] = {};
    // Three places are held back for a suffix such as " #2".
    if (monitor_)
        monitor_->LoadString(1389, untitled, kWatermarkTextChars - 3);
    if (untitled[0] == 0)
        CopyText(untitled, kWatermarkTextChars, u"Untitled");
    std::u16string name = std::u16string(untitled) + u" ";
    auto* names = optionLists_ ? dynamic_cast<CWatermarkNameList*>(optionLists_->GetListForKey(9251, 1)) : nullptr;
    // The first name tried ends in a space; if it is taken, "Untitled #2", "Untitled #3" and so on
    // follow until one is free.
    for (int n = 2; names && names->HasCustom(name.c_str()); ++n)
        name = std::u16string(untitled) + u" #" + Decimal(static_cast<size_t>(n));
    const short index = Add(name.c_str());
    // The next call looks for taken names in this list, so the new one has to be in it.
    FillNames();
    return index;
}

// Built afresh at each call and not stored. The text is resource 1266 plus the index, so index 2
// loads 1268; without a monitor the text stays empty and the face is Arial.
WATERMARKITEM CWatermarkStore::BuiltIn(short index)
{
    WATERMARKITEM item{};
    WCHAR text[256] = {};
    if (monitor_)
        monitor_->LoadString(831, text, kWatermarkFaceChars);
    CopyText(item.faceName, kWatermarkFaceChars, monitor_ ? text : u"Arial");
    // Sets the bit that option A switches in ApplyControl. Neither direction bit is set, which
    // there means diagonal.
    item.flags = 0x200;
    item.style = 0;
    item.color = 0xE0E0E0;
    item.size = 72;
    text[0] = 0;
    if (monitor_)
        monitor_->LoadString(static_cast<WORD>(1266 + index), text, 256);
    CopyText(item.text, kWatermarkTextChars, text);
    return item;
}

void CWatermarkStore::Select(short index, int toDialog)
{
    WATERMARKITEM builtIn{};
    const WATERMARKITEM* item = nullptr;
    if (index < kBuiltInWatermarks) {
        if (toDialog && deleteButton_)
            deleteButton_->SetEnabled(0);
        // Option C makes new watermarks printer-wide; it is offered only beside "(none)".
        if (toDialog && optionCheck_)
            optionCheck_->SetEnabled(index == 0 && IsUserAdministrator() ? 1 : 0);
        // Index 0 is "(none)" and has no values to show, so the dialog and the settings stay as
        // they are.
        if (index <= 0)
            return;
        // Copied into a local so that the pointer stays good to the end of the call.
        builtIn = BuiltIn(index);
        item = &builtIn;
    } else {
        if (toDialog && optionCheck_)
            optionCheck_->SetEnabled(0);
        item = ItemAt(index);
    }
    if (!item)
        return;
    // Without a bound dialog the values go to the settings even when toDialog is set.
    if (toDialog && dialog_)
        dialog_->ShowItem(*item);
    else
        CopyToSettings(*item);
}

// Carries a change of a control over to the selected watermark. Built-in entries are passed over
// without a word, while a printer-wide one that the user may not edit brings a message and stays
// unchanged.
void CWatermarkStore::OnControlChanged(short keyId)
{
    if (!watermarkList_ || !dialog_)
        return;
    const auto index = static_cast<short>(watermarkList_->GetValue());
    if (index < kBuiltInWatermarks)
        return;
    if (!CanEdit(index)) {
        ShowError(1399, dialog_->GetWindow());
        return;
    }
    if (WATERMARKITEM* item = ItemAt(index))
        ApplyControl(keyId, *item);
}

void CWatermarkStore::ApplyControl(short keyId, WATERMARKITEM& item)
{
    const auto value = [](CControl* control) { return control ? control->GetValue() : 0; };
    const auto angle = [this] { return static_cast<WORD>(angleLink_ ? angleLink_->GetFirstValue() : 0); };
    switch (keyId) {
    case 9252:
    case 9255:
        // Hue and shade together make the colour, so a change of either reads both lists.
        item.color = ColourFromChoice(value(hueList_), value(shadeList_), 0);
        break;
    case 9253:
        item.style = static_cast<WORD>(value(styleList_));
        break;
    case 9254:
        if (faceList_) {
            WCHAR face[kNameLength] = {};
            faceList_->GetNameAt(face, nullptr, static_cast<short>(faceList_->GetValue()));
            CopyText(item.faceName, kWatermarkFaceChars, face);
        }
        break;
    case 9256:
        // Diagonal clears both direction bits, and horizontal sets its own; both leave the angle
        // bits alone. A custom angle replaces them: flags 0x1200 with an angle of 45 become 0x0200
        // | 0x2000 | 0x2D = 0x222D.
        if (value(diagonalBox_))
            item.flags &= ~(kWatermarkHorizontal | kWatermarkCustomAngle);
        else if (value(horizontalBox_))
            item.flags = (item.flags | kWatermarkHorizontal) & ~kWatermarkCustomAngle;
        else if (value(customAngleBox_))
            item.flags = (item.flags & ~(kWatermarkHorizontal | kWatermarkAngleMask)) | kWatermarkCustomAngle |
                         (angle() & kWatermarkAngleMask);
        break;
    case 9257:
    case 9258:
        // Nine bits hold 0 to 511, enough for a full turn of 360. The mask keeps a larger value
        // out of the option and direction bits above.
        item.flags = (item.flags & ~kWatermarkAngleMask) | (angle() & kWatermarkAngleMask);
        break;
    case 9262:
        // This bit lies just above the angle mask, so switching it does not touch the angle.
        item.flags = value(optionA_) ? item.flags | 0x0200 : item.flags & ~0x0200;
        break;
    case 9264:
    case 9265:
        if (sizeLink_)
            item.size = static_cast<WORD>(sizeLink_->GetFirstValue());
        break;
    default:
        break;
    }
}

void CWatermarkStore::CopyToSettings(const WATERMARKITEM& item)
{
    if (!settings_)
        return;
    SHEETPRIVATE& p = settings_->priv;
    p.pdmWatermarkFlags = item.flags;
    p.pdmWatermarkColor = item.color;
    p.pdmWatermarkSize = item.size;
    p.pdmWatermarkStyle = item.style;
    // The settings have 32 places for the face against the item's 128, so a longer name is cut
    // here.
    CopyText(p.pdmWatermarkFont, 32, ReadText(item.faceName, kWatermarkFaceChars).c_str());
    CopyText(p.pdmWatermarkText, kWatermarkTextChars, ReadText(item.text, kWatermarkTextChars).c_str());
    // The settings' text field is longer than a watermark's text. Clearing it from byte 90 on
    // leaves nothing of an earlier text behind.
    std::memset(reinterpret_cast<BYTE*>(p.pdmWatermarkText) + kWatermarkTextChars * sizeof(WCHAR), 0,
                sizeof p.pdmWatermarkText - kWatermarkTextChars * sizeof(WCHAR));
}

// Printer-wide items are confirmed for administrators alone, the same people for whom Save writes
// them.
void CWatermarkStore::ConfirmAll()
{
    for (auto& item : userCurrent_)
        item->confirmed = 1;
    if (IsUserAdministrator())
        for (auto& item : printerCurrent_)
            item->confirmed = 1;
}

// Null, an empty text and a text of spaces count as blank; a tab does not. At most 255 characters
// are looked at.
int CWatermarkStore::IsBlank(const WCHAR* text)
{
    if (!text)
        return 1;
    for (int i = 0; i < 255 && text[i] != 0; ++i)
        if (text[i] != u' ')
            return 0;
    return 1;
}

// Keeps an item when it is both confirmed and not blank, and returns 1 if it dropped one or more.
int CWatermarkStore::Purge(int perUser)
{
    Items& items = perUser ? userCurrent_ : printerCurrent_;
    int dropped = 0;
    // The index moves on just for items that stay, because an erase brings the next item to the
    // same place.
    for (size_t i = 0; i < items.size();) {
        if (!IsBlank(items[i]->text) && items[i]->confirmed) {
            ++i;
            continue;
        }
        Forget(items[i].get());
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = 1;
        // The selection moves up one entry for each item dropped and stops at 0, "(none)".
        if (watermarkList_)
            watermarkList_->SetValue(std::max(watermarkList_->GetValue() - 1, 0));
    }
    return dropped;
}

namespace {

bool SameWatermark(const WATERMARKITEM& a, const WATERMARKITEM& b)
{
    // Compared as packed records, since a WATERMARKITEM has padding bytes whose content is not
    // defined. The confirmed mark is left out, so confirming a watermark is not an edit.
    const WATERMARKREC left = RecordOf(a), right = RecordOf(b);
    return ReadText(a.text, kWatermarkTextChars) == ReadText(b.text, kWatermarkTextChars) &&
           std::memcmp(&left, &right, sizeof left) == 0;
}

// The stored watermarks in order, with the texts that name their records; false when the count
// is there but cannot be read, so that nothing is written over them.
bool ReadStored(ValueStore& values, int chars, std::vector<WATERMARKITEM>& stored, std::vector<std::u16string>& texts)
{
    DWORD count = 0;
    const DWORD status = values.ReadNumber(kCountName, &count);
    // No count means that nothing was stored yet, and the first save may go ahead.
    if (status == ERROR_FILE_NOT_FOUND)
        return true;
    if (status != ERROR_SUCCESS)
        return false;
    count = std::min(count, kMaxStoredWatermarks);
    std::u16string text(static_cast<size_t>(chars), u'\0');
    for (DWORD i = 0; i < count; ++i) {
        if (!values.ReadText(TextName(i).c_str(), text.data(), chars))
            text[0] = 0;
        const std::u16string name = text.c_str();
        WATERMARKREC record{};
        if (!values.ReadRecord(RecordName(name, i).c_str(), &record, sizeof record))
            record = WATERMARKREC{};
        stored.push_back(ItemOf(name, record));
        // The text is kept at full length, while the item holds 44 characters of it: WriteAll
        // needs the whole text to find the old record's key.
        texts.push_back(name);
    }
    return true;
}

// New records and texts, the count, then the keys no longer used.
bool WriteAll(ValueStore& values, const std::vector<std::u16string>& oldTexts, const std::vector<WATERMARKITEM>& items)
{
    // Items are written again at their new positions. When First, Second, Third lose First, this
    // writes Second.0 and Third.1 with a count of 2, then deletes the text at position 2 and the
    // records First.0, Second.1 and Third.2. The first failure ends it, and undoing what was
    // written is left to the transaction in Save.
    std::vector<std::u16string> keys;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::u16string text = ReadText(items[i].text, kWatermarkTextChars);
        const WATERMARKREC record = RecordOf(items[i]);
        keys.push_back(RecordName(text, i));
        if (!values.WriteRecord(keys.back().c_str(), &record, sizeof record) ||
            !values.WriteText(TextName(i).c_str(), text.c_str()))
            return false;
    }
    if (!values.WriteNumber(kCountName, static_cast<DWORD>(items.size())))
        return false;
    for (size_t i = items.size(); i < oldTexts.size(); ++i)
        if (!values.Delete(TextName(i).c_str()))
            return false;
    for (size_t i = 0; i < oldTexts.size(); ++i) {
        const std::u16string stale = RecordName(oldTexts[i], i);
        // Keys that differ only in case count as one. After First becomes FIRST, deleting the old
        // key would remove the new record in a store whose names ignore case.
        const bool reused = i < keys.size() && qx::EqualsNoCase(stale, keys[i]);
        if (!reused && !values.Delete(stale.c_str()))
            return false;
    }
    return true;
}

// The first stored watermark that is `item` as this sheet loaded it.
std::vector<WATERMARKITEM>::iterator FindStored(std::vector<WATERMARKITEM>& stored, const WATERMARKITEM& item)
{
    // Searched by content and not by position, because another sheet may have moved the entries
    // since.
    return std::find_if(stored.begin(), stored.end(), [&](const WATERMARKITEM& s) { return SameWatermark(s, item); });
}

} // namespace

// Only what this dialog changed reaches the store: the watermarks it deleted or edited since it
// loaded them, and those it added. Whatever another sheet stored meanwhile stays.
bool CWatermarkStore::SaveKind(ValueStore& values, int chars, const Items& current, const Items& saved)
{
    std::vector<WATERMARKITEM> stored;
    std::vector<std::u16string> storedTexts;
    // Read again at saving time, so the merge starts from what is stored now and not from what
    // this sheet loaded.
    if (!ReadStored(values, chars, stored, storedTexts))
        return false;
    std::vector<WATERMARKITEM> merged = stored;
    std::vector<bool> kept(saved.size(), false);
    for (const auto& item : current) {
        const auto from = origin_.find(item.get());
        // No known origin means that this sheet added the item, so it goes to the end.
        if (from == origin_.end() || from->second >= saved.size()) {
            merged.push_back(*item);
            continue;
        }
        kept[from->second] = true;
        const WATERMARKITEM& before = *saved[from->second];
        // An item not edited here is left to the store: if another sheet changed or removed it,
        // that stands.
        if (SameWatermark(*item, before))
            continue;
        // An edit replaces the watermark in place if it is still stored as loaded. If another
        // sheet changed or removed it meanwhile, the edited one is added at the end, so neither
        // sheet's work is lost.
        if (const auto at = FindStored(merged, before); at != merged.end())
            *at = *item;
        else
            merged.push_back(*item);
    }
    // Saved items with no working item left were deleted here. They are erased only if still
    // stored as loaded; one that another sheet edited stays.
    for (size_t i = 0; i < saved.size(); ++i)
        if (!kept[i])
            if (const auto at = FindStored(merged, *saved[i]); at != merged.end())
                merged.erase(at);
    return WriteAll(values, storedTexts, merged);
}

// Both kinds in one transaction under the store's lock: a save stopped part way leaves the
// stores as they were. A failure is told once the lock is released, so that no other sheet
// waits while a person reads it.
bool CWatermarkStore::Save()
{
    // Blank and unconfirmed items go before the merge. Printer-wide ones are purged for
    // administrators alone, because for others that list is not written.
    Purge(1);
    const bool administrator = IsUserAdministrator() != 0;
    if (administrator)
        Purge(0);
    FillNames();
    const auto saveBoth = [&] {
        const auto user = OpenUserValues(kSetName, PrinterName().c_str());
        // The user's values come first; if they fail, the printer's are not opened.
        if (!user || !SaveKind(*user, kUserTextChars, userCurrent_, userSaved_))
            return false;
        if (!administrator)
            return true;
        const auto shared = OpenPrinterValues(PrinterName().c_str());
        return shared && SaveKind(*shared, kPrinterTextChars, printerCurrent_, printerSaved_);
    };
    bool saved = false;
    {
        const qx::settings::StoreLock lock(kSetName);
        // SaveKind reads, merges and writes inside the lock, so no other holder of it can save
        // between the reading and the writing. Without the lock nothing is written.
        saved = lock.Held() && WriteTogether(saveBoth);
    }
    // The lists show the stores as they now are, with what other sheets stored.
    Load();
    FillNames();
    // The lists were loaded again by now, so after a failure they show the stored watermarks and
    // not the edits.
    if (!saved) {
        LogFailedWrite(__LINE__);
        ShowSaveFailure();
    }
    return saved;
}

void CWatermarkStore::ShowSaveFailure()
{
    // Without a dialog the box has no owner window, and MB_TASKMODAL then disables the thread's
    // other top-level windows.
    MessageBoxW(dialog_ ? dialog_->GetWindow() : nullptr,
                u"The watermarks could not be saved: the stored watermarks could not be read or written, so they "
                u"were left as they were.\nClose the settings and try again; if this keeps happening, ask your "
                u"administrator to check the settings store.",
                u"Watermarks", MB_TASKMODAL | MB_ICONERROR);
}

// The name chooses which values are opened, so watermarks belong to one printer. Without a sheet
// it is empty.
std::u16string CWatermarkStore::PrinterName() const
{
    WCHAR printer[256] = {};
    if (sheet_)
        sheet_->GetPrinterName(printer);
    return printer;
}

// To be called while the item still exists, before its address can be used again.
void CWatermarkStore::Forget(const WATERMARKITEM* item) { origin_.erase(item); }

// Pairs the lists by index, which holds just after Load or a copy in Revert, when working and
// saved lists match. Both kinds count from 0, so an origin has a meaning only with the saved list
// of its own kind.
void CWatermarkStore::RememberOrigins()
{
    origin_.clear();
    for (const Items* items : {&userCurrent_, &printerCurrent_})
        for (size_t i = 0; i < items->size(); ++i)
            origin_[(*items)[i].get()] = i;
}

// Makes new items, so that editing one list does not change the other. The addresses are new too,
// and the origins have to be rebuilt afterwards.
CWatermarkStore::Items CWatermarkStore::Copy(const Items& from)
{
    Items copy;
    for (const auto& item : from)
        copy.push_back(std::make_unique<WATERMARKITEM>(*item));
    return copy;
}

// Changes memory alone: a nonzero value brings back the saved lists, and 0 takes the working ones
// as saved. The call with 0 belongs after Save; made before it, the edits would look stored
// already and SaveKind would pass them over.
void CWatermarkStore::Revert(int cancel)
{
    if (cancel) {
        userCurrent_ = Copy(userSaved_);
        printerCurrent_ = Copy(printerSaved_);
    } else {
        userSaved_ = Copy(userCurrent_);
        printerSaved_ = Copy(printerCurrent_);
    }
    RememberOrigins();
    FillNames();
}
