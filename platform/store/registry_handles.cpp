#include "platform/store/registry_handles.h"

#include "platform/store/handle_table.h"

namespace qx::store {
namespace {

HandleTable<OpenKey>& Table()
{
    static HandleTable<OpenKey> table(0x10000000);
    return table;
}

} // namespace

std::optional<OpenKey> LookupKey(HKEY handle)
{
    if (handle == HKEY_LOCAL_MACHINE)
        return OpenKey {Hive::LocalMachine, {0, true}, KEY_ALL_ACCESS};
    if (handle == HKEY_CURRENT_USER)
        return OpenKey {Hive::CurrentUser, {0, true}, KEY_ALL_ACCESS};
    if (auto found = Table().Find(handle))
        return *found;
    return std::nullopt;
}

HKEY AddKeyHandle(const OpenKey& key)
{
    return static_cast<HKEY>(Table().Add(std::make_shared<OpenKey>(key)));
}

bool CloseKeyHandle(HKEY handle)
{
    return Table().Remove(handle) != nullptr;
}

LONG ResolveKey(db::Session& session, const OpenKey& key, bool create, KeyId& out)
{
    if (key.key.isRoot) {
        out = tree::HiveRoot(session, key.hive, create);
        return ERROR_SUCCESS;
    }
    out = key.key;
    return tree::CheckAlive(session, out);
}

} // namespace qx::store
