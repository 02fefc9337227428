/*
 * Answers reads from a table of changes made in this process, and from the host's environment only
 * for names the table does not hold. Setting and removing touch just the table, which a mutex
 * guards. Names compare without case in both places.
 */
#include "platform/win/environment.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

extern char** environ;

namespace {

// Makes names that differ only in case one key, so setting "PATH" after "Path" replaces the same
// entry.
struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return qx::CompareNoCase(a, b) < 0; }
};

// Variables set or removed in this process (std::nullopt: removed); everything else is
// read from the host environment.
std::mutex tableMutex;
std::map<std::u16string, std::optional<std::u16string>, NoCaseLess> changed;

bool IsValidName(std::u16string_view name)
{
    return !name.empty() && name.find(u'=') == std::u16string_view::npos;
}

std::optional<std::u16string> FromHost(std::u16string_view name)
{
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::u16string text = qx::Utf8ToUtf16(*entry);
        // The first "=" ends the name, so a value may hold more of them.
        const size_t equals = text.find(u'=');
        if (equals != std::u16string::npos && qx::EqualsNoCase(std::u16string_view(text).substr(0, equals), name))
            return text.substr(equals + 1);
    }
    return std::nullopt;
}

std::optional<std::u16string> Lookup(std::u16string_view name)
{
    std::lock_guard lock(tableMutex);
    // An entry ends the search even when it holds std::nullopt; going on to the host would bring a
    // removed variable back.
    if (const auto it = changed.find(std::u16string(name)); it != changed.end())
        return it->second;
    return FromHost(name);
}

} // namespace

extern "C" DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    return qx::CatchToLastError(DWORD{0}, [&]() -> DWORD {
        if (!name || !IsValidName(name) || (size > 0 && !buffer)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::optional<std::u16string> value = Lookup(name);
        if (!value) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        const auto needed = static_cast<DWORD>(value->size() + 1);
        // For "abcd" `needed` is 5: size 4 returns 5 and copies nothing, while size 5 copies the
        // terminator too and returns 4.
        if (size < needed)
            return needed;
        std::copy(value->c_str(), value->c_str() + needed, buffer);
        return needed - 1;
    });
}

extern "C" BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    return qx::CatchToLastError(FALSE, [&] {
        if (!name || !IsValidName(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard lock(tableMutex);
        // A removal is stored, not erased, so that it hides the host's value.
        changed[std::u16string(name)] = value ? std::optional<std::u16string>(value) : std::nullopt;
        return TRUE;
    });
}
