#pragma once
// Conversion between 8-bit text and the internal characters. 8-bit text is UTF-8; widening
// decodes it (a bad byte becomes U+FFFD) and never yields more characters than it had bytes.
// Narrowing keeps one byte per character: ASCII as it is, anything else as '?', so an 8-bit
// buffer sized for the characters always holds the result.
#include <cstdint>

namespace qx::common {

// Decodes one UTF-8 sequence at s; returns its length in bytes and the code point.
int DecodeUtf8(const char* s, char32_t& codePoint);

// Copies s into d with the terminator, writing at most `capacity` characters in all.
template <class Internal>
void WidenInto(Internal* d, const char* s, uint32_t capacity)
{
    uint32_t used = 0;
    while (*s != 0) {
        if constexpr (sizeof(Internal) == 1) {
            if (used + 1 >= capacity)
                break;
            d[used++] = static_cast<Internal>(*s++);
        } else {
            char32_t cp = 0;
            const int length = DecodeUtf8(s, cp);
            const uint32_t units = cp > 0xFFFF ? 2 : 1;
            if (used + units >= capacity)
                break;
            if (units == 2) {
                d[used++] = static_cast<Internal>(0xD800 + ((cp - 0x10000) >> 10));
                d[used++] = static_cast<Internal>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                d[used++] = static_cast<Internal>(cp);
            }
            s += length;
        }
    }
    d[used] = Internal(0);
}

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
