/*
 * Hands out pieces of one buffer, one after another behind the records, and copies strings and
 * blobs into them. Every piece comes from Reserve, which moves the offset on even without a
 * buffer, so measuring and writing agree when both make the same calls in the same order. The
 * buffer must be as large as measured.
 */
#include "platform/spool/info_packer.h"

#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

namespace qx::spool {

BYTE* InfoPacker::Reserve(size_t size, size_t alignment)
{
    // Rounds the offset up: 13 used at alignment 8 gives 20 / 8 * 8 = 16.
    used_ = (used_ + alignment - 1) / alignment * alignment;
    BYTE* at = buffer_ ? buffer_ + used_ : nullptr;
    used_ += size;
    return at;
}

LPWSTR InfoPacker::String(std::u16string_view text)
{
    BYTE* at = Reserve((text.size() + 1) * sizeof(char16_t), alignof(char16_t));
    if (at) {
        if (!text.empty())
            std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
        std::memset(at + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
    }
    return reinterpret_cast<LPWSTR>(at);
}

LPWSTR InfoPacker::MultiString(const std::vector<std::u16string>& texts)
{
    // An empty list still reads as a list: two zeros.
    LPWSTR first = String(texts.empty() ? std::u16string_view() : std::u16string_view(texts.front()));
    for (size_t i = 1; i < texts.size(); ++i)
        String(texts[i]);
    String(u"");
    return first;
}

BYTE* InfoPacker::Bytes(std::span<const BYTE> bytes)
{
    BYTE* at = Reserve(bytes.size(), 8);
    if (at && !bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    return at;
}

LPSTR InfoPacker::Ansi(LPCWSTR text)
{
    if (!text)
        return nullptr;
    const std::string utf8 = Utf16ToUtf8(View(text));
    BYTE* at = Reserve(utf8.size() + 1, 1);
    if (at)
        std::memcpy(at, utf8.c_str(), utf8.size() + 1);
    return reinterpret_cast<LPSTR>(at);
}

LPSTR InfoPacker::AnsiMultiString(LPCWSTR texts)
{
    if (!texts)
        return nullptr;
    // Each text with its zero, then the empty text that ends the list; an empty list still
    // reads as a list: two zeros.
    const bool empty = *texts == 0;
    LPSTR first = Ansi(texts);
    // For the list A, B this writes B, then the empty text it stops at.
    while (*texts) {
        texts += View(texts).size() + 1;
        Ansi(texts);
    }
    if (empty)
        Ansi(u"");
    return first;
}

} // namespace qx::spool
