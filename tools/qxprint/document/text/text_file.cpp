#include "tools/qxprint/document/text/text_file.h"

#include <cerrno>
#include <fstream>
#include <variant>

#include "platform/win/code_page.h"
#include "tools/qxprint/document/encodings/file_encoding.h"
#include "tools/qxprint/document/text/combining_marks.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

// The file a conversion writes: beside the file and named for it ("notes.txt" to
// "notes-utf8.txt"), and not there yet ("notes-utf8-2.txt" where that is, a dangling link
// included), so that the command replaces nothing of the person's.
std::filesystem::path ConvertedPath(const std::filesystem::path& path)
{
    const std::string stem = path.stem().string() + "-utf8";
    for (int count = 1;; ++count) {
        const std::filesystem::path converted =
            path.parent_path() / (stem + (count == 1 ? "" : "-" + std::to_string(count)) + path.extension().string());
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(converted, error)))
            return converted;
    }
}

// The iconv command that writes the file as UTF-8 beside it, from after UTF-8's byte-order mark
// where `afterMark`.
std::string Conversion(const std::string& encoding, const std::string& name, bool afterMark = false)
{
    const std::filesystem::path path(name);
    const std::filesystem::path converted = ConvertedPath(path);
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

// Bytes that may be UTF-16 or UTF-32 without a mark, in the byte orders they read as such text
// in, where no space or line break tells.
std::string MaybeInOtherUnicode(const MaybeUnicode& unicode, const std::string& name)
{
    const UnicodeText& first = unicode.orders.front();
    const std::string says = name + " is not UTF-8 text, and text is printed from UTF-8: it may be " +
                             first.encoding.name;
    const std::string ifSo = ", and print the new file";
    if (unicode.orders.size() == 1)
        return says + " (" + first.byteOrder + ") text without a byte-order mark, with no space or line break to " +
               "tell for sure; if it is, convert it, as with " + Conversion(first.encoding.iconvName, name) + ifSo;
    const UnicodeText& second = unicode.orders.back();
    return says + " text without a byte-order mark, with no space or line break to tell its byte order; if it " +
           "is, convert it, as with " + Conversion(first.encoding.iconvName, name) + " (" + first.byteOrder +
           ") or " + Conversion(second.encoding.iconvName, name) + " (" + second.byteOrder +
           "), whichever gives its letters" + ifSo;
}

std::string WithStrayBytes(const StrayBytes& strays, const std::string& name)
{
    const std::string where = "line " + std::to_string(strays.line) + ", character " + std::to_string(strays.character);
    const std::string fix = " in an editor, or save the text as UTF-8 again from the program that made it, and "
                            "print it again";
    if (strays.count == 1)
        return name + " is UTF-8 text but for a byte that is not (at " + where + "): correct it" + fix;
    return name + " is UTF-8 text but for " + std::to_string(strays.count) + " bytes that are not (the first at " +
           where + "): correct them" + fix;
}

// The refusal of bytes that are not UTF-8 text, in the words of what they are. Bytes after
// UTF-8's byte-order mark are converted without it: the mark would come back as three letters
// ("ï»¿").
std::string NotUtf8(const FileEncoding& encoding, const std::string& name)
{
    const bool afterMark = encoding.afterUtf8Mark;
    const std::string says = name + " is not UTF-8 text, and text is printed from UTF-8: " +
                             (afterMark ? "it begins with UTF-8's byte-order mark, but " : "");
    const std::string it = afterMark ? "the rest" : "it";
    if (const auto* unicode = std::get_if<UnicodeText>(&encoding.reading))
        return InOtherUnicode(*unicode, name);
    if (const auto* maybe = std::get_if<MaybeUnicode>(&encoding.reading))
        return MaybeInOtherUnicode(*maybe, name);
    if (const auto* strays = std::get_if<StrayBytes>(&encoding.reading))
        return WithStrayBytes(*strays, name);
    if (const auto* latin = std::get_if<LatinEncoding>(&encoding.reading))
        return says + it + " is probably " + latin->encoding.name + " (" + latin->region + ") text; convert " + it +
               ", as with " + Conversion(latin->encoding.iconvName, name, afterMark) + ", and print the new file";
    if (std::holds_alternative<EncodingNotKnown>(encoding.reading))
        return says + "its encoding is not known (its bytes do not tell which it is; the program that made it can " +
               "say); once known, convert " + it + ", as with " + Conversion("ENCODING", name, afterMark) +
               " (iconv -l lists the names of encodings), and print the new file";
    return name + " is neither UTF-8 text nor a PNG, PPM or PGM image: print it from the program that made it";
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
    const FileEncoding encoding = EncodingOfFile(bytes);
    if (!std::holds_alternative<Utf8Text>(encoding.reading))
        throw TextError(NotUtf8(encoding, name));
    if (encoding.afterUtf8Mark)
        bytes.remove_prefix(3);
    const std::u16string decoded = Utf8ToUtf16(bytes);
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
