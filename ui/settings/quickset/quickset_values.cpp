/*
 * Keeps numbered sets in a value store as a count, a name per number and a record per name.
 * Listing reads the count, then the names, and reaches records through those names; adding and
 * removing keep the numbers free of gaps. Several values change per operation and nothing is
 * undone here when a write fails, so callers need a lock and a transaction around each change.
 */
#include "ui/settings/quickset/quickset_values.h"

#include <algorithm>

#include "common/csstring.h"
#include "platform/win/wide_string.h"

namespace qx::settings::quicksets {

std::u16string SetName(DWORD number)
{
    const std::string digits = std::to_string(number);
    return u"QS:Set:" + std::u16string(digits.begin(), digits.end());
}

std::u16string PoolName(const WCHAR* name) { return u"QSPool:" + std::u16string(qx::View(name)); }

DWORD StoredCount(ValueStore& values)
{
    DWORD count = 0;
    return values.ReadNumber(kCountName, &count) == ERROR_SUCCESS ? std::min(count, kMaxStoredSets) : 0;
}

std::vector<std::u16string> StoredNames(ValueStore& values, int chars)
{
    const DWORD count = StoredCount(values);
    std::vector<std::u16string> names;
    std::u16string buffer(static_cast<size_t>(chars), u'\0');
    for (DWORD i = 1; i <= count; ++i) {
        // The buffer is reused, so a failed read must clear it or the previous name would be
        // listed again.
        if (!values.ReadText(SetName(i).c_str(), buffer.data(), chars))
            buffer[0] = 0;
        names.emplace_back(buffer.c_str());
    }
    return names;
}

bool HasName(const std::vector<std::u16string>& names, const WCHAR* name)
{
    for (const std::u16string& stored : names)
        if (!stored.empty() && CSiStrcmpi(stored.c_str(), name) == 0)
            return true;
    return false;
}

DWORD HighestStoredId(ValueStore& values, int chars)
{
    DWORD highest = 0;
    QUICKSETREC record{};
    for (const std::u16string& name : StoredNames(values, chars))
        if (!name.empty() && values.ReadRecord(PoolName(name.c_str()).c_str(), &record, sizeof record))
            highest = std::max(highest, record.qsId);
    return highest;
}

bool IsStoredAs(ValueStore& values, DWORD number, const WCHAR* name, int chars)
{
    DWORD count = 0;
    if (values.ReadNumber(kCountName, &count) != ERROR_SUCCESS || number == 0 || number > count)
        return false;
    std::u16string stored(static_cast<size_t>(chars), u'\0');
    return values.ReadText(SetName(number).c_str(), stored.data(), chars) && CSiStrcmpi(stored.c_str(), name) == 0;
}

DWORD AppendSet(ValueStore& values, const WCHAR* name, const QUICKSETREC& record)
{
    DWORD count = 0;
    const DWORD status = values.ReadNumber(kCountName, &count);
    // Only an absent count means an empty store. Treating another read error as 0 would write the
    // new set over number 1.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return 0;
    if (status == ERROR_SUCCESS && count >= kMaxStoredSets)
        return 0;
    const DWORD number = (status == ERROR_SUCCESS ? count : 0) + 1;
    // The count is written last, so a failure before it leaves the new name outside the counted
    // range.
    const bool stored = values.WriteRecord(PoolName(name).c_str(), &record, sizeof record) &&
                        values.WriteText(SetName(number).c_str(), name) && values.WriteNumber(kCountName, number);
    return stored ? number : 0;
}

bool RemoveSet(ValueStore& values, DWORD number, int chars)
{
    std::vector<std::u16string> names = StoredNames(values, chars);
    const DWORD count = static_cast<DWORD>(names.size());
    if (number == 0 || number > count)
        return false;
    const std::u16string removed = names[number - 1];
    // Upwards, so each name is copied before it is overwritten: removing 2 of 4 copies 3 to 2,
    // then 4 to 3, and number 4 is deleted below.
    for (DWORD j = number; j < count; ++j)
        if (!CopyValue(values, SetName(j + 1).c_str(), SetName(j).c_str()))
            return false;
    if (!values.WriteNumber(kCountName, count - 1) || !values.Delete(SetName(count).c_str()))
        return false;
    names.erase(names.begin() + (number - 1));
    // An empty name was unreadable, so there is no record name to delete by.
    return removed.empty() || HasName(names, removed.c_str()) || values.Delete(PoolName(removed.c_str()).c_str());
}

} // namespace qx::settings::quicksets
