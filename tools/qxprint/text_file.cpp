/*
 * Reads a whole file and turns its UTF-8 bytes into UTF-16, with CR and CRLF made into one
 * newline. ReadTextFile checks the size before it allocates, then hands the bytes to DecodeText,
 * which takes code points one by one from NextCodePoint. The first malformed sequence or
 * disallowed control character ends the work with a TextError, so no partial text is returned.
 */
#include "tools/qxprint/text_file.h"

#include <fstream>
#include <optional>

namespace qx::print {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point starting at bytes[at], advancing `at`; nullopt for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view bytes, size_t& at)
{
    const auto lead = static_cast<unsigned char>(bytes[at++]);
    if (lead < 0x80)
        return lead;
    // A byte from 0x80 to 0xBF cannot start a sequence and gets -1.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4 || bytes.size() - at < static_cast<size_t>(extra))
        return std::nullopt;
    // The mask keeps the payload bits of the lead. For E2 82 AC, extra is 2 and the mask 0x0F,
    // leaving 2; the next two bytes make it 0x82, then 0x20AC.
    char32_t value = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (!Continuation(byte))
            return std::nullopt;
        value = (value << 6) | (byte & 0x3F);
    }
    // Indexed by the number of extra bytes: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > kMaxCodePoint || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

bool AllowedControl(char32_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

void Append(std::u16string& text, char32_t c)
{
    if (c < 0x10000) {
        text.push_back(static_cast<char16_t>(c));
        return;
    }
    // U+1F600 becomes 0xF600 here, which splits into 0xD83D and 0xDE00.
    c -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

} // namespace

std::u16string DecodeText(std::string_view bytes, const std::string& name)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::u16string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        // NextCodePoint advances even when it fails, so the start is kept for the messages.
        const size_t start = at;
        const std::optional<char32_t> c = NextCodePoint(bytes, at);
        if (!c)
            throw TextError(name + " is not UTF-8 text (bad byte at offset " + std::to_string(start) + ")");
        if ((*c < 0x20 || *c == 0x7F) && !AllowedControl(*c))
            throw TextError(name + " is not text (control byte " + std::to_string(*c) + " at offset " +
                            std::to_string(start) + ")");
        if (*c == u'\r') {
            if (at < bytes.size() && bytes[at] == '\n')
                ++at;
            text.push_back(u'\n');
        } else {
            Append(text, *c);
        }
    }
    return text;
}

std::u16string ReadTextFile(const std::filesystem::path& path)
{
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error)
        throw TextError("cannot read " + path.string() + ": " + error.message());
    if (size > kMaxTextBytes)
        throw TextError(path.string() + " is larger than " + std::to_string(kMaxTextBytes >> 20) + " MB of text");
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    // A file that could not be opened, or that shrank after its size was taken, also fails here.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw TextError("cannot read " + path.string());
    return DecodeText(bytes, path.string());
}

} // namespace qx::print
