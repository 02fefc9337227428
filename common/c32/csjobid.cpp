/*
 * Builds the "computer:user" text in two steps: each name is reduced to one safe byte per
 * character, then both are cut to share the 38 bytes left by the separator and the terminator.
 */
#include "common/c32/csjobid.h"

#include "common/c32/c32_status.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t kNameRoom = CSJobIdBytes - 2; // the separator and the terminator take two
constexpr size_t kHalfRoom = kNameRoom / 2;

bool IsSafe(char32_t c)
{
    return c >= 0x20 && c <= 0x7E && c != U'"' && c != U'\\';
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One byte per character of the name (a surrogate pair is one character).
std::string SafeText(LPCWSTR name, DWORD bytes)
{
    std::string text;
    if (name == nullptr)
        return text;
    const size_t limit = bytes / sizeof(WCHAR);
    for (size_t i = 0; i < limit && name[i] != u'\0'; ++i) {
        // Skipping to the low half makes a pair yield a single '_'; a lone surrogate also becomes
        // '_'.
        if (IsHighSurrogate(name[i]) && i + 1 < limit && IsLowSurrogate(name[i + 1]))
            ++i;
        text += IsSafe(name[i]) ? static_cast<char>(name[i]) : '_';
    }
    return text;
}

} // namespace

extern "C" int32_t CSGenerateJobID(LPSTR text, LPCWSTR computer, DWORD computerBytes, LPCWSTR user,
                                   DWORD userBytes)
{
    if (text == nullptr)
        return PerPrinterErrInvalidArgument;
    // Set first, so that running out of memory leaves an empty string.
    text[0] = '\0';
    try {
        std::string first = SafeText(computer, computerBytes);
        std::string second = SafeText(user, userBytes);
        // The computer name may use whatever the user name leaves, but at least 19 bytes. With 50
        // and 3 characters it gets 35; with 50 and 50 each gets 19.
        first.resize(std::min(first.size(), std::max(kHalfRoom, kNameRoom - std::min(second.size(), kNameRoom))));
        second.resize(std::min(second.size(), kNameRoom - first.size()));
        const std::string id = first + ":" + second;
        std::copy(id.begin(), id.end(), text);
        text[id.size()] = '\0';
        return 0;
    } catch (...) {
        return PerPrinterErrNoMemory;
    }
}
