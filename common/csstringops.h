#pragma once
// The string routines behind the CS (8-bit) and CSi (internal character) exports, written
// once for both widths. Case and character classes follow ASCII in both widths. A null
// string reads as empty; a null destination is left alone.
#include <cstdint>
#include <limits>
#include <type_traits>

namespace qx::common {

template <class Ch>
using Unit = std::make_unsigned_t<Ch>;

template <class Ch>
constexpr bool IsUpperChar(Ch c)
{
    return c >= Ch('A') && c <= Ch('Z');
}

template <class Ch>
constexpr bool IsLowerChar(Ch c)
{
    return c >= Ch('a') && c <= Ch('z');
}

template <class Ch>
constexpr bool IsDigitChar(Ch c)
{
    return c >= Ch('0') && c <= Ch('9');
}

template <class Ch>
constexpr Ch ToUpperChar(Ch c)
{
    return IsLowerChar(c) ? Ch(c - Ch('a') + Ch('A')) : c;
}

template <class Ch>
constexpr Ch ToLowerChar(Ch c)
{
    return IsUpperChar(c) ? Ch(c - Ch('A') + Ch('a')) : c;
}

template <class Ch>
uint32_t Strlen(const Ch* s)
{
    uint32_t n = 0;
    if (s != nullptr) {
        while (s[n] != Ch(0))
            ++n;
    }
    return n;
}

template <class Ch>
Ch* Strcpy(Ch* d, const Ch* s)
{
    if (d == nullptr)
        return d;
    Ch* out = d;
    if (s != nullptr) {
        while (*s != Ch(0))
            *out++ = *s++;
    }
    *out = Ch(0);
    return d;
}

// `capacity` counts the destination's characters with the terminator: at most capacity - 1
// characters are copied and the result is always terminated (nothing is written for 0).
template <class Ch>
Ch* Strncpy(Ch* d, const Ch* s, uint32_t capacity)
{
    if (d == nullptr || capacity == 0)
        return d;
    uint32_t i = 0;
    if (s != nullptr) {
        for (; i + 1 < capacity && s[i] != Ch(0); ++i)
            d[i] = s[i];
    }
    d[i] = Ch(0);
    return d;
}

template <class Ch>
Ch* Strcat(Ch* d, const Ch* s)
{
    if (d != nullptr)
        Strcpy(d + Strlen(d), s);
    return d;
}

// -1, 0 or 1 over at most `limit` characters, compared unsigned after `fold`.
template <class Ch, class Fold>
int32_t CompareFolded(const Ch* a, const Ch* b, uint32_t limit, Fold fold)
{
    static constexpr Ch kEmpty[] = {Ch(0)};
    a = a == nullptr ? kEmpty : a;
    b = b == nullptr ? kEmpty : b;
    for (uint32_t i = 0; i < limit; ++i) {
        const auto x = static_cast<Unit<Ch>>(fold(a[i]));
        const auto y = static_cast<Unit<Ch>>(fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            break;
    }
    return 0;
}

template <class Ch>
constexpr Ch Same(Ch c)
{
    return c;
}

template <class Ch>
int32_t Strcmp(const Ch* a, const Ch* b)
{
    return CompareFolded(a, b, std::numeric_limits<uint32_t>::max(), Same<Ch>);
}

template <class Ch>
int32_t Strncmp(const Ch* a, const Ch* b, uint32_t n)
{
    return CompareFolded(a, b, n, Same<Ch>);
}

template <class Ch>
int32_t Strcmpi(const Ch* a, const Ch* b)
{
    return CompareFolded(a, b, std::numeric_limits<uint32_t>::max(), ToLowerChar<Ch>);
}

template <class Ch>
int32_t Strncmpi(const Ch* a, const Ch* b, uint32_t n)
{
    return CompareFolded(a, b, n, ToLowerChar<Ch>);
}

// The first occurrence of c; the terminator itself is found for c = 0.
template <class Ch>
Ch* Strchr(const Ch* s, Ch c)
{
    if (s == nullptr)
        return nullptr;
    for (;; ++s) {
        if (*s == c)
            return const_cast<Ch*>(s);
        if (*s == Ch(0))
            return nullptr;
    }
}

template <class Ch>
Ch* Strrchr(const Ch* s, Ch c)
{
    if (s == nullptr)
        return nullptr;
    const Ch* found = nullptr;
    for (;; ++s) {
        if (*s == c)
            found = s;
        if (*s == Ch(0))
            return const_cast<Ch*>(found);
    }
}

template <class Ch>
Ch* Strstr(const Ch* s, const Ch* t)
{
    if (s == nullptr || t == nullptr)
        return nullptr;
    const uint32_t n = Strlen(t);
    for (; *s != Ch(0) || n == 0; ++s) {
        if (Strncmp(s, t, n) == 0)
            return const_cast<Ch*>(s);
    }
    return nullptr;
}

// Splits s at any of the delimiters; a null s goes on with the string of the last call on
// this thread.
template <class Ch>
Ch* Strtok(Ch* s, const Ch* delimiters)
{
    thread_local Ch* rest = nullptr;
    Ch* p = s != nullptr ? s : rest;
    if (p == nullptr || delimiters == nullptr)
        return nullptr;
    while (*p != Ch(0) && Strchr(delimiters, *p) != nullptr)
        ++p;
    if (*p == Ch(0)) {
        rest = nullptr;
        return nullptr;
    }
    Ch* token = p;
    while (*p != Ch(0) && Strchr(delimiters, *p) == nullptr)
        ++p;
    if (*p != Ch(0))
        *p++ = Ch(0);
    rest = p;
    return token;
}

template <class Ch>
Ch* Inttotext(int32_t value, Ch* d)
{
    if (d == nullptr)
        return d;
    Ch digits[11];
    int count = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = Ch('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    Ch* out = d;
    if (value < 0)
        *out++ = Ch('-');
    while (count > 0)
        *out++ = digits[--count];
    *out = Ch(0);
    return d;
}

// Leading blanks, an optional sign, then decimal digits; the value saturates at the
// 32-bit range.
template <class Ch>
int32_t Texttoint(const Ch* s)
{
    if (s == nullptr)
        return 0;
    while (*s == Ch(' ') || *s == Ch('\t'))
        ++s;
    const bool negative = *s == Ch('-');
    if (*s == Ch('-') || *s == Ch('+'))
        ++s;
    const int64_t ceiling = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t value = 0;
    for (; IsDigitChar(*s); ++s) {
        value = value * 10 + (*s - Ch('0'));
        if (value > ceiling) {
            value = ceiling;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace qx::common
