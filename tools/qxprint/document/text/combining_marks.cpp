/*
 * Joins letters with their combining marks by working on whole code points: UTF-16 text goes
 * through UTF-8 into UTF-32, is cut into grapheme clusters, and each cluster is normalised by
 * itself. The joined form replaces the stored one where it is shorter, changes no character that
 * was stored whole, and prints; otherwise the cluster passes through as it was. The caller's
 * predicate says what prints, and the overload without one asks the installed faces.
 */
#include "tools/qxprint/document/text/combining_marks.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <utf8proc.h>

#include "platform/win/code_page.h"
#include "tools/qxprint/document/text/text_layout.h"

namespace qx::print {
namespace {

std::u32string Characters(std::string_view utf8)
{
    std::u32string characters;
    const auto* at = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    auto left = static_cast<utf8proc_ssize_t>(utf8.size());
    while (left > 0) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(at, left, &c);
        // Text the host has decoded is whole UTF-8; a stray byte ends the reading.
        if (length <= 0)
            break;
        characters.push_back(static_cast<char32_t>(c));
        at += length;
        left -= length;
    }
    return characters;
}

std::string Utf8(std::u32string_view characters)
{
    std::string utf8;
    for (const char32_t c : characters) {
        utf8proc_uint8_t bytes[4];
        const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
        utf8.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return utf8;
}

// Unicode normalisation form C.
std::u32string Normalised(std::u32string_view characters)
{
    const std::string utf8 = Utf8(characters);
    utf8proc_uint8_t* normalised = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                     &normalised, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc_map allocates the result with malloc, so it is owned here before the length is
    // looked at, and both ways out below free it.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(normalised, &std::free);
    // A failure here can only be memory: the characters then stay as they are.
    if (length < 0)
        return std::u32string(characters);
    return Characters(std::string_view(reinterpret_cast<const char*>(normalised), static_cast<size_t>(length)));
}

bool KeptByNormalForm(char32_t c)
{
    return Normalised(std::u32string_view(&c, 1)) == std::u32string_view(&c, 1);
}

// One letter and its marks, joined where that joins something that prints and splits nothing.
std::u32string Joined(std::u32string_view cluster, const Prints& prints)
{
    if (cluster.size() < 2)
        return std::u32string(cluster);
    const std::u32string joined = Normalised(cluster);
    // U+2126 U+0301 would join into the single U+038F, but U+2126 alone normalises to U+03A9, so
    // the cluster stays as stored. "q" U+0303 stays two characters and returns here, before a face
    // is asked.
    if (joined.size() >= cluster.size() || !std::all_of(cluster.begin(), cluster.end(), KeptByNormalForm))
        return std::u32string(cluster);
    // Characters the cluster already held are not asked about: "e" U+0301 U+0301 becomes U+00E9
    // U+0301, and U+00E9 alone must print.
    const bool printed = std::all_of(joined.begin(), joined.end(), [&](char32_t c) {
        return cluster.find(c) != std::u32string_view::npos || prints(c);
    });
    return printed ? joined : std::u32string(cluster);
}

} // namespace

std::u16string Composed(std::u16string_view text, const Prints& prints)
{
    const std::u32string stored = Characters(Utf16ToUtf8(text));
    std::u32string composed;
    utf8proc_int32_t state = 0;
    size_t start = 0;
    // The index runs one past the last character so that the end of the text closes the last
    // cluster. The state is carried from pair to pair, as some breaks depend on more than two
    // characters.
    for (size_t i = 1; i <= stored.size(); ++i) {
        if (i < stored.size() &&
            !utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(stored[i - 1]),
                                              static_cast<utf8proc_int32_t>(stored[i]), &state))
            continue;
        composed += Joined(std::u32string_view(stored).substr(start, i - start), prints);
        start = i;
    }
    return Utf8ToUtf16(Utf8(composed));
}

std::u16string Composed(std::u16string_view text)
{
    std::unique_ptr<TextMeasure> faces;
    // Capturing by reference keeps the lambda copyable, which std::function needs and a captured
    // unique_ptr would prevent. The measure is then shared by the later questions of this call.
    return Composed(text, [&faces](char32_t c) {
        if (!faces)
            faces = std::make_unique<TextMeasure>(kCheckingFace, kCheckingResolution);
        return faces->HasGlyph(c);
    });
}

bool IsCombiningMark(char16_t c)
{
    const utf8proc_category_t category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME;
}

} // namespace qx::print
