/*
 * Adds a directory to the process's "Path" by reading the whole list, testing it entry by entry
 * and writing it back longer when the directory is not there.
 */
#include "kmd/km_path.h"

#include <algorithm>

#include "platform/win/environment.h"
#include "platform/win/wide_string.h"

namespace {

constexpr char16_t kPathVariable[] = u"Path";
constexpr char16_t kSeparator = u';';

} // namespace

bool KMPathListContains(std::u16string_view list, std::u16string_view directory)
{
    // start may equal the list's size, so an empty entry after a final ";" is compared too: "a;"
    // gives "a" and then an empty entry.
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(kSeparator, start), list.size());
        if (qx::EqualsNoCase(list.substr(start, end - start), directory))
            return true;
        start = end + 1;
    }
    return false;
}

// The other entries keep their case: paths here are case-sensitive, so only the comparison
// ignores it.
BOOL KMAddToPath(const std::u16string& directory)
{
    const DWORD needed = GetEnvironmentVariableW(kPathVariable, nullptr, 0);
    if (needed == 0)
        return SetEnvironmentVariableW(kPathVariable, directory.c_str());
    std::u16string list(needed, u'\0');
    const DWORD length = GetEnvironmentVariableW(kPathVariable, list.data(), needed);
    // The first call's size counts the terminator, the second's length does not, so a length of
    // needed or more means the value grew in between.
    if (length >= needed || (length == 0 && needed > 1))
        return FALSE;
    list.resize(length);
    if (KMPathListContains(list, directory))
        return TRUE;
    list += kSeparator;
    list += directory;
    return SetEnvironmentVariableW(kPathVariable, list.c_str());
}
