#include "tools/qxprint/document/encodings/file_encoding.h"

#include <algorithm>

namespace qx::print {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool HoldsControls(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return NotInText(static_cast<unsigned char>(c)); });
}

} // namespace

FileEncoding EncodingOfFile(std::string_view bytes)
{
    // UTF-16 and UTF-32 are looked for only in bytes that are not UTF-8 text as they are: their
    // marks are no UTF-8, and their zero bytes read as NULs.
    const bool marked = bytes.starts_with(kUtf8Mark);
    const std::string_view rest = marked ? bytes.substr(kUtf8Mark.size()) : bytes;
    const bool utf8 = IsUtf8(rest);
    if (utf8 && !HoldsControls(rest))
        return {Utf8Text{}, marked};
    if (const auto unicode = OtherUnicode(bytes))
        return {*unicode, false};
    if (utf8)
        return {Utf8Text{}, marked};
    if (HoldsControls(rest))
        return {NoText{}, marked};
    if (const auto strays = Utf8WithStrayBytes(rest))
        return {*strays, marked};
    if (const auto latin = LatinEncodingOf(rest))
        return {*latin, marked};
    return {EncodingNotKnown{}, marked};
}

} // namespace qx::print
