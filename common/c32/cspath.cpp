/*
 * Joins a directory and a name in buffers the caller owns, and cuts strings to a given length.
 * Both join calls build the result in a temporary string before copying it with qx::CopyBounded,
 * and turn an exception into FALSE so that none crosses the C interface.
 */
#include "common/c32/cspath.h"

#include "common/c32/file_path.h"
#include "platform/win/wide_string.h"

extern "C" {

BOOL CSPathBuild(LPWSTR out, LPCWSTR directory, LPCWSTR name, DWORD characters)
{
    if (out == nullptr || characters == 0)
        return FALSE;
    try {
        if (directory == nullptr || name == nullptr || !qx::CopyBounded(out, characters, qx::c32::JoinPath(directory, name))) {
            out[0] = u'\0';
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        out[0] = u'\0';
        return FALSE;
    }
}

BOOL CSPathCat(LPWSTR directory, LPCWSTR name, DWORD characters)
{
    if (directory == nullptr || name == nullptr || characters == 0)
        return FALSE;
    try {
        // The search stops at the buffer's end, so length() runs only when a terminator lies
        // inside. Without one the view covers the whole buffer and the next test refuses it.
        const std::u16string_view current(directory, std::char_traits<char16_t>::find(directory, characters, u'\0')
                                                         ? std::char_traits<char16_t>::length(directory)
                                                         : characters);
        if (current.size() == characters)
            return FALSE;
        const std::u16string joined = qx::c32::JoinPath(current, name);
        // Tested before copying, so a refusal leaves the directory as it was: "/abc" and "1234567"
        // join to 12 characters, which need a buffer of 13.
        if (joined.size() >= characters)
            return FALSE;
        return qx::CopyBounded(directory, characters, joined) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

LPWSTR CSTruncateString(DWORD count, LPCWSTR source, LPWSTR target)
{
    if (target == nullptr)
        return target;
    DWORD copied = 0;
    for (; source != nullptr && copied < count && source[copied] != u'\0'; ++copied)
        target[copied] = source[copied];
    // `copied` is at most `count`, so the terminator lands at index `count` at the furthest; a
    // null source gives an empty string.
    target[copied] = u'\0';
    return target;
}

} // extern "C"
