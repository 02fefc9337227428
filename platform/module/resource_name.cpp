/*
 * Decides whether a requested type or name means the same as a stored one, by first reducing the
 * request to either a number or a text.
 */
#include "platform/module/resource_name.h"

#include "platform/module/resource.h"
#include "platform/win/wide_string.h"

#include <optional>
#include <string_view>

namespace qx::module {
namespace {

// "#123" -> 123; nullopt when the rest is not a decimal number that fits 16 bits.
std::optional<WORD> NumberAfterHash(std::u16string_view text)
{
    // At most five digits after the hash, so value stays within 99999 and cannot overflow before
    // the 16-bit check.
    if (text.size() < 2 || text.size() > 6 || text[0] != u'#')
        return std::nullopt;
    DWORD value = 0;
    for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value <= 0xFFFF ? std::optional(static_cast<WORD>(value)) : std::nullopt;
}

} // namespace

bool ResourceNameMatches(const QxResourceName& stored, LPCWSTR requested)
{
    std::optional<WORD> id;
    std::u16string_view text;
    if (IS_INTRESOURCE(requested)) {
        id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(requested));
    } else {
        text = requested;
        id = NumberAfterHash(text);
    }
    if (stored.name == nullptr)
        return id && *id == stored.id;
    // A request that reads as a number never matches a stored string, not even one spelled "#123";
    // "#27x8" is no number and is compared as text.
    return !id && qx::EqualsNoCase(stored.name, text);
}

} // namespace qx::module
