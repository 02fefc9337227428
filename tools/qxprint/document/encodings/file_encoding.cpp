#include "tools/qxprint/document/encodings/file_encoding.h"

#include <algorithm>
#include <utility>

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
    const bool controls = HoldsControls(rest);
    if (utf8 && !controls)
        return {Utf8Text{}, marked};
    if (const auto unicode = OtherUnicode(bytes))
        return {*unicode, false};
    if (!controls) {
        if (const auto strays = Utf8WithStrayBytes(rest))
            return {*strays, marked};
        // Bytes without a space or a line break that read as UTF-16 of one script as well name no
        // one-byte encoding ("谢谢你" in UTF-16 reads as Mac OS Roman's "\"å\"å`O").
        const bool oneWord = rest.find_first_of(" \t\n\r") == std::string_view::npos;
        const auto latin = LatinEncodingOf(rest);
        if (latin && !(oneWord && !UnicodeByteOrders(bytes).empty()))
            return {*latin, marked};
        return {EncodingNotKnown{}, marked};
    }
    // Control characters in bytes that read as whole UTF-16 or UTF-32 text may be half of its
    // units; bytes without them tell too little (Chinese in GBK reads as Korean in UTF-16).
    if (std::vector<UnicodeText> orders = UnicodeByteOrders(bytes); !orders.empty())
        return {MaybeUnicode{std::move(orders)}, false};
    if (utf8)
        return {Utf8Text{}, marked};
    return {NoText{}, marked};
}

} // namespace qx::print
