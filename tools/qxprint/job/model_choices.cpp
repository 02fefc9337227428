/*
 * Gathers the papers and media an installed printer's driver offers, and answers lookups by name
 * or number. LoadModelChoices asks DeviceCapabilitiesW for the papers and the VPCapabilities table
 * for the media, and gives a result only when both lists load. The lookups return pointers into
 * the object's own vectors, so they hold only while it lives and its lists stay unchanged.
 */
#include "tools/qxprint/job/model_choices.h"

#include <algorithm>
#include <cctype>

#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "platform/spool/driver_ui.h"
#include "platform/win/code_page.h"

namespace qx::print {
namespace {

constexpr size_t kPaperNameChars = 64;
constexpr WORD kCustomPaperCode = 303; // sized by the custom width and height, which the host does not take
constexpr DWORD kQualityNotOffered = 0x100;

bool SameName(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so "Letter" does not match "Letter Small".
    // tolower is undefined for negative values other than EOF, which bytes beyond ASCII become
    // where char is signed; hence the casts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The first match wins when names differ only in case; null means there is none.
template <class Choice>
const Choice* Named(const std::vector<Choice>& choices, std::string_view name)
{
    const auto found = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return SameName(c.name, name); });
    return found == choices.end() ? nullptr : &*found;
}

// A fixed-size name slot: up to its terminator or its end.
std::string Text(const char16_t* text, size_t capacity)
{
    // Without a terminator, find returns the slot's end, so a name filling its whole slot does not
    // run into the next one.
    return Utf16ToUtf8(std::u16string_view(text, std::find(text, text + capacity, u'\0') - text));
}

// DC_PAPERS, DC_PAPERNAMES and DC_PAPERSIZE of the driver, in the paper list's order.
std::optional<std::vector<PaperChoice>> LoadPapers(const std::u16string& printer)
{
    // A null output buffer asks for the count alone, which then sizes the three buffers.
    const INT count = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    if (count <= 0)
        return std::nullopt;
    std::vector<WORD> codes(static_cast<size_t>(count));
    std::vector<WCHAR> names(static_cast<size_t>(count) * kPaperNameChars + 1);
    std::vector<POINT> sizes(static_cast<size_t>(count));
    // Entry i of each list describes the same paper, so a list that comes back with another count
    // fails the whole load.
    if (DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()), nullptr) != count ||
        DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr) != count ||
        DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr) != count)
        return std::nullopt;
    std::vector<PaperChoice> papers;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] != kCustomPaperCode)
            papers.push_back({Text(names.data() + i * kPaperNameChars, kPaperNameChars), codes[i], sizes[i]});
    }
    return papers;
}

std::optional<std::vector<MediaChoice>> LoadMedia(const std::u16string& printer)
{
    VPCapabilities* capabilities = nullptr;
    WORD count = 0;
    // A table without rows counts as a failure, so a loaded media list has at least one entry.
    if (VPCapabilities::VPCapGetPointer(capabilities, printer.c_str(), u"") < 0 || capabilities == nullptr ||
        capabilities->GetMediaEntries(&count) < 0 || count == 0)
        return std::nullopt;
    std::vector<MEDIATABLE> rows(count);
    if (capabilities->FillMediaTable(count, rows.data()) < 0)
        return std::nullopt;
    std::vector<MediaChoice> media;
    for (const MEDIATABLE& row : rows) {
        WCHAR name[kPaperNameChars] = {};
        Monitor::MonLoadString(row.wStringId, name, static_cast<SHORT>(kPaperNameChars));
        MediaChoice choice{Text(name, kPaperNameChars), row.wMediaId, {}};
        // Only the 0x100 bit decides: an entry of 0x102 is not offered, one of 0x002 is.
        for (size_t q = 0; q < choice.qualities.size(); ++q)
            choice.qualities[q] = (row.dwQuality[q] & kQualityNotOffered) == 0;
        media.push_back(std::move(choice));
    }
    return media;
}

} // namespace

const PaperChoice* ModelChoices::Paper(std::string_view name) const
{
    return Named(papers, name);
}

const MediaChoice* ModelChoices::Media(std::string_view name) const
{
    return Named(media, name);
}

const MediaChoice* ModelChoices::MediaById(WORD id) const
{
    const auto found = std::find_if(media.begin(), media.end(), [&](const MediaChoice& m) { return m.id == id; });
    return found == media.end() ? nullptr : &*found;
}

const PaperChoice* ModelChoices::PaperByCode(WORD code) const
{
    const auto found = std::find_if(papers.begin(), papers.end(), [&](const PaperChoice& p) { return p.code == code; });
    return found == papers.end() ? nullptr : &*found;
}

std::string ModelChoices::PaperName(WORD code) const
{
    const PaperChoice* paper = PaperByCode(code);
    return paper != nullptr ? paper->name : "this paper";
}

std::optional<ModelChoices> LoadModelChoices(const std::u16string& printer)
{
    auto papers = LoadPapers(printer);
    auto media = LoadMedia(printer);
    if (!papers || !media)
        return std::nullopt;
    return ModelChoices{std::move(*papers), std::move(*media)};
}

} // namespace qx::print
