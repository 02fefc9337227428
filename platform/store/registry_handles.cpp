/*
 * Turns HKEY values into the hive, key and access they stand for. LookupKey answers the two
 * predefined roots itself and finds the rest in the shared handle table, where AddKeyHandle put
 * them; ResolveKey then yields the key id inside a transaction.
 */
#include "platform/store/registry_handles.h"

#include "platform/win/handle_table.h"

namespace qx::store {
namespace {

class KeyHandle final : public HandleObject {
public:
    static constexpr HandleKind kKind = HandleKind::RegistryKey;
    explicit KeyHandle(const OpenKey& key) : key(key) {}
    HandleKind Kind() const override { return kKind; }

    const OpenKey key;
};

} // namespace

std::optional<OpenKey> LookupKey(HKEY handle)
{
    if (handle == HKEY_LOCAL_MACHINE)
        return OpenKey {Hive::LocalMachine, {0, true}, KEY_ALL_ACCESS};
    if (handle == HKEY_CURRENT_USER)
        return OpenKey {Hive::CurrentUser, {0, true}, KEY_ALL_ACCESS};
    // Returns a copy, so the result stays usable if the handle is closed meanwhile.
    if (auto found = HandleTable::Instance().Find<KeyHandle>(handle))
        return found->key;
    return std::nullopt;
}

HKEY AddKeyHandle(const OpenKey& key)
{
    return static_cast<HKEY>(HandleTable::Instance().Insert(std::make_shared<KeyHandle>(key)));
}

bool CloseKeyHandle(HKEY handle)
{
    return HandleTable::Instance().Remove<KeyHandle>(handle) != nullptr;
}

LONG ResolveKey(db::Session& session, const OpenKey& key, bool create, KeyId& out)
{
    if (key.key.isRoot) {
        out = tree::HiveRoot(session, key.hive, create);
        return ERROR_SUCCESS;
    }
    // An opened key may have been deleted since, hence the check in each transaction.
    out = key.key;
    return tree::CheckAlive(session, out);
}

} // namespace qx::store
