/*
 * Reads and writes typed values under registry keys that are named by a scope and a path. A
 * SettingsKey holds no handle or key id, so each call finds its key again, and the key may vanish
 * or be made between calls. Get, Set and Delete go through WithKey, which finds the key and does
 * the work in one database run; the DWORD and string forms convert to and from bytes on top of Get
 * and Set. The Per... functions only build paths and touch nothing until a value is read or
 * written.
 */
#include "platform/store/settings.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/store/key_tree.h"
#include "platform/store/registry_guard.h"

namespace qx::store {
namespace {

Hive HiveOf(Scope scope) { return scope == Scope::Machine ? Hive::LocalMachine : Hive::CurrentUser; }

// Runs `work` on the key of `settings`; a missing key is ERROR_FILE_NOT_FOUND unless `create`.
template <class Work>
LONG WithKey(const SettingsKey& settings, bool create, Work&& work)
{
    return Guarded([&]() -> LONG {
        return db::Run(create ? db::Mode::Write : db::Mode::Read, [&](db::Session& session) -> LONG {
            KeyId root = tree::HiveRoot(session, HiveOf(settings.scope()), create);
            KeyId key;
            bool created = false;
            // The key is found and used in the same run, so its id cannot go stale before work
            // sees it. An error from either step becomes the result of the run.
            LONG found = create ? tree::Create(session, root, settings.path(), key, created)
                                : tree::Open(session, root, settings.path(), key);
            return found == ERROR_SUCCESS ? work(session, key) : found;
        });
    });
}

SettingsKey StoreKey(Scope scope, std::u16string_view rest)
{
    std::u16string path;
    // Room for both parts and the backslash: "Machine" gives 20 + 1 + 7 = 28 characters.
    path.reserve(kSettingsKeyPath.size() + 1 + rest.size());
    path.append(kSettingsKeyPath).append(1, u'\\').append(rest);
    return SettingsKey(scope, std::move(path));
}

} // namespace

LONG SettingsKey::Get(std::u16string_view name, Value& value) const
{
    return WithKey(*this, false, [&](db::Session& session, KeyId key) -> LONG {
        StoredValue stored;
        LONG status = tree::GetValue(session, key, name, stored);
        // The caller's value is replaced on success only; a failed read leaves it alone.
        if (status == ERROR_SUCCESS)
            value = {stored.type, std::move(stored.data)};
        return status;
    });
}

LONG SettingsKey::Set(std::u16string_view name, DWORD type, std::span<const BYTE> data) const
{
    return WithKey(*this, true, [&](db::Session& session, KeyId key) -> LONG {
        return tree::SetValue(session, key, name, type, data);
    });
}

LONG SettingsKey::Delete(std::u16string_view name) const
{
    return WithKey(*this, false, [&](db::Session& session, KeyId key) -> LONG {
        return tree::DeleteValue(session, key, name);
    });
}

std::optional<DWORD> SettingsKey::GetDword(std::u16string_view name) const
{
    Value value;
    // The size is checked as well as the type because the registry stores REG_DWORD data of any
    // length; the copy below needs exactly four bytes.
    if (Get(name, value) != ERROR_SUCCESS || value.type != REG_DWORD || value.data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD result = 0;
    std::memcpy(&result, value.data.data(), sizeof(result));
    return result;
}

LONG SettingsKey::SetDword(std::u16string_view name, DWORD value) const
{
    BYTE bytes[sizeof(DWORD)];
    // Copied in the machine's own byte order, the same way GetDword reads it.
    std::memcpy(bytes, &value, sizeof(bytes));
    return Set(name, REG_DWORD, bytes);
}

std::optional<std::u16string> SettingsKey::GetString(std::u16string_view name) const
{
    Value value;
    if (Get(name, value) != ERROR_SUCCESS || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return std::nullopt;
    // The division drops an odd last byte: 5 bytes give 2 characters.
    std::u16string text(value.data.size() / sizeof(char16_t), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), value.data.data(), text.size() * sizeof(char16_t));
    // Without a zero, find returns npos, the largest size, and min keeps the whole text. With
    // "ab", a zero and "c", find returns 2 and "ab" is left.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

LONG SettingsKey::SetString(std::u16string_view name, std::u16string_view value) const
{
    // One character more than the text, filled with zeros, supplies the terminator: "vp_cap"
    // becomes (6 + 1) * 2 = 14 bytes.
    std::vector<BYTE> bytes((value.size() + 1) * sizeof(char16_t), 0);
    if (!value.empty())
        std::memcpy(bytes.data(), value.data(), value.size() * sizeof(char16_t));
    return Set(name, REG_SZ, bytes);
}

SettingsKey PerMachine() { return StoreKey(Scope::Machine, u"Machine"); }
// Has the same path as PerMachine but lies in the other hive, so the two share no values.
SettingsKey PerUserMachine() { return StoreKey(Scope::User, u"Machine"); }
SettingsKey PerSpooler() { return StoreKey(Scope::Machine, u"Spooler"); }
SettingsKey PerPUMP() { return StoreKey(Scope::Machine, u"PUMP"); }
SettingsKey PerDDIProfiler() { return StoreKey(Scope::Machine, u"DDIProfiler"); }

SettingsKey PerUserComboSetting(std::u16string_view setName, std::u16string_view printerName)
{
    // The printer comes first, so the sets of one printer lie together under its key. Both names
    // pass through KeyNameOf, which keeps each to a single level.
    return StoreKey(Scope::User, u"PrinterComboSettings\\" + KeyNameOf(printerName) + u"\\" + KeyNameOf(setName));
}

SettingsKey PerUserFriendlyName(std::u16string_view printerName)
{
    return StoreKey(Scope::User, u"Printers\\" + KeyNameOf(printerName));
}

LONG AdoptSharedComboSetting(std::u16string_view setName, std::u16string_view printerName)
{
    const SettingsKey own = PerUserComboSetting(setName, printerName);
    const SettingsKey shared = StoreKey(Scope::User, u"ComboSettings\\" + KeyNameOf(setName));
    // Any failure to open counts as "does not exist".
    const auto exists = [](db::Session& session, const SettingsKey& settings, KeyId& key) {
        return tree::Open(session, tree::HiveRoot(session, Hive::CurrentUser, false), settings.path(), key) ==
               ERROR_SUCCESS;
    };
    // Looks first in read mode, so the usual case, with nothing to copy, needs no write run.
    // ERROR_FILE_NOT_FOUND is a signal here that a copy is needed and does not reach the caller.
    const LONG needed = Guarded([&]() -> LONG {
        return db::Run(db::Mode::Read, [&](db::Session& session) -> LONG {
            KeyId key;
            return !exists(session, own, key) && exists(session, shared, key) ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
        });
    });
    if (needed == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return Guarded([&]() -> LONG {
        return db::Run(db::Mode::Write, [&](db::Session& session) -> LONG {
            KeyId from, to;
            bool created = false;
            // Checked again because another process may have made the printer's set, or removed
            // the shared one, between the two runs. Without this the copy could overwrite newer
            // values.
            if (exists(session, own, to) || !exists(session, shared, from))
                return ERROR_SUCCESS;
            if (const LONG made = tree::Create(session, tree::HiveRoot(session, Hive::CurrentUser, true), own.path(),
                                               to, created);
                made != ERROR_SUCCESS)
                return made;
            StoredValue value;
            // Copies values in index order, which keeps the order they were written in; subkeys
            // are not copied. A failed write ends the run with an error, so the new key is taken
            // back too. A half-filled set would otherwise count as existing and never be
            // completed.
            for (DWORD index = 0; tree::ValueAt(session, from, index, value) == ERROR_SUCCESS; ++index)
                if (const LONG copied = tree::SetValue(session, to, value.name, value.type, value.data);
                    copied != ERROR_SUCCESS)
                    return copied;
            return ERROR_SUCCESS;
        });
    });
}

// Turns \\server\QX7 into ,,server,QX7, which is one level instead of several. An empty name stays
// empty and is refused later as a bad path.
std::u16string KeyNameOf(std::u16string_view name)
{
    std::u16string key(name);
    std::replace(key.begin(), key.end(), u'\\', u',');
    return key;
}

} // namespace qx::store
