#include "tools/qxprint/document/text/text_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "platform/win/code_page.h"
#include "tools/qxprint/document/encodings/latin_encoding.h"
#include "tools/qxprint/document/encodings/text_encoding.h"
#include "tools/qxprint/document/text/combining_marks.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

// The iconv command that writes the file as UTF-8 beside it ("notes.txt" to "notes-utf8.txt"),
// from after UTF-8's byte-order mark where `afterMark`.
std::string Conversion(const std::string& encoding, const std::string& name, bool afterMark = false)
{
    const std::filesystem::path path(name);
    const std::filesystem::path converted =
        path.parent_path() / (path.stem().string() + "-utf8" + path.extension().string());
    const std::string iconv = "iconv -f " + encoding + " -t utf-8 ";
    if (afterMark)
        return "tail -c +4 " + PathWord(path) + " | " + iconv + "> " + PathWord(converted);
    return iconv + PathWord(path) + " > " + PathWord(converted);
}

// Text in UTF-16 or UTF-32, told by its byte-order mark or its zero bytes.
std::string InOtherUnicode(const UnicodeText& unicode, const std::string& name)
{
    const std::string convert =
        "convert it, as with " + Conversion(unicode.encoding.iconvName, name) + ", and print the new file";
    if (unicode.byteOrder == nullptr)
        return name + " is " + unicode.encoding.name + " text (it begins with " + unicode.encoding.name +
               "'s byte-order mark), and text is printed from UTF-8: " + convert;
    return name + " is not UTF-8 text, and text is printed from UTF-8: it is probably " + unicode.encoding.name +
           " (" + unicode.byteOrder + ") text without a byte-order mark; " + convert;
}

// Bytes that are not UTF-8, told by what they are: no text at all, UTF-8 but for a few
// bytes, text in a one-byte encoding of Latin script that iconv converts, or text in an
// encoding the bytes do not tell. Bytes after UTF-8's byte-order mark are converted without
// it: the mark would come back as three letters ("ï»¿").
std::string NotUtf8(std::string_view bytes, const std::string& name, bool afterMark)
{
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return NotInText(static_cast<unsigned char>(c)); }))
        return name + " is neither UTF-8 text nor a PNG, PPM or PGM image: print it from the program that made it";
    if (const auto strays = Utf8WithStrayBytes(bytes)) {
        const std::string where = "line " + std::to_string(strays->line) + ", character " +
                                  std::to_string(strays->character);
        const std::string fix = " in an editor, or save the text as UTF-8 again from the program that made it, and "
                                "print it again";
        if (strays->count == 1)
            return name + " is UTF-8 text but for a byte that is not (at " + where + "): correct it" + fix;
        return name + " is UTF-8 text but for " + std::to_string(strays->count) + " bytes that are not (the first at " +
               where + "): correct them" + fix;
    }
    const std::string says = name + " is not UTF-8 text, and text is printed from UTF-8: " +
                             (afterMark ? "it begins with UTF-8's byte-order mark, but " : "");
    const std::string it = afterMark ? "the rest" : "it";
    if (const auto latin = LatinEncodingOf(bytes))
        return says + it + " is probably " + latin->encoding.name + " (" + latin->region +
               ") text; convert " + it + ", as with " + Conversion(latin->encoding.iconvName, name, afterMark) +
               ", and print the new file";
    return says + "its encoding is not known (its bytes do not tell which it is; the program that made it can " +
           "say); once known, convert " + it + ", as with " + Conversion("ENCODING", name, afterMark) +
           " (iconv -l lists the names of encodings), and print the new file";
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
    // UTF-16 and UTF-32 are looked for only in bytes refused as they are: their marks are no
    // UTF-8, and their zero bytes read as NULs.
    const auto refused = [whole = bytes, &name](std::string words) {
        if (const auto unicode = OtherUnicode(whole))
            return TextError(InOtherUnicode(*unicode, name));
        return TextError(words);
    };
    const bool marked = bytes.starts_with("\xEF\xBB\xBF");
    if (marked)
        bytes.remove_prefix(3);
    const std::optional<std::u16string> utf16 = DecodeUtf8(bytes);
    if (!utf16)
        throw refused(NotUtf8(bytes, name, marked));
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
        if (NotInText(c))
            throw refused(name + " is not text (control character " + std::to_string(c) + " at line " +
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
