#pragma once
// Conversion between 8-bit text and the internal characters. 8-bit text is UTF-8; widening
// decodes it with the system's conversion (a bad sequence becomes U+FFFD) and never yields
// more characters than it had bytes. Narrowing keeps one byte per character: ASCII as it
// is, anything else as '?', so an 8-bit buffer sized for the characters always holds the result.
#include <cstdint>

namespace qx::common {

// Copies s into d with the terminator, writing at most `capacity` characters in all (at
// least 1). 8-bit text is copied byte for byte; a UTF-16 surrogate pair that does not fit
// whole is left out.
void WidenInto(char* d, const char* s, uint32_t capacity);
void WidenInto(char16_t* d, const char* s, uint32_t capacity);

template <class Internal>
void NarrowInto(char* d, const Internal* s)
{
    char* out = d;
    for (; *s != Internal(0); ++s) {
        if constexpr (sizeof(Internal) == 1) {
            *out++ = static_cast<char>(*s);
        } else {
            const bool pairStart = *s >= 0xD800 && *s <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF;
            *out++ = *s < 0x80 ? static_cast<char>(*s) : '?';
            if (pairStart)
                ++s;
        }
    }
    *out = 0;
}

} // namespace qx::common
