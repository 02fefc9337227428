#pragma once
// UTF-16 names as the store keeps them: UTF-8 text in the database (lone surrogates
// kept as their three-byte forms, so every UTF-16 string comes back unchanged) and an
// upper-cased twin for case-insensitive matching.
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace qx::store {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The case-insensitive matching form of a name: upper-cased, then UTF-8.
std::string FoldedUtf8(std::u16string_view text);

// A caller's zero-terminated string; null reads as empty.
std::u16string_view View(LPCWSTR text);

} // namespace qx::store
