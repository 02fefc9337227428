// The settings image: DEVMODE to image and back gives back the record, with the fields the
// conversions define apart (paper-size copy, paper source, printable size) as they define them.
#include "ui/driverui/devmode/settings_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ui/driverui/driverui_test_support.h"

namespace qx::driverui::test {
namespace {

// The image of `record` with the printer name written in, as the entry point writes it,
// turned back into a copy of `record`.
PRIVDEVMODE RoundTrip(const PRIVDEVMODE& record)
{
    auto image = std::make_unique<SHEETSETTINGS>();
    DevmodeToSettings(image.get(), &record.dm);
    std::memcpy(image->dmDeviceName, record.dm.dmDeviceName, sizeof image->dmDeviceName);
    PRIVDEVMODE back = record;
    SettingsToDevmode(image.get(), &back.dm);
    return back;
}

// What the two conversions write apart from the plain copy.
PRIVDEVMODE AsConverted(PRIVDEVMODE record)
{
    record.pdmPaperSizeCopy = static_cast<WORD>(record.dm.dmPaperSize);
    if (record.dm.dmDefaultSource < 1 || record.dm.dmDefaultSource > 15)
        record.dm.dmDefaultSource = static_cast<SHORT>(record.pdmPaperSource);
    record.pdmPaperSource = static_cast<WORD>(record.dm.dmDefaultSource);
    record.pdmPrintableWidth = record.pdmCustomWidth;
    record.pdmPrintableHeight = record.pdmCustomHeight;
    return record;
}

void PutText(PRIVDEVMODE& record, size_t offset, std::u16string_view text)
{
    std::memcpy(reinterpret_cast<BYTE*>(&record) + offset, text.data(), text.size() * sizeof(char16_t));
}

// Every private field away from its default; the fields the conversions define apart
// already hold what they write.
PRIVDEVMODE EverythingChanged()
{
    PRIVDEVMODE r = Defaults(kQx7Printer);
    r.dm.dmDefaultSource = 4;
    r.pdmPrintQuality = 2;
    r.pdmMediaType = 53259;
    r.pdmOption9081 = 1;
    r.pdmColorMode = 8;
    r.pdmCustomHeight = 4000;
    r.pdmCustomWidth = 3000;
    r.pdmReserved2 = 7;
    r.pdmLevels = 0x1234;
    r.pdmUnits = 0;
    r.pdmTargetPaper = 9;
    r.pdmLayout = kLayoutPoster;
    r.pdmFlags = 0x1234;
    r.pdmNup = 0x45;
    r.pdmScale = 150;
    r.pdmWatermarkFlags = 0x2000 | 45;
    r.pdmReserved4 = 9;
    r.pdmTileMask = 0x1F;
    PutText(r, offsetof(PRIVDEVMODE, pdmWatermarkFont), u"Courier New");
    r.pdmWatermarkStyle = 3;
    r.pdmWatermarkColor = 0x123456;
    r.pdmWatermarkSize = 48;
    PutText(r, offsetof(PRIVDEVMODE, pdmWatermarkText), u"DRAFT COPY");
    r.pdmAppFixValue = 17;
    PutText(r, offsetof(PRIVDEVMODE, pdmAppModule), u"WORDPAD");
    r.pdmPageOrder = 4;
    r.pdmBookletFit = 1;
    r.pdmOptionsLevel = 2;
    r.pdmDryTime = 0x8000 | 120;
    r.pdmPosterSize = 4;
    r.pdmDuplex = 3;
    r.pdmGdiXRes = 600;
    r.pdmGdiYRes = 300;
    r.pdmQuickSetMarker = 77;
    // Fields the image does not carry keep what the target record held.
    r.pdmAppFixBits = 0x80;
    r.pdmUserModeText = 0;
    r.pdmTileAxis = 2;
    r.pdmPaperRemap = 1;
    PutText(r, offsetof(PRIVDEVMODE, pdmDocName), u"Report");
    r.pdmLogXRes = 96;
    r.pdmLogPageWidth = 792;
    r.pdmXRes = 600;
    return AsConverted(r);
}

TEST(SettingsImage, ARoundTripGivesBackTheSameRecord)
{
    InstallPrinter(kQx7Printer, kQx7Model);
    InstallPrinter(kQx5Printer, kQx5Model);
    for (const char16_t* printer : {kQx7Printer, kQx5Printer}) {
        const PRIVDEVMODE defaults = Defaults(printer);
        EXPECT_EQ(BytesOf(RoundTrip(defaults)), BytesOf(AsConverted(defaults)));
        const PRIVDEVMODE converted = AsConverted(defaults);
        EXPECT_EQ(BytesOf(RoundTrip(converted)), BytesOf(converted));
    }
    const PRIVDEVMODE changed = EverythingChanged();
    EXPECT_EQ(BytesOf(RoundTrip(changed)), BytesOf(changed));
}

TEST(SettingsImage, TheImageWidensThePublicFieldsAndMirrorsThePrivatePart)
{
    PRIVDEVMODE record = EverythingChanged();
    record.dm.dmYResolution = -1;
    auto image = std::make_unique<SHEETSETTINGS>();
    DevmodeToSettings(image.get(), &record.dm);
    const auto* bytes = reinterpret_cast<const BYTE*>(image.get());
    EXPECT_EQ(image->dmSize, 238);
    EXPECT_EQ(image->dmDriverExtra, 1746);
    EXPECT_EQ(image->dmYResolution, -1);
    EXPECT_EQ(image->dmDeviceName[0], 0); // the caller writes the name
    EXPECT_EQ(image->priv.pdmPaperSizeCopy, 0);
    EXPECT_EQ(image->priv.pdmPaperSource, 0);
    EXPECT_EQ(+image->priv.pdmAppFixBits, 0u);
    EXPECT_EQ(image->priv.pdmGdiXRes, 600);
    EXPECT_EQ(image->priv.pdmQuickSetMarker, 77u);
    EXPECT_EQ(bytes[1292], kLayoutPoster);
    EXPECT_EQ(std::memcmp(bytes + 1381, u"DRAFT COPY", 20), 0);
}

TEST(SettingsImage, AUserBinShowsThePaperSourceAndABinGoesToBothFields)
{
    PRIVDEVMODE record = Defaults(kQx7Printer);
    record.dm.dmDefaultSource = 260;
    record.pdmPaperSource = 11;
    auto image = std::make_unique<SHEETSETTINGS>();
    DevmodeToSettings(image.get(), &record.dm);
    EXPECT_EQ(image->dmDefaultSource, 11);

    image->dmDefaultSource = 7;
    SettingsToDevmode(image.get(), &record.dm);
    EXPECT_EQ(record.dm.dmDefaultSource, 7);
    EXPECT_EQ(record.pdmPaperSource, 7);
}

// Oversize paper keeps a fitted, tiled or poster layout; any other falls back to the poster
// layout on the paper's target size. Other paper keeps its layout.
TEST(SettingsImage, OversizePaperKeepsOnlyItsOwnLayouts)
{
    struct Case {
        const char* name;
        DWORD paper;
        WORD layout;
        WORD duplex;
        bool forced;
        WORD target;
    } const cases[] = {
        {"paper 24, plain layout", 24, 0, 1, true, 3},
        {"paper 289, plain two-sided layout", 289, 0, 2, true, 8},
        {"paper 289, tiled layout 16", 289, 16, 1, false, 0},
        {"paper 24, fitted layout 64", 24, 64, 1, false, 0},
        {"paper 9, plain layout", 9, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = std::make_unique<SHEETSETTINGS>();
        image->dmPaperSize = c.paper;
        image->priv.pdmLayout = c.layout;
        image->priv.pdmDuplex = c.duplex;
        image->priv.pdmTileMask = 0xFF;
        image->priv.pdmTargetPaper = 1;
        FitLayoutToOversizePaper(*image);
        EXPECT_EQ(+image->priv.pdmLayout, c.forced ? 0x200 : c.layout);
        EXPECT_EQ(+image->priv.pdmDuplex, c.forced ? 1 : c.duplex);
        EXPECT_EQ(+image->priv.pdmTileMask, c.forced ? 3u : 0xFFu);
        EXPECT_EQ(+image->priv.pdmTargetPaper, c.forced ? c.target : 1);
        EXPECT_EQ(+image->priv.pdmPosterSize, c.forced ? 6 : 0);
    }
}

} // namespace
} // namespace qx::driverui::test
