/*
 * Copies 8-bit text into a bounded buffer of either character width, cutting it to fit and always
 * terminating it.
 */
#include "common/csconvert.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/win/code_page.h"

namespace qx::common {

void WidenInto(char* d, const char* s, uint32_t capacity)
{
    const std::string_view bytes(s);
    const size_t count = std::min<size_t>(bytes.size(), capacity - 1);
    std::copy_n(bytes.data(), count, d);
    d[count] = 0;
}

void WidenInto(char16_t* d, const char* s, uint32_t capacity)
{
    const std::u16string wide = Utf8ToUtf16(s);
    // With capacity 3, a letter followed by a surrogate pair yields the letter alone.
    const size_t count = WholeCharacterPrefixLength(std::u16string_view(wide), capacity - 1);
    std::copy_n(wide.data(), count, d);
    d[count] = 0;
}

} // namespace qx::common
