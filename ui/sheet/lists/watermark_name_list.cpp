/*
 * Joins two kinds of entry into one index range: the base list's built-in pairs come first and the
 * user's names, held in custom_, follow. Lookups below GetBuiltInCount() go to GetPair; for higher
 * indexes that count is taken off before custom_ is read. Filling a box, finding a text and
 * removing the selection rely on the same order, so a change to custom_ shifts the indexes of the
 * entries behind it.
 */
#include "ui/sheet/lists/watermark_name_list.h"

#include "common/csstring.h"
#include "ui/kit/monitor_client.h"

namespace {

// The buffer must hold kWatermarkNameChars characters: at most 44 are copied and the terminator
// takes the last place. A null name gives an empty string.
void CopyName(WCHAR* out, const WCHAR* name)
{
    int n = 0;
    for (; name && name[n] != 0 && n + 1 < kWatermarkNameChars; ++n)
        out[n] = name[n];
    out[n] = 0;
}

} // namespace

short CWatermarkNameList::GetCount() { return static_cast<short>(GetBuiltInCount() + custom_.size()); }

void CWatermarkNameList::Fill(CMonitorClient* monitor, HWND box, short kind)
{
    if (!box)
        return;
    const UINT add = kind == 1 ? CB_ADDSTRING : LB_ADDSTRING;
    for (short i = 0; i < GetBuiltInCount(); ++i) {
        short stringId = 0, value = 0;
        GetPair(&stringId, &value, i);
        if (stringId == 0)
            continue;
        const WCHAR* text = monitor ? monitor->LoadString(static_cast<WORD>(stringId), nullptr, 512) : u"";
        SendMessageW(box, add, 0, reinterpret_cast<LPARAM>(text));
    }
    for (const Custom& entry : custom_)
        SendMessageW(box, add, 0, reinterpret_cast<LPARAM>(entry.name));
    ShowSelection(box, kind);
}

int CWatermarkNameList::ReadSelection(HWND box, short kind)
{
    if (!box)
        return 0;
    const auto index = static_cast<short>(SendMessageW(box, kind == 1 ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    // -1 is the box's answer for no selection. An unchanged selection also returns 0, so 1 means a
    // new choice was stored.
    if (index == -1 || index == GetCurSel())
        return 0;
    SetCurSel(index);
    return 1;
}

void CWatermarkNameList::FreeCustom() { custom_.clear(); }

void CWatermarkNameList::AddCustom(const WCHAR* name)
{
    Custom entry{};
    CopyName(entry.name, name);
    if (custom_.empty()) {
        entry.value = kFirstCustomWatermarkValue;
    } else {
        // Numbering goes on from the last entry, not from the count: with 15000, 15001 and 15002
        // and the middle one removed, the next is 15003 and does not clash with 15002.
        entry.value = static_cast<short>(custom_.back().value + 1);
        entry.secondValue = entry.value;
    }
    custom_.push_back(entry);
}

void CWatermarkNameList::GetItem(WCHAR* name, short* value, short* secondValue, short index)
{
    if (name)
        name[0] = 0;
    if (index < 0)
        return;
    if (index < GetBuiltInCount()) {
        short stringId = 0;
        GetPair(&stringId, value, index);
        return;
    }
    const size_t custom = static_cast<size_t>(index - GetBuiltInCount());
    if (custom >= custom_.size())
        return;
    if (name)
        CopyName(name, custom_[custom].name);
    if (value)
        *value = custom_[custom].value;
    if (secondValue)
        *secondValue = custom_[custom].secondValue;
}

int CWatermarkNameList::HasCustom(const WCHAR* text)
{
    for (const Custom& entry : custom_)
        if (text && CSiStrcmp(entry.name, text) == 0)
            return 1;
    return 0;
}

void CWatermarkNameList::RemoveCurrent()
{
    // Negative for a built-in selection. Entries behind the erased one move down an index but keep
    // their values.
    const int custom = GetCurSel() - GetBuiltInCount();
    if (custom >= 0 && custom < static_cast<int>(custom_.size()))
        custom_.erase(custom_.begin() + custom);
}

void CWatermarkNameList::GetCustomName(WCHAR* name, short customIndex)
{
    if (!name)
        return;
    name[0] = 0;
    if (customIndex >= 0 && customIndex < static_cast<short>(custom_.size()))
        CopyName(name, custom_[static_cast<size_t>(customIndex)].name);
}

short CWatermarkNameList::FindText(CMonitorClient* monitor, const WCHAR* text)
{
    if (!text)
        return 0;
    for (short i = 0; i < GetBuiltInCount(); ++i) {
        short stringId = 0, value = 0;
        GetPair(&stringId, &value, i);
        WCHAR shown[256] = {};
        if (stringId != 0 && monitor)
            monitor->LoadString(static_cast<WORD>(stringId), shown, 256);
        if (stringId != 0 && CSiStrcmp(shown, text) == 0)
            return i;
    }
    for (size_t i = 0; i < custom_.size(); ++i)
        if (CSiStrcmp(custom_[i].name, text) == 0)
            return static_cast<short>(GetBuiltInCount() + i);
    // Also the index of the first entry, so 0 alone does not tell a caller whether the text was
    // found.
    return 0;
}
