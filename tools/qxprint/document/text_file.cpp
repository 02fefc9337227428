#include "tools/qxprint/document/text_file.h"

#include <cerrno>
#include <fstream>

#include "platform/win/code_page.h"
#include "tools/qxprint/document/combining_marks.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

bool AllowedControl(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

} // namespace

std::optional<std::u16string> DecodeUtf8(std::string_view bytes)
{
    // Malformed bytes decode to replacement characters, which do not encode back to them.
    std::u16string decoded = Utf8ToUtf16(bytes);
    if (Utf16ToUtf8(decoded) != bytes)
        return std::nullopt;
    return decoded;
}

std::u16string DecodeText(std::string_view bytes, const std::string& name)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const std::optional<std::u16string> utf16 = DecodeUtf8(bytes);
    if (!utf16)
        throw TextError(name + " is neither UTF-8 text nor a PNG, PPM or PGM image");
    const std::u16string& decoded = *utf16;
    std::u16string text;
    text.reserve(decoded.size());
    // Where the person finds a character in an editor: its line and its place in the line,
    // both from 1, in characters (a pair of UTF-16 units is one).
    size_t line = 1;
    size_t column = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i];
        if (c < 0xDC00 || c > 0xDFFF)
            ++column;
        if ((c < 0x20 || c == 0x7F) && !AllowedControl(c))
            throw TextError(name + " is not text (control character " + std::to_string(c) + " at line " +
                            std::to_string(line) + ", character " + std::to_string(column) +
                            "): print it from the program that made it, or remove that character");
        const bool crBeforeLf = c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n';
        if (crBeforeLf)
            continue;
        text.push_back(c == u'\r' ? u'\n' : c);
        if (text.back() == u'\n') {
            ++line;
            column = 0;
        }
    }
    return Composed(text);
}

std::u16string ReadTextFile(const std::filesystem::path& path)
{
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error)
        throw TextError("cannot read " + path.string() + ": " + WhyNotRead(error.value(), path));
    if (size > kMaxTextBytes)
        throw TextError(path.string() + " is larger than " + std::to_string(kMaxTextBytes >> 20) + " MB of text");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw TextError("cannot read " + path.string() + ": " +
                        (errno != 0 ? WhyNotRead(errno, path) : "it grew shorter as it was read: print it again"));
    return DecodeText(bytes, path.string());
}

} // namespace qx::print
