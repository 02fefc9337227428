/*
 * Writes and reads fixed-size text fields through byte copies.
 */
#include "ui/settings/packed_text.h"

#include <algorithm>
#include <cstring>

#include "platform/win/wide_string.h"

namespace qx::settings {

void CopyText(void* field, size_t chars, const WCHAR* text)
{
    if (chars == 0)
        return;
    std::memset(field, 0, chars * sizeof(WCHAR));
    const std::u16string_view source = qx::View(text);
    // Four characters of room turn "ABCDE" into "ABC" and a terminator.
    std::memcpy(field, source.data(), std::min(source.size(), chars - 1) * sizeof(WCHAR));
}

std::u16string ReadText(const void* field, size_t chars)
{
    std::u16string text(chars, u'\0');
    std::memcpy(text.data(), field, chars * sizeof(WCHAR));
    // Without a terminator `find` returns npos, and the minimum keeps the whole field.
    text.resize(std::min(text.find(u'\0'), chars));
    return text;
}

} // namespace qx::settings
