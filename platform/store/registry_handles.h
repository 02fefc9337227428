#pragma once
// Registry key handles: the two predefined roots and the keys opened through them.
#include <optional>

#include "platform/store/key_tree.h"
#include "platform/store/registry.h"

namespace qx::store {

struct OpenKey {
    Hive hive = Hive::LocalMachine;
    KeyId key;  // key.isRoot: the hive root, found again on every use
    REGSAM access = 0;
};

std::optional<OpenKey> LookupKey(HKEY handle);
HKEY AddKeyHandle(const OpenKey& key);
bool CloseKeyHandle(HKEY handle);

// The handle's key inside a transaction; a hive root not yet written is created when `create`.
LONG ResolveKey(db::Session& session, const OpenKey& key, bool create, KeyId& out);

} // namespace qx::store
