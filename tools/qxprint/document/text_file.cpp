#include "tools/qxprint/document/text_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/win/code_page.h"
#include "tools/qxprint/document/combining_marks.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

bool AllowedControl(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The name as a shell takes it as one word: quoted where it holds anything but letters,
// digits and . / _ - +.
std::string ShellWord(const std::string& name)
{
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || std::strchr("./_-+", c) != nullptr;
        }))
        return name;
    std::string quoted = "'";
    for (const char c : name)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The iconv command that writes the file as UTF-8 beside it ("notes.txt" to "notes-utf8.txt").
// A name that begins with "-" is given from its folder, as no option.
std::string Conversion(const std::string& encoding, const std::string& name)
{
    const std::filesystem::path path(name.starts_with('-') ? "./" + name : name);
    const std::filesystem::path converted =
        path.parent_path() / (path.stem().string() + "-utf8" + path.extension().string());
    return "iconv -f " + encoding + " -t utf-8 " + ShellWord(path.string()) + " > " + ShellWord(converted.string());
}

// Text in a Unicode encoding other than UTF-8, as its byte-order mark tells: the encoding's
// name, and iconv's.
std::optional<std::pair<const char*, const char*>> UnicodeByMark(std::string_view bytes)
{
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
        return std::pair{"UTF-32", "utf-32"};
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return std::pair{"UTF-16", "utf-16"};
    return std::nullopt;
}

// Bytes that are not UTF-8, told by what they probably are: text of another encoding, which
// iconv converts (UTF-16 or UTF-32 by its byte-order mark, else an older one-byte encoding of
// Western Europe where no byte is a control character), or no text at all.
std::string NotUtf8(std::string_view bytes, const std::string& name)
{
    if (const auto unicode = UnicodeByMark(bytes))
        return name + " is " + unicode->first + " text (it begins with " + unicode->first +
               "'s byte-order mark), and text is printed from UTF-8: convert it, as with " +
               Conversion(unicode->second, name) + ", and print the new file";
    const auto byteIn = [&](const auto& holds) {
        return std::any_of(bytes.begin(), bytes.end(), [&](char c) { return holds(static_cast<unsigned char>(c)); });
    };
    if (byteIn([](unsigned char c) { return (c < 0x20 || c == 0x7F) && !AllowedControl(c); }))
        return name + " is neither UTF-8 text nor a PNG, PPM or PGM image: print it from the program that made it";
    // Windows-1252 has letters and punctuation (curly quotes, the euro sign) where Latin-1 has
    // control characters that no text holds.
    const bool windows = byteIn([](unsigned char c) { return c >= 0x80 && c <= 0x9F; });
    return name + " is not UTF-8 text, and text is printed from UTF-8: it is probably " +
           (windows ? "Windows-1252" : "Latin-1") + " (Western European) text; convert it, as with " +
           Conversion(windows ? "windows-1252" : "latin1", name) + ", and print the new file";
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
        throw TextError(NotUtf8(bytes, name));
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
