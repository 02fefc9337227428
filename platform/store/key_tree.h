#pragma once
// The registry tree inside one database transaction: keys found by backslash-separated
// paths, compared without regard to case; values typed and kept byte for byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/database.h"

namespace qx::store {

enum class Hive { LocalMachine, CurrentUser };

// A key of the tree. A hive root may not exist yet: it then reads as an empty key.
struct KeyId {
    int64_t id = 0;
    bool isRoot = false;
};

struct StoredValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct KeyInfo {
    DWORD subkeys = 0;
    DWORD maxSubkeyLength = 0; // characters, without the terminating zero
    DWORD values = 0;
    DWORD maxValueNameLength = 0;
    DWORD maxValueLength = 0; // bytes
    int64_t written = 0;      // seconds since 1970
};

namespace tree {

KeyId HiveRoot(db::Session& session, Hive hive, bool create);

// ERROR_KEY_DELETED when the key went away since it was opened.
LONG CheckAlive(db::Session& session, KeyId key);

// ERROR_FILE_NOT_FOUND when a part is missing, ERROR_BAD_PATHNAME for an empty part.
LONG Open(db::Session& session, KeyId from, std::u16string_view path, KeyId& out);
// ERROR_INVALID_PARAMETER, with nothing created, for a key more than 512 levels below its hive root.
LONG Create(db::Session& session, KeyId from, std::u16string_view path, KeyId& out, bool& created);

// Fails with ERROR_ACCESS_DENIED while the key has subkeys, as the registry does.
LONG DeleteKey(db::Session& session, KeyId key);

LONG GetValue(db::Session& session, KeyId key, std::u16string_view name, StoredValue& out);
LONG SetValue(db::Session& session, KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
LONG DeleteValue(db::Session& session, KeyId key, std::u16string_view name);

// Subkeys in the order of their names (ignoring case), values in the order first written.
// ERROR_NO_MORE_ITEMS past the end.
LONG SubkeyAt(db::Session& session, KeyId key, DWORD index, std::u16string& name, int64_t& written);
LONG ValueAt(db::Session& session, KeyId key, DWORD index, StoredValue& out);

LONG QueryInfo(db::Session& session, KeyId key, KeyInfo& info);

} // namespace tree
} // namespace qx::store
