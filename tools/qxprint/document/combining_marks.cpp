#include "tools/qxprint/document/combining_marks.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

#include "platform/win/code_page.h"

namespace qx::print {

std::u16string Composed(std::u16string_view text)
{
    const std::string utf8 = Utf16ToUtf8(text);
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                     &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
    // Text the host has decoded is whole UTF-8: a failure here can only be memory, and the
    // text then prints as it was given.
    if (length < 0)
        return std::u16string(text);
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(composed), static_cast<size_t>(length)));
}

bool IsCombiningMark(char16_t c)
{
    const utf8proc_category_t category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME;
}

} // namespace qx::print
