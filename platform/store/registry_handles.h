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

// Runs work(session, key) in one transaction on the key of `hKey`, after checking the
// handle and that it was opened with the `needed` access. A write transaction creates a
// hive root not yet written (a failed write rolls it back again).
template <class Work>
LONG WithOpenKey(HKEY hKey, REGSAM needed, db::Mode mode, Work&& work)
{
    std::optional<OpenKey> key = LookupKey(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->access & needed))
        return ERROR_ACCESS_DENIED;
    return db::Run(mode, [&](db::Session& session) -> LONG {
        KeyId id;
        if (LONG alive = ResolveKey(session, *key, mode == db::Mode::Write, id); alive != ERROR_SUCCESS)
            return alive;
        return work(session, id);
    });
}

} // namespace qx::store
