#pragma once
// The stored form of one kind of Quick Sets: "QS:NumSettings" counts them, "QS:Set:<i>" names
// set i (1..count), and "QSPool:<name>" holds the record, one per name ignoring case.
#include <string>
#include <vector>

#include "ui/settings/quickset/quickset_record.h"
#include "ui/settings/storage/value_store.h"

namespace qx::settings::quicksets {

// The user's set of values that holds private Quick Sets; also the name of the store's lock.
inline constexpr WCHAR kSetName[] = u"QuickSets";
inline constexpr WCHAR kCountName[] = u"QS:NumSettings";

std::u16string SetName(DWORD number);
std::u16string PoolName(const WCHAR* name);

// More sets than any store holds: a larger stored count is damage, read as this many.
inline constexpr DWORD kMaxStoredSets = 1024;

// The stored count, at most kMaxStoredSets; 0 when absent or unreadable.
DWORD StoredCount(ValueStore& values);
// Every name up to the count, read with `chars` characters; one that cannot be read is empty.
std::vector<std::u16string> StoredNames(ValueStore& values, int chars);
bool HasName(const std::vector<std::u16string>& names, const WCHAR* name);
// The highest identifier among the stored records, whichever application they are bound to.
DWORD HighestStoredId(ValueStore& values, int chars);
// Whether set `number` is stored under `name` (ignoring case) within a count that can be read.
bool IsStoredAs(ValueStore& values, DWORD number, const WCHAR* name, int chars);
// Adds a set after the stored ones: record, name, count. Its number; 0 when a write failed.
DWORD AppendSet(ValueStore& values, const WCHAR* name, const QUICKSETREC& record);
// Removes set `number`: the later names move down one number as stored, readable or not,
// the count drops, the last name goes, then the record unless another stored name still names
// it. False when the count does not hold that number or a write failed.
bool RemoveSet(ValueStore& values, DWORD number, int chars);

} // namespace qx::settings::quicksets
