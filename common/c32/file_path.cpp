/*
 * Turns wide paths into host paths and joins them, taking either slash as a separator.
 */
#include "common/c32/file_path.h"

#include "platform/win/code_page.h"

#include <algorithm>

namespace qx::c32 {

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::string HostPath(std::u16string_view path)
{
    std::string host = Utf16ToUtf8(path);
    // In UTF-8 a backslash byte is never part of a longer sequence, so replacing after the
    // conversion leaves other characters intact.
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

std::u16string JoinPath(std::u16string_view directory, std::u16string_view name)
{
    if (directory.empty())
        return std::u16string(name);
    // "a/" and "//b" give "a/b".
    while (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    std::u16string joined(directory);
    if (!IsSeparator(joined.back()))
        joined += u'/';
    return joined + std::u16string(name);
}

} // namespace qx::c32
