/*
 * Maps registry keys and values onto the tables reg_key and reg_value. A key row points to its
 * parent by id, and a hive root is a row whose parent is 0; lookups go by the folded name, while
 * the name as first written is kept for display. The functions work in the caller's transaction,
 * so several calls can succeed or be rolled back together. A caller gets a starting KeyId from
 * HiveRoot, walks down with Open or Create, and then works on the key found. None of the functions
 * calls CheckAlive itself, so a KeyId kept from an earlier transaction needs that call first.
 */
#include "platform/store/key_tree.h"

#include <algorithm>

#include "platform/store/name_fold.h"
#include "platform/store/user.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

namespace qx::store::tree {
namespace {

// Stands for a hive root that has not been written yet: it matches no row.
constexpr int64_t kAbsentRoot = -1;

// The registry's limit: no key lies more levels below its hive root.
constexpr int64_t kMaxKeyLevels = 512;

// The user's root is a single row whose name contains a backslash. That works because HiveRoot
// looks it up whole and does not pass it through SplitPath.
std::u16string HiveRootName(Hive hive)
{
    return hive == Hive::LocalMachine ? std::u16string(u"HKEY_LOCAL_MACHINE") : u"HKEY_USERS\\" + CurrentUserName();
}

// The parts are views into `path`, which must outlive them. An empty path gives no parts and so
// means the starting key itself.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>& parts)
{
    parts.clear();
    if (path.empty())
        return ERROR_SUCCESS;
    for (size_t start = 0;;) {
        // For "A\B" the parts end at 1 and 3. For "A\" the second search starts at 2, which is
        // also the size, so the part is empty and the path is refused, as are a leading and a
        // doubled backslash.
        size_t end = std::min(path.find(u'\\', start), path.size());
        if (end == start)
            return ERROR_BAD_PATHNAME;
        parts.push_back(path.substr(start, end - start));
        if (end == path.size())
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

// `id` is written only on a match, and `parent` is a copy, so callers may pass the same variable
// for both and keep their place when nothing is found.
bool FindChild(db::Session& session, int64_t parent, std::u16string_view name, int64_t& id)
{
    auto find = session.Prepare("SELECT id FROM reg_key WHERE parent = ?1 AND fold = ?2");
    find.Bind(1, parent).Bind(2, FoldedUtf8(name));
    if (!find.Step())
        return false;
    id = find.Int(0);
    return true;
}

// Does not look for an existing key of that name; callers try FindChild first.
int64_t InsertKey(db::Session& session, int64_t parent, std::u16string_view name)
{
    session.Prepare("INSERT INTO reg_key (parent, name, fold, written) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, parent)
        .Bind(2, Utf16ToUtf8Lossless(name))
        .Bind(3, FoldedUtf8(name))
        .Bind(4, db::Now())
        .Run();
    return session.LastInsertId();
}

// How many levels below its hive root a key lies; past the limit the count stops, so a damaged
// store whose parents run in a circle still gives an answer.
int64_t LevelOf(db::Session& session, KeyId key)
{
    if (key.isRoot)
        return 0;
    // Each step adds the parent of the row before. For a key two levels down the rows are its
    // parent, the root and 0, and leaving out the 0 gives 2. The recursion can reach one row past
    // the limit, so parents in a circle count as 513 and Create refuses to go deeper.
    auto chain = session.Prepare(
        "WITH RECURSIVE up(id, level) AS (SELECT parent, 1 FROM reg_key WHERE id = ?1 "
        "UNION ALL SELECT reg_key.parent, up.level + 1 FROM reg_key JOIN up ON reg_key.id = up.id "
        "WHERE up.level <= ?2) SELECT count(*) FROM up WHERE id != 0");
    chain.Bind(1, key.id).Bind(2, kMaxKeyLevels);
    return chain.Step() ? chain.Int(0) : 0;
}

void TouchKey(db::Session& session, KeyId key)
{
    session.Prepare("UPDATE reg_key SET written = ?2 WHERE id = ?1").Bind(1, key.id).Bind(2, db::Now()).Run();
}

// Expects the columns name, type and data in this order; the queries of GetValue and ValueAt have
// to keep to it.
StoredValue ReadValue(const db::Statement& row)
{
    return {Utf8ToUtf16Lossless(row.Text(0)), static_cast<DWORD>(row.Int(1)), row.Blob(2)};
}

// Names are stored as UTF-8 but callers size their buffers in UTF-16 units: an accented e may take
// two bytes and still counts as 1.
DWORD Utf16Length(const std::string& utf8) { return static_cast<DWORD>(Utf8ToUtf16Lossless(utf8).size()); }

} // namespace

// Without `create` a missing root gives an id that matches no row, so reads find nothing. Pass
// `create` before writing, since InsertKey takes the parent id as it comes.
KeyId HiveRoot(db::Session& session, Hive hive, bool create)
{
    std::u16string name = HiveRootName(hive);
    int64_t id = 0;
    if (FindChild(session, 0, name, id))
        return {id, true};
    if (!create)
        return {kAbsentRoot, true};
    return {InsertKey(session, 0, name), true};
}

// A root counts as alive even when it has no row yet, and DeleteKey refuses to remove one.
LONG CheckAlive(db::Session& session, KeyId key)
{
    if (key.isRoot)
        return ERROR_SUCCESS;
    auto find = session.Prepare("SELECT 1 FROM reg_key WHERE id = ?1");
    find.Bind(1, key.id);
    return find.Step() ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// `out` is set only when the whole path is found. With an empty path it is `from` unchanged,
// including its root flag; after one step down the key is no longer a root.
LONG Open(db::Session& session, KeyId from, std::u16string_view path, KeyId& out)
{
    std::vector<std::u16string_view> parts;
    if (LONG status = SplitPath(path, parts); status != ERROR_SUCCESS)
        return status;
    KeyId key = from;
    for (std::u16string_view part : parts) {
        if (!FindChild(session, key.id, part, key.id))
            return ERROR_FILE_NOT_FOUND;
        key.isRoot = false;
    }
    out = key;
    return ERROR_SUCCESS;
}

LONG Create(db::Session& session, KeyId from, std::u16string_view path, KeyId& out, bool& created)
{
    std::vector<std::u16string_view> parts;
    if (LONG status = SplitPath(path, parts); status != ERROR_SUCCESS)
        return status;
    // Checked before the first insert so that a refusal leaves no half-built path. From a key at
    // level 510, "A\B" reaches 512 and passes, while "A\B\C" would reach 513 and is refused.
    if (LevelOf(session, from) + static_cast<int64_t>(parts.size()) > kMaxKeyLevels)
        return ERROR_INVALID_PARAMETER;
    KeyId key = from;
    created = false;
    for (std::u16string_view part : parts) {
        // Overwritten for each part, so the final value tells whether the last key is new. Once
        // one part is missing, those below it are created too. An empty path leaves it false.
        created = !FindChild(session, key.id, part, key.id);
        if (created)
            key.id = InsertKey(session, key.id, part);
        key.isRoot = false;
    }
    out = key;
    return ERROR_SUCCESS;
}

LONG DeleteKey(db::Session& session, KeyId key)
{
    if (key.isRoot)
        return ERROR_ACCESS_DENIED;
    auto child = session.Prepare("SELECT 1 FROM reg_key WHERE parent = ?1 LIMIT 1");
    child.Bind(1, key.id);
    if (child.Step())
        return ERROR_ACCESS_DENIED;
    // The values go along with the key, so that no rows stay behind under an id that no longer
    // exists.
    session.Prepare("DELETE FROM reg_value WHERE key = ?1").Bind(1, key.id).Run();
    session.Prepare("DELETE FROM reg_key WHERE id = ?1").Bind(1, key.id).Run();
    return ERROR_SUCCESS;
}

// The name in `out` has the stored spelling, which may differ in case from the one asked for.
LONG GetValue(db::Session& session, KeyId key, std::u16string_view name, StoredValue& out)
{
    auto find = session.Prepare("SELECT name, type, data FROM reg_value WHERE key = ?1 AND fold = ?2");
    find.Bind(1, key.id).Bind(2, FoldedUtf8(name));
    if (!find.Step())
        return ERROR_FILE_NOT_FOUND;
    out = ReadValue(find);
    return ERROR_SUCCESS;
}

// The upsert needs a unique constraint on key and fold. Writing "Port" and then "PORT" leaves one
// row, still named "Port", with the new type and data; its id stays too, and ValueAt sorts by
// that.
LONG SetValue(db::Session& session, KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data)
{
    // A value written again keeps the case of its name and its place in the enumeration.
    session
        .Prepare("INSERT INTO reg_value (key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
                 "ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data")
        .Bind(1, key.id)
        .Bind(2, Utf16ToUtf8Lossless(name))
        .Bind(3, FoldedUtf8(name))
        .Bind(4, type)
        .BindBlob(5, data)
        .Run();
    TouchKey(session, key);
    return ERROR_SUCCESS;
}

LONG DeleteValue(db::Session& session, KeyId key, std::u16string_view name)
{
    session.Prepare("DELETE FROM reg_value WHERE key = ?1 AND fold = ?2")
        .Bind(1, key.id)
        .Bind(2, FoldedUtf8(name))
        .Run();
    // Has to be read before TouchKey, whose UPDATE would replace the count. A value that was not
    // there leaves the key's time stamp alone.
    if (session.Changes() == 0)
        return ERROR_FILE_NOT_FOUND;
    TouchKey(session, key);
    return ERROR_SUCCESS;
}

// The index is a position in the current order, so adding or deleting a subkey between calls
// shifts the ones after it. Subkeys "b", "A" and "c" come back as A, b, c.
LONG SubkeyAt(db::Session& session, KeyId key, DWORD index, std::u16string& name, int64_t& written)
{
    auto find = session.Prepare("SELECT name, written FROM reg_key WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    find.Bind(1, key.id).Bind(2, index);
    if (!find.Step())
        return ERROR_NO_MORE_ITEMS;
    name = Utf8ToUtf16Lossless(find.Text(0));
    written = find.Int(1);
    return ERROR_SUCCESS;
}

// Deleting a value moves the later ones down: with a, b and c stored, removing b puts c at index
// 1.
LONG ValueAt(db::Session& session, KeyId key, DWORD index, StoredValue& out)
{
    auto find = session.Prepare("SELECT name, type, data FROM reg_value WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    find.Bind(1, key.id).Bind(2, index);
    if (!find.Step())
        return ERROR_NO_MORE_ITEMS;
    out = ReadValue(find);
    return ERROR_SUCCESS;
}

// Walks every subkey and value, because the longest name has to be measured in UTF-16 and SQL sees
// the stored UTF-8. Data sizes come from SQL, which spares loading the data itself.
LONG QueryInfo(db::Session& session, KeyId key, KeyInfo& info)
{
    info = {};
    auto subkeys = session.Prepare("SELECT name FROM reg_key WHERE parent = ?1");
    for (subkeys.Bind(1, key.id); subkeys.Step(); ++info.subkeys)
        info.maxSubkeyLength = std::max(info.maxSubkeyLength, Utf16Length(subkeys.Text(0)));
    auto values = session.Prepare("SELECT name, length(data) FROM reg_value WHERE key = ?1");
    for (values.Bind(1, key.id); values.Step(); ++info.values) {
        info.maxValueNameLength = std::max(info.maxValueNameLength, Utf16Length(values.Text(0)));
        info.maxValueLength = std::max(info.maxValueLength, static_cast<DWORD>(values.Int(1)));
    }
    auto self = session.Prepare("SELECT written FROM reg_key WHERE id = ?1");
    self.Bind(1, key.id);
    // A hive root not written yet has no row, so its time is 0, like its counts.
    info.written = self.Step() ? self.Int(0) : 0;
    return ERROR_SUCCESS;
}

} // namespace qx::store::tree
