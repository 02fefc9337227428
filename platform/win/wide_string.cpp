/*
 * Compares, measures, copies and case-converts UTF-16 strings. The qx functions work on views that
 * carry their length, while the extern "C" functions take null-terminated pointers and settle null
 * before they pass the work on. All case changes go through the same two per-character folds, and
 * both kinds of comparison share one template that differs only in the fold it is given. No state
 * is kept between calls.
 */
#include "platform/win/wide_string.h"

#include <algorithm>

namespace {

constexpr uintptr_t kSingleCharLimit = 0x10000;

bool IsLatinUpper(char16_t c)
{
    // 0xD7, the multiplication sign, sits among the capitals; folding it would turn it into 0xF7,
    // the division sign.
    return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLatinLower(char16_t c)
{
    // 0xFF stays out because subtracting 0x20 would give 0xDF, which is a different letter.
    return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

// Null strings order before all others, as the system's comparisons treat them.
int CompareNulls(const void* a, const void* b)
{
    // Callers come here only when at least one side is null, so equal pointers mean that both are.
    return a == b ? 0 : (a ? 1 : -1);
}

template <class Fold>
int CompareFolded(std::u16string_view a, std::u16string_view b, Fold fold)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal here, so the shorter string goes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class Convert>
LPWSTR ConvertCase(LPWSTR textOrChar, Convert convert)
{
    const auto value = reinterpret_cast<uintptr_t>(textOrChar);
    // Such a value must not be dereferenced. Null lands here too and comes back as null, since 0
    // folds to 0.
    if (value < kSingleCharLimit)
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(convert(static_cast<char16_t>(value))));
    for (LPWSTR p = textOrChar; *p; ++p)
        *p = convert(*p);
    return textOrChar;
}

char16_t Identity(char16_t c)
{
    return c;
}

} // namespace

namespace qx {

char16_t ToLowerChar(char16_t c)
{
    // The two cases lie 0x20 apart in both ranges: 0xC9 becomes 0xE9.
    return IsLatinUpper(c) ? static_cast<char16_t>(c + 0x20) : c;
}

char16_t ToUpperChar(char16_t c)
{
    return IsLatinLower(c) ? static_cast<char16_t>(c - 0x20) : c;
}

std::u16string ToLower(std::u16string_view s)
{
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), ToLowerChar);
    return out;
}

std::u16string ToUpper(std::u16string_view s)
{
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), ToUpperChar);
    return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    return CompareFolded(a, b, ToLowerChar);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    // Folding maps one unit to one unit, so strings of different length can never be equal.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string_view View(const char16_t* s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

bool CopyBounded(char16_t* target, size_t capacity, std::u16string_view source)
{
    if (capacity == 0)
        return false;
    // One place is kept for the terminator: capacity 3 takes "ab" from "abcdef" and reports the
    // cut.
    const size_t count = std::min(source.size(), capacity - 1);
    std::copy_n(source.data(), count, target);
    target[count] = u'\0';
    return count == source.size();
}

} // namespace qx

extern "C" int lstrlenW(LPCWSTR s)
{
    return static_cast<int>(qx::View(s).size());
}

extern "C" LPWSTR lstrcpyW(LPWSTR target, LPCWSTR source)
{
    if (!target || !source)
        return nullptr;
    // The extra character is the terminator. The target needs room for it, and the two ranges must
    // not overlap.
    return std::char_traits<char16_t>::copy(target, source, lstrlenW(source) + 1);
}

extern "C" LPWSTR lstrcpynW(LPWSTR target, LPCWSTR source, int maxLength)
{
    if (!target || !source)
        return nullptr;
    // A limit of zero or less leaves the target untouched, without even a terminator.
    if (maxLength > 0) {
        int i = 0;
        for (; i < maxLength - 1 && source[i]; ++i)
            target[i] = source[i];
        target[i] = u'\0';
    }
    return target;
}

extern "C" LPWSTR lstrcatW(LPWSTR target, LPCWSTR source)
{
    if (!target || !source)
        return nullptr;
    // The target must already be terminated, as its length decides where the source is appended.
    lstrcpyW(target + lstrlenW(target), source);
    return target;
}

extern "C" int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return CompareNulls(a, b);
    return CompareFolded(a, b, Identity);
}

extern "C" int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return CompareNulls(a, b);
    return qx::CompareNoCase(a, b);
}

extern "C" LPWSTR CharLowerW(LPWSTR textOrChar)
{
    return ConvertCase(textOrChar, qx::ToLowerChar);
}

extern "C" LPWSTR CharUpperW(LPWSTR textOrChar)
{
    return ConvertCase(textOrChar, qx::ToUpperChar);
}
