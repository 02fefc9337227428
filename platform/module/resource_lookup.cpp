// FindResource, LoadResource, LockResource, SizeofResource and FreeResource over the
// resource tables a module registered. A resource handle is the address of its table entry.
#include "platform/module/module_registry.h"
#include "platform/module/resource.h"
#include "platform/module/resource_name.h"
#include "platform/win/last_error.h"

#include <optional>

namespace qx::module {
namespace {

constexpr WORD kNeutralLanguage = 0;
constexpr WORD kEnglishUnitedStates = 1033;

// Lower is preferred when no particular language is asked for.
int LanguageRank(WORD language)
{
    return language == kNeutralLanguage ? 0 : language == kEnglishUnitedStates ? 1 : 2;
}

// Gathers the result of one lookup while Consider is fed the entries of all the module's tables.
// The two flags record how far any entry got, type first and then name, so that a failure can say
// which part was missing.
struct Search {
    LPCWSTR type;
    LPCWSTR name;
    WORD language; // kNeutralLanguage: any, by LanguageRank
    bool typeSeen = false;
    bool nameSeen = false;
    const QxResourceEntry* best = nullptr;

    void Consider(const QxResourceEntry& entry)
    {
        if (!ResourceNameMatches(entry.type, type))
            return;
        typeSeen = true;
        if (!ResourceNameMatches(entry.id, name))
            return;
        nameSeen = true;
        if (language != kNeutralLanguage) {
            // With an exact language the first matching entry wins; later duplicates are ignored.
            if (entry.language == language && best == nullptr)
                best = &entry;
        } else if (best == nullptr || LanguageRank(entry.language) < LanguageRank(best->language)) {
            // The strict comparison keeps the earlier of two equally ranked entries. Entries in
            // the order 1031, 1033, 0 have ranks 2, 1, 0, so each replaces the one before and the
            // neutral one stays.
            best = &entry;
        }
    }

    // Meaningful only while best is null. A search for the neutral language never gets as far as
    // the language error, because its first name match already sets best.
    DWORD Failure() const
    {
        return !typeSeen ? ERROR_RESOURCE_TYPE_NOT_FOUND
               : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                           : ERROR_RESOURCE_LANG_NOT_FOUND;
    }
};

std::span<const QxResourceEntry> EntriesOf(const QxResourceTable* table)
{
    // A table without entries, such as one that only has strings, yields an empty span whatever
    // its count says.
    if (table->entries == nullptr)
        return {};
    return {table->entries, table->entryCount};
}

HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    const std::optional<ModuleRecord> record = ModuleRegistry::Instance().Find(module);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Search search{type, name, language};
    // No early exit: a later table may hold an entry in a preferred language.
    for (const QxResourceTable* table : record->resources) {
        for (const QxResourceEntry& entry : EntriesOf(table))
            search.Consider(entry);
    }
    if (search.best == nullptr)
        SetLastError(search.Failure());
    return reinterpret_cast<HRSRC>(const_cast<QxResourceEntry*>(search.best));
}

// The entry behind a resource handle, when the handle is one of `module`'s.
const QxResourceEntry* EntryOf(HMODULE module, HRSRC resource)
{
    const std::optional<ModuleRecord> record = ModuleRegistry::Instance().Find(module);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Compared as integers because the caller may pass any value as a handle, including one that
    // points into no table.
    const auto wanted = reinterpret_cast<uintptr_t>(resource);
    for (const QxResourceTable* table : record->resources) {
        const std::span<const QxResourceEntry> entries = EntriesOf(table);
        const auto first = reinterpret_cast<uintptr_t>(entries.data());
        const uintptr_t offset = wanted - first;
        // The first test rules out a difference that wrapped below zero, the second an address
        // past the table, the third one inside an entry. With 56-byte entries, offset 112 is the
        // third entry and 113 is refused.
        if (wanted >= first && offset < entries.size_bytes() && offset % sizeof(QxResourceEntry) == 0)
            return &entries[offset / sizeof(QxResourceEntry)];
    }
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
}

} // namespace
} // namespace qx::module

using namespace qx::module;

extern "C" {

// Name comes before type here but after it in FindResourceExW. Both have the same pointer type, so
// the compiler does not notice a swap.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    return qx::CatchToLastError<HRSRC>(nullptr, [&] { return Find(module, type, name, kNeutralLanguage); });
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    return qx::CatchToLastError<HRSRC>(nullptr, [&] { return Find(module, type, name, language); });
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    return qx::CatchToLastError<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
        const QxResourceEntry* entry = EntryOf(module, resource);
        if (entry == nullptr)
            return nullptr;
        // An entry without data returns null like a bad handle, so it needs an error of its own;
        // for a bad handle EntryOf has already set one.
        if (entry->data == nullptr)
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return const_cast<unsigned char*>(entry->data);
    });
}

LPVOID LockResource(HGLOBAL loaded)
{
    // LoadResource already returns the address of the data, so there is nothing to lock and null
    // passes through.
    return loaded;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    return qx::CatchToLastError<DWORD>(0, [&]() -> DWORD {
        const QxResourceEntry* entry = EntryOf(module, resource);
        // Zero can also be the true size of an entry; only for a bad handle does EntryOf set the
        // last error.
        return entry ? entry->size : 0;
    });
}

BOOL FreeResource(HGLOBAL /*loaded*/)
{
    return FALSE;
}

} // extern "C"
