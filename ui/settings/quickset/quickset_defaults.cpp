// The settings fields a Quick Set carries, the values of Factory Defaults, and the layouts the
// two largest papers allow.
#include <cstring>

#include "inc/vp_cap.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_store.h"

using qx::settings::CopyText;
using qx::settings::ReadText;

namespace {

// A run of bytes in the SHEETSETTINGS image, counted from its start. The tables below hold plain
// offsets, so a field that moves in the structure must be moved here too.
struct Span {
    size_t offset;
    size_t bytes;
};

// Plain bytes of the image a set carries; the texts follow in kTextSpans.
constexpr Span kCarriedSpans[] = {
    {72, 56},    // dmFields .. dmCollate
    {192, 46},   // dmLogPixels, dmBitsPerPel .. dmReserved2
    {1265, 14},  // pdmPrintQuality .. pdmReserved2
    {1280, 29},  // pdmLevels .. the byte at 1308
    {1373, 8},   // pdmWatermarkStyle, pdmWatermarkColor, pdmWatermarkSize
    {1891, 8},   // pdmAppFixBits, pdmAppFixValue
    {1963, 21},  // pdmPageOrder .. pdmQuickSetMarker
};

// The offset counts bytes but the length counts characters, so {128, 32} covers 64 bytes and ends
// at 192.
struct TextSpan {
    size_t offset;
    size_t chars;
};
// The texts fill the gaps between the carried spans: the first span ends at 72 + 56 = 128, and the
// next starts at 192, where the first text ends.
constexpr TextSpan kTextSpans[] = {{128, 32}, {1309, 32}, {1381, 255}, {1899, 32}};

// The fields a job record's check brings back into range, by image offset.
constexpr Span kRepairedSpans[] = {{1265, 14}, {1280, 8}, {1292, 10}, {1304, 4}, {1373, 8}, {1963, 13}};

BYTE* Bytes(SHEETSETTINGS* s) { return reinterpret_cast<BYTE*>(s); }
const BYTE* Bytes(const SHEETSETTINGS* s) { return reinterpret_cast<const BYTE*>(s); }

struct PaperDefaults {
    LONG paperSize, length, width;
    WORD customHeight, customWidth, units, targetPaper;
};
// Length and width are tenths of a millimetre, while the custom sizes match 300 dots per inch:
// Letter is 2794 tenths, or 11 inches, and 11 * 300 = 3300.
constexpr PaperDefaults kA4 = {9, 2969, 2099, 3507, 2480, 0, 8};
constexpr PaperDefaults kLetter = {1, 2794, 2159, 3300, 2550, 1, 3};

void SetPublicDefaults(SHEETSETTINGS& s, const PaperDefaults& paper)
{
    s.dmFields = 0x0780FF0F;
    s.dmPaperSize = paper.paperSize;
    s.dmOrientation = 1;
    s.dmPaperLength = paper.length;
    s.dmPaperWidth = paper.width;
    s.dmScale = 100;
    s.dmCopies = 1;
    s.dmDefaultSource = 0;
    s.dmPrintQuality = -1;
    s.dmColor = 2;
    s.dmDuplex = 1;
    s.dmYResolution = -1;
    s.dmTTOption = 3;
    s.dmCollate = 0;
    s.dmICMMethod = s.dmICMIntent = s.dmMediaType = s.dmDitherType = 1;
}

void SetPrivateDefaults(SHEETPRIVATE& p, const PaperDefaults& paper)
{
    p.pdmPrintQuality = 1;
    p.pdmMediaType = 0xC00;
    p.pdmOption9081 = 0;
    p.pdmColorMode = 0;
    p.pdmCustomHeight = paper.customHeight;
    p.pdmCustomWidth = paper.customWidth;
    p.pdmReserved2 = 2;
    p.pdmLevels = 0x4442;
    p.pdmUnits = paper.units;
    p.pdmTargetPaper = paper.targetPaper;
    p.pdmPaperSource = 15;
    p.pdmLayout = 0;
    // Bit 0x8000 keeps the value it has in the target while the other bits are replaced, so 0x8001
    // becomes 0xBA00.
    p.pdmFlags = static_cast<WORD>((p.pdmFlags & 0x8000) | 0x3A00);
    p.pdmNup = 1;
    p.pdmScale = 100;
    p.pdmReserved4 = 0;
    p.pdmWatermarkFlags = 0x200;
    p.pdmTileMask = 0xFFFFFFFF;
    p.pdmWatermarkStyle = 0;
    p.pdmWatermarkColor = 0xE0E0E0;
    p.pdmWatermarkSize = 72;
    p.pdmPageOrder = 0;
    p.pdmBookletFit = 1;
    p.pdmOptionsLevel = 0;
    p.pdmDryTime = 60;
    p.pdmPosterSize = 2;
    p.pdmDuplex = 1;
    // The same identifier as the factory entry that CQuickSetList::Reset lists first.
    p.pdmQuickSetMarker = kFactoryDefaultsId;
}

} // namespace

// A null target means the store's own image. Fields not named in the two helpers keep what the
// target held, so a caller that needs a wholly known image must clear it first.
void CQuickSetStore::SetFactoryDefaults(SHEETSETTINGS* target)
{
    SHEETSETTINGS* s = target ? target : settings_;
    if (!s)
        return;
    const PaperDefaults& paper = VPCapabilities::DefaultPaperSize() == 9 ? kA4 : kLetter;
    SetPublicDefaults(*s, paper);
    SetPrivateDefaults(s->priv, paper);
    WCHAR text[256] = {};
    if (monitor_)
        monitor_->LoadString(831, text, 32);
    CopyText(s->priv.pdmWatermarkFont, 32, monitor_ ? text : u"Arial");
    // Emptied so that the font name cannot pass for the watermark text if the second load writes
    // nothing.
    text[0] = 0;
    if (monitor_)
        monitor_->LoadString(1267, text, 255);
    CopyText(s->priv.pdmWatermarkText, 255, monitor_ ? text : u"CONFIDENTIAL");
}

// Bytes outside the two tables, such as the first 72, keep the target's values, because a set does
// not carry them.
void CQuickSetStore::CopySettings(SHEETSETTINGS* to, const SHEETSETTINGS* from)
{
    if (!to || !from || to == from)
        return;
    for (const Span& span : kCarriedSpans)
        std::memcpy(Bytes(to) + span.offset, Bytes(from) + span.offset, span.bytes);
    for (const TextSpan& text : kTextSpans)
        CopyText(Bytes(to) + text.offset, text.chars, ReadText(Bytes(from) + text.offset, text.chars).c_str());
}

// Sends the settings through a job record and its check. When the check returns true nothing is
// touched; otherwise just the repaired spans come back from the corrected record, so fields lost
// in the conversion are not overwritten.
void CQuickSetStore::RepairSettings(SHEETSETTINGS* settings)
{
    PRIVDEVMODE record{};
    SettingsToDevmode(settings, &record.dm);
    if (NormalizePrivateDevmode(record))
        return;
    SHEETSETTINGS repaired{};
    DevmodeToSettings(&repaired, &record.dm);
    for (const Span& span : kRepairedSpans)
        std::memcpy(Bytes(settings) + span.offset, Bytes(&repaired) + span.offset, span.bytes);
    // The text is read into a temporary string first, which lets it be written back over its own
    // source.
    for (const TextSpan& text : kTextSpans)
        CopyText(Bytes(settings) + text.offset, text.chars, ReadText(Bytes(settings) + text.offset, text.chars).c_str());
}

void CQuickSetStore::CheckLayoutForPaper()
{
    if (settings_)
        FitLayoutToOversizePaper(*settings_);
}
