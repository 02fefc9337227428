// The texts of the preview: paper measurements, paper names, the layout's name and the
// numbered texts they are made of. Every text stays within its buffer, cut where it would not fit.
#include <algorithm>
#include <array>
#include <cstdio>

#include "common/csmemblock.h"
#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "ui/preview/preview_items.h"

namespace {

constexpr WORD kCustomPaperName = 463;
constexpr WORD kPosterCaption = 1223;
constexpr WORD kInches = 1224;
constexpr WORD kMillimetres = 1225;
constexpr WORD kDecimalSeparator = 1406;
constexpr size_t kNameChars = 255;
constexpr size_t kLayoutTextBytes = 2000;

std::u16string Widen(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

std::u16string UnitName(uint16_t unit) { return LoadText(unit == 1 ? kInches : kMillimetres); }

// Appends as much as fits below the limit, counted in characters: with 250 of 255 used, five more
// go in. The comparison keeps the unsigned subtraction from wrapping when the text is already at
// the limit.
void Append(std::u16string& text, std::u16string_view more, size_t limit)
{
    text.append(more.substr(0, limit > text.size() ? limit - text.size() : 0));
}

} // namespace

std::u16string LoadText(WORD id, int capacity)
{
    // The buffer is filled through data(), then cut twice: to the reported length, at most
    // capacity - 1, and again at the first terminator. Capacity must be at least 1.
    std::u16string text(static_cast<size_t>(capacity), u'\0');
    const WORD length = Monitor::MonLoadString(id, text.data(), static_cast<SHORT>(capacity));
    text.resize(std::min<size_t>(length, static_cast<size_t>(capacity - 1)));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

std::u16string FormatPaperMeasure(uint16_t dots, uint16_t unit)
{
    // Thousandths of an inch or tenths of a millimetre. Even 65535 dots times 2540 fits in 32
    // bits.
    uint32_t x = unit == 1 ? dots * 1000u / 300u : dots * 2540u / 3000u;
    const uint32_t d = x % 10;
    // Rounds to the nearest ten, with 5 going up, so that the last digit is 0 and can be dropped
    // below. In millimetres 2480 dots give 2099, then 2100, and the text is 210.
    x = d < 5 ? x - d : x + 10 - d;
    char digits[16];
    // Small values are padded so that at least one whole digit stands before the decimals.
    std::snprintf(digits, sizeof digits, unit == 1 ? "%04lu" : "%02lu", static_cast<unsigned long>(x));
    std::u16string text = Widen(digits);
    if (unit != 1)
        return text.substr(0, text.size() - 1);
    const std::u16string separator = LoadText(kDecimalSeparator, 4);
    // Keeps two decimals: 2550 dots become 8500, split into 8, the separator and 50. A small value
    // such as 100 dots becomes 333, then 0330, and reads 0, separator, 33.
    return text.substr(0, text.size() - 3) + separator + text.substr(text.size() - 3, 2);
}

std::u16string FormatPaperSize(uint16_t /*paperCode*/, uint16_t first, uint16_t second, uint16_t unit)
{
    return FormatPaperMeasure(first, unit) + u" x " + FormatPaperMeasure(second, unit) + u" " + UnitName(unit);
}

std::u16string LoadPaperName(WORD id, const CPreviewSettings* settings, WCHAR separator)
{
    std::u16string name = LoadText(id, kNameChars + 1);
    if (separator != 0) {
        if (const size_t open = name.find(u'('); open != std::u16string::npos) {
            name.insert(open, 1, separator);
            // The loaded name may already have 255 characters, and the inserted separator would
            // make it 256.
            name.resize(std::min(name.size(), kNameChars));
        }
    }
    if (id == kCustomPaperName) {
        const uint16_t unit = settings->units;
        const std::u16string size = FormatPaperMeasure(static_cast<uint16_t>(settings->documentWidth), unit) + u"x" +
                                    FormatPaperMeasure(static_cast<uint16_t>(settings->documentHeight), unit);
        // Without a separator a space stands before the bracket.
        Append(name, std::u16string(1, separator ? separator : u' ') + u"(" + size + UnitName(unit) + u")", kNameChars);
    }
    return name;
}

uint16_t PaperUnitsForCode(uint16_t paperCode)
{
    static constexpr std::array<uint16_t, 15> kInchCodes = {1,   3,   5,   6,   7,   20,  37, 263,
                                                              266, 267, 268, 275, 282, 291, 293};
    static constexpr std::array<uint16_t, 16> kMillimetreCodes = {8,   9,   11,  12,  13,  24,  27,  28,
                                                                  31,  269, 270, 276, 283, 287, 289, 292};
    if (std::find(kInchCodes.begin(), kInchCodes.end(), paperCode) != kInchCodes.end())
        return 1;
    if (std::find(kMillimetreCodes.begin(), kMillimetreCodes.end(), paperCode) != kMillimetreCodes.end())
        return 0;
    // Codes in neither list follow the default paper: millimetres when that is A4 (code 9), inches
    // otherwise.
    return VPCapabilities::DefaultPaperSize() == 9 ? 0 : 1;
}

bool LayoutTextId(int32_t kind, WORD* id, int32_t duplexView, int32_t mirror)
{
    // Indexed by PictureKind, so the order must match that enum; fit and scale share one text.
    static constexpr WORD kIds[] = {3469, 3462, 3462, 3468, 4057, 4058, 3465};
    if (kind < 0 || kind > PK_BOOKLET)
        return false;
    *id = kIds[kind];
    // Duplex and mirror change the normal layout's text alone. Mirror is tested last and wins when
    // both are set.
    if (*id == 3469) {
        if (duplexView != 0)
            *id = 3466;
        if (mirror)
            *id = 3467;
    }
    return true;
}

WORD QualityTextId(int32_t level)
{
    if (level == 2)
        return 865;
    // Levels other than 0 and 2 all give 864.
    return level == 0 ? 866 : 864;
}

void PosterSize(const CPreviewSettings* s, uint32_t* first, uint32_t* second)
{
    const uint32_t pw = s->printableWidth;
    const uint32_t ph = s->printableHeight;
    uint32_t across = 0;
    uint32_t down = 0;
    // Indexes 0 to 3 mean 2 to 5 sheets each way. With a printable area of 2400 by 3150, index 1
    // gives 7200 by 9450. An index outside 0 to 4 leaves both sizes 0.
    if (s->posterIndex >= 0 && s->posterIndex <= 3) {
        const uint32_t n = static_cast<uint32_t>(s->posterIndex) + 2;
        across = n * pw;
        down = n * ph;
    } else if (s->posterIndex == 4) {
        // Index 4 is two sheets, turned and stacked. This case needs the document to be exactly
        // twice the output paper, as 3300 by 5100 is to 2550 by 3300. With a printable width of
        // 2400 the result is then 3300 by 3 * 2400 - 2550 = 4650.
        if (s->outputHeight == s->documentWidth && 2 * s->outputWidth == s->documentHeight) {
            across = s->outputHeight;
            down = 3 * pw - s->outputWidth;
        } else {
            across = ph;
            down = 2 * pw;
        }
    }
    *first = s->sheetOrientation == 0 ? across : down;
    *second = s->sheetOrientation == 0 ? down : across;
}

void DrawPaperNameText(HWND item, const CPreviewSettings* settings)
{
    const std::u16string name = LoadPaperName(settings->documentNameId, settings, u'\r');
    // If no name was found, the item keeps the text it has.
    if (!name.empty())
        SetWindowTextW(item, name.c_str());
}

void DrawLayoutText(HWND item, const CPreviewSettings* s)
{
    CSMemBlock buffer;
    if (buffer.Allocate(kLayoutTextBytes, 0, __FILE__, __LINE__) != 0)
        return;
    // 2000 bytes hold 1000 characters; one is kept for the terminator.
    const size_t limit = kLayoutTextBytes / sizeof(WCHAR) - 1;
    WORD id = 0;
    std::u16string text;
    if (LayoutTextId(s->pictureKind, &id, s->duplexView, s->mirror))
        text = LoadText(id, kNameChars + 1);
    // If the caption is missing, the poster's size is left out with it.
    const std::u16string caption = s->pictureKind == PK_POSTER ? LoadText(kPosterCaption) : std::u16string();
    if (!caption.empty()) {
        uint32_t first = 0;
        uint32_t second = 0;
        PosterSize(s, &first, &second);
        const uint16_t unit = PaperUnitsForCode(s->outputPaperCode);
        Append(text,
               u"\r" + caption + u"\r(" + FormatPaperMeasure(static_cast<uint16_t>(first), unit) + u" x " +
                   FormatPaperMeasure(static_cast<uint16_t>(second), unit) + u" " + UnitName(unit) + u")",
               limit);
    }
    auto* stored = reinterpret_cast<WCHAR*>(buffer.Lock());
    if (!stored)
        return;
    // The text has at most 255 loaded characters, or 999 after Append, so it fits with its
    // terminator.
    std::copy(text.begin(), text.end(), stored);
    stored[text.size()] = 0;
    // The text is handed over before Unlock, while the pointer is still valid.
    SetWindowTextW(item, stored);
    buffer.Unlock();
}
