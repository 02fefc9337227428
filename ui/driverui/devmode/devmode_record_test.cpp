// The job record's routines: validity, the size-to-version map and copy, the defaults by the
// user's country, the resolution words and the merge of an application's DEVMODE.
#include "ui/driverui/devmode/devmode_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/spool/winddiui.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace qx::driverui::test {
namespace {

// The name GetASFXValues gives this process: a record holding it keeps its own fix bits.
constexpr char16_t kThisModule[] = u"driverui_test";

// Gives each test the same starting point: a Letter country and an installed printer, whose
// defaults serve as both the target and the template for incoming records.
class DevmodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Country 1 is what makes the expected defaults Letter: paper 1, units 1 and a custom size
        // of 2550 by 3300.
        SetCountry(1);
        InstallPrinter(kQx7Printer, kQx7Model);
    }
    void TearDown() override { SetCountry(0); }

    // Opens the printer anew on each call and reports a failed opening here, before a later
    // expectation can fail for that reason.
    CUIPerPrinter Identity()
    {
        PerPrinterErr error = PerPrinterOK;
        CUIPerPrinter printer(error, u"", kQx7Printer);
        EXPECT_EQ(error, PerPrinterOK);
        return printer;
    }

    // Merges `incoming` into the printer's defaults.
    PRIVDEVMODE Merged(const PRIVDEVMODE& incoming, int expected = 1)
    {
        // The target starts as a valid record, so MergeDevmode does not reset it first, and
        // differences from the defaults come from the merge itself.
        PRIVDEVMODE record = Defaults(kQx7Printer);
        CUIPerPrinter printer = Identity();
        EXPECT_EQ(MergeDevmode(&record.dm, &incoming.dm, printer), expected);
        return record;
    }
};

// Text fields sit unaligned in the record: written byte by byte.
void FillText(PRIVDEVMODE& record, size_t offset, size_t characters, char16_t c)
{
    // No terminator is written: filling a field to its full length is how the tests produce
    // unterminated text.
    auto* bytes = reinterpret_cast<BYTE*>(&record) + offset;
    for (size_t i = 0; i < characters; ++i)
        std::memcpy(bytes + i * sizeof c, &c, sizeof c);
}

void SetModule(PRIVDEVMODE& record, std::u16string_view module)
{
    auto* field = reinterpret_cast<BYTE*>(&record) + offsetof(PRIVDEVMODE, pdmAppModule);
    // Clearing the field first terminates the name, provided that it is shorter than the field;
    // the length is not checked.
    std::memset(field, 0, sizeof record.pdmAppModule);
    std::memcpy(field, module.data(), module.size() * sizeof(char16_t));
}

TEST(DevmodeSize, SpecVersionFollowsTheSizeAndAnUnknownSizeWithVersionZeroCannotBeCopied)
{
    struct Case {
        WORD size;
        WORD ownVersion;
        WORD expected;
    };
    // The three known sizes ignore the record's own version, here 0. Size 200 is not in the map,
    // so it falls back to that version: 0x333 is accepted and 0 is refused.
    for (const Case c : {Case{188, 0, 0x320}, Case{212, 0, 0x400}, Case{220, 0, 0x401}, Case{200, 0x333, 0x333},
                         Case{200, 0, 0}}) {
        // Zero filling leaves dmDriverExtra at 0, so CopyDevmode has no private bytes to take from
        // the source.
        std::vector<BYTE> source(c.size + 16, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(source.data());
        dm->dmSize = c.size;
        dm->dmSpecVersion = c.ownVersion;
        EXPECT_EQ(SpecVersionFromSize(dm), c.expected) << c.size;
        PRIVDEVMODE target{};
        // The target's version comes from this size and is not 0, so the copy's result depends on
        // the source alone.
        target.dm.dmSize = kDevmodePublicSize;
        EXPECT_EQ(CopyDevmode(&target.dm, dm), c.expected != 0 ? 1 : 0) << c.size;
    }
    EXPECT_EQ(SpecVersionFromSize(nullptr), 0);
}

TEST_F(DevmodeTest, AnOldDevmodeCopiedIntoTheRecordKeepsTheRecordsSizesAndVersion)
{
    // The buffer is exactly as long as the record claims, so a correct copy takes min(220, 188) =
    // 188 public bytes and no private ones.
    std::vector<BYTE> old(188, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(old.data());
    dm->dmSpecVersion = 0x320;
    dm->dmSize = 188;
    // Differs from the driver's own version, so the check for 0x4008 shows that this value was not
    // carried over.
    dm->dmDriverVersion = 0x100;
    dm->dmCopies = 4;
    PRIVDEVMODE record = Defaults(kQx7Printer);
    // Taken before the copy, to compare the bytes that the shorter record cannot reach.
    const PRIVDEVMODE before = record;
    ASSERT_EQ(CopyDevmode(&record.dm, dm), 1);
    EXPECT_EQ(record.dm.dmSize, 220);
    EXPECT_EQ(record.dm.dmDriverVersion, 0x4008);
    EXPECT_EQ(record.dm.dmDriverExtra, 1288);
    // The version follows the target's 220 bytes, not the 0x320 of the source.
    EXPECT_EQ(record.dm.dmSpecVersion, 0x401);
    EXPECT_EQ(record.dm.dmCopies, 4);
    // Past the old record's 188 bytes and in the private part nothing changed.
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(&record) + 188, reinterpret_cast<const BYTE*>(&before) + 188,
                          kJobRecordSize - 188),
              0);
}

TEST_F(DevmodeTest, ADamagedSignatureMakesTheRecordInvalidAndReadersReplaceIt)
{
    PRIVDEVMODE record = Defaults(kQx7Printer);
    EXPECT_TRUE(IsValidDevmode(&record.dm));
    // Marks the damaged record: if a reader served it instead of the defaults, the byte comparison
    // below would fail.
    record.pdmWatermarkSize = 99;
    // One flipped bit breaks the end signature only, so the public part still counts as the
    // driver's while the private part does not.
    record.pdmEndSignature ^= 1;
    EXPECT_TRUE(IsDriverDevmode(&record.dm));
    EXPECT_FALSE(HasPrivateDevmode(&record.dm));
    StoreDevmode(kQx7Printer, &record, sizeof record);
    PRIVDEVMODE read{};
    DWORD size = 0;
    CUIPerPrinter printer = Identity();
    ASSERT_EQ(printer.GetBytes(kUIPerPrinterDevmode, &read, sizeof read, &size), PerPrinterOK);
    EXPECT_EQ(size, kJobRecordSize);
    EXPECT_EQ(BytesOf(read), BytesOf(Defaults(kQx7Printer)));
    // 1000 bytes cannot hold the 1508-byte record, so the read is refused and the reported size is
    // 0.
    EXPECT_EQ(printer.GetBytes(kUIPerPrinterDevmode, &read, 1000, &size), kUIErrBufferSmall);
    EXPECT_EQ(size, 0u);
}

// A stored record cut short or run long (a damaged store, another version) is no record: every
// reader gives the defaults and the printer event stores them, reading nothing past the store.
TEST_F(DevmodeTest, AStoredRecordOfAnotherLengthThanItsSizesIsNoRecord)
{
    PRIVDEVMODE own = Defaults(kQx7Printer);
    // Nine copies tell the stored record apart from the defaults, which have one.
    own.dm.dmCopies = 9;
    const auto* ownBytes = reinterpret_cast<const BYTE*>(&own);
    // The driver entry points below are given a modifiable array, so the constant name is copied
    // together with its terminator.
    WCHAR name[sizeof kQx7Printer / sizeof(WCHAR)];
    std::memcpy(name, kQx7Printer, sizeof name);
    // The lengths cover an empty store, a cut within the public part, a cut within the private
    // part, and one byte less than, equal to and more than the whole record. Only 1508 may be
    // accepted.
    for (const size_t length : {size_t{0}, size_t{72}, size_t{300}, size_t{1507}, size_t{1508}, size_t{1509}}) {
        const bool whole = length == kJobRecordSize;
        // The minimum keeps the copy inside own; for 1509 the resize then adds a single 0x5A byte
        // at the end.
        std::vector<BYTE> blob(ownBytes, ownBytes + std::min(length, sizeof own));
        blob.resize(length, 0x5A);

        // The record is stored again in each round because the printer event at the end of the
        // previous round has replaced it.
        StoreDevmodeBlob(kQx7Printer, blob);
        PRIVDEVMODE read{};
        DWORD size = 0;
        CUIPerPrinter printer = Identity();
        ASSERT_EQ(printer.GetBytes(kUIPerPrinterDevmode, &read, sizeof read, &size), PerPrinterOK) << length;
        EXPECT_EQ(read.dm.dmCopies, whole ? 9 : 1) << length;

        PRIVDEVMODE fallback{};
        // Passes in the capacity of the fallback record, so the call has room for the full 1508
        // bytes.
        LONG needed = kJobRecordSize;
        ASSERT_TRUE(DrvConvertDevMode(name, nullptr, &fallback.dm, &needed, CDM_DRIVER_DEFAULT)) << length;
        EXPECT_EQ(fallback.dm.dmCopies, whole ? 9 : 1) << length;

        // Comes after both reads: the event rewrites the store, and earlier it would hide how they
        // handle a damaged record.
        ASSERT_TRUE(DrvPrinterEvent(name, PRINTER_EVENT_INITIALIZE, 0, 0)) << length;
        const std::basic_string<BYTE> stored = StoredDevmode(kQx7Printer);
        // Checked with ASSERT because the lines below read the stored bytes as a whole record.
        ASSERT_EQ(stored.size(), kJobRecordSize) << length;
        EXPECT_TRUE(IsValidDevmode(reinterpret_cast<const DEVMODEW*>(stored.data()))) << length;
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(stored.data())->dmCopies, whole ? 9 : 1) << length;
    }
    // The printer is shared by the tests of this process: it is left without a record again.
    StoreDevmodeBlob(kQx7Printer, {});
}

TEST_F(DevmodeTest, TheUsersCountryChoosesA4OrLetter)
{
    struct Case {
        int country;
        SHORT paper;
        WORD units;
        WORD customWidth;
        WORD printableHeight;
    };
    // Country 44 is metric and gets A4, 1 and 55 fall under the Letter rules, and country 0 is
    // expected to give Letter as well.
    for (const Case c : {Case{44, 9, 0, 2480, 3321}, Case{1, 1, 1, 2550, 3138}, Case{55, 1, 1, 2550, 3138},
                         Case{0, 1, 1, 2550, 3138}}) {
        // The country must be set before Defaults is called, since the paper, units and custom
        // size are chosen from it.
        SetCountry(c.country);
        // The paper column doubles as the expected answer: 9 is the code for A4 and 1 the code for
        // Letter.
        EXPECT_EQ(IsMetricCountry(), c.paper == 9) << c.country;
        const PRIVDEVMODE record = Defaults(kQx7Printer);
        EXPECT_EQ(record.dm.dmPaperSize, c.paper) << c.country;
        EXPECT_EQ(record.pdmUnits, c.units);
        // The unary plus passes a copy of the value, so the expectation does not bind a reference
        // to an unaligned field of the packed record.
        EXPECT_EQ(+record.pdmCustomWidth, c.customWidth);
        EXPECT_EQ(record.pdmPrintableHeight, c.printableHeight);
        EXPECT_EQ(record.dm.dmDefaultSource, 7); // the model's default bin
        EXPECT_EQ(record.pdmUserModeText, 1u);
        EXPECT_TRUE(IsValidDevmode(&record.dm));
    }
}

TEST_F(DevmodeTest, ResolutionWordsFollowLayoutAndTheLowResolutionFix)
{
    struct Case {
        WORD media;
        WORD quality;
        WORD layout;
        DWORD fixBits;
        SHORT expected;
        WORD device;
    };
    // Layouts 16 and 8 lower the public resolution to 150 while the device stays at 600, and
    // layout 32 leaves both at 600. With fix bit 0x80 the layout 16 row gives 75 instead of 150.
    // The last row changes media and quality, and both resolutions become 300.
    for (const Case c : {Case{53259, 2, 0, 0, 600, 600}, Case{53259, 2, 16, 0, 150, 600}, Case{53259, 2, 8, 0, 150, 600},
                         Case{53259, 2, 32, 0, 600, 600}, Case{53259, 2, 16, 0x80, 75, 600},
                         Case{3072, 1, 0, 0, 300, 300}}) {
        PRIVDEVMODE record = Defaults(kQx7Printer);
        record.pdmMediaType = c.media;
        record.pdmPrintQuality = c.quality;
        record.pdmLayout = c.layout;
        record.pdmAppFixBits = c.fixBits;
        // The name has to match this process for the fix bits set above to survive into the
        // resolution choice.
        SetModule(record, kThisModule);
        CUIPerPrinter printer = Identity();
        ASSERT_EQ(SetDevmodeResolution(&record.dm, printer), 0);
        EXPECT_EQ(record.dm.dmPrintQuality, c.expected) << c.layout << " " << c.fixBits;
        EXPECT_EQ(record.dm.dmYResolution, c.expected);
        EXPECT_EQ(record.pdmGdiXRes, static_cast<WORD>(c.expected));
        // The device words are checked apart from the public ones, because a layout or fix bit
        // that lowers the public resolution must not touch them.
        EXPECT_EQ(record.pdmXRes, c.device);
        EXPECT_EQ(record.pdmYRes, c.device);
    }
}

TEST_F(DevmodeTest, PublicFieldsAreMergedWithinTheirRanges)
{
    struct Case {
        const char* name;
        DWORD fields;
        void (*set)(DEVMODEW&);
        bool (*check)(const DEVMODEW&);
    };
    // Each row sets one field and checks its result. The copies rows sit on both sides of the
    // limits: 999 is kept, while 0 and 1000 become 1. In the duplex row the bit comes from the
    // defaults, since the merge writes only the value; the scale row expects its bit to stay
    // clear.
    const Case cases[] = {
        {"copies 1000", DM_COPIES, [](DEVMODEW& d) { d.dmCopies = 1000; }, [](const DEVMODEW& d) { return d.dmCopies == 1; }},
        {"copies 999", DM_COPIES, [](DEVMODEW& d) { d.dmCopies = 999; }, [](const DEVMODEW& d) { return d.dmCopies == 999; }},
        {"copies 0", DM_COPIES, [](DEVMODEW& d) { d.dmCopies = 0; }, [](const DEVMODEW& d) { return d.dmCopies == 1; }},
        {"duplex", DM_DUPLEX, [](DEVMODEW& d) { d.dmDuplex = 3; },
         [](const DEVMODEW& d) { return d.dmDuplex == 1 && (d.dmFields & DM_DUPLEX) != 0; }},
        {"orientation", DM_ORIENTATION, [](DEVMODEW& d) { d.dmOrientation = 3; },
         [](const DEVMODEW& d) { return d.dmOrientation == 1; }},
        {"landscape", DM_ORIENTATION, [](DEVMODEW& d) { d.dmOrientation = 2; },
         [](const DEVMODEW& d) { return d.dmOrientation == 2; }},
        {"colour", DM_COLOR, [](DEVMODEW& d) { d.dmColor = 7; }, [](const DEVMODEW& d) { return d.dmColor == 2; }},
        {"collate", DM_COLLATE, [](DEVMODEW& d) { d.dmCollate = 2; }, [](const DEVMODEW& d) { return d.dmCollate == 0; }},
        {"intent 3", DM_ICMINTENT, [](DEVMODEW& d) { d.dmICMIntent = 3; },
         [](const DEVMODEW& d) { return d.dmICMIntent == 3; }},
        {"intent 4", DM_ICMINTENT, [](DEVMODEW& d) { d.dmICMIntent = 4; },
         [](const DEVMODEW& d) { return d.dmICMIntent == 2; }},
        {"scale", DM_SCALE, [](DEVMODEW& d) { d.dmScale = 50; },
         [](const DEVMODEW& d) { return d.dmScale == 100 && (d.dmFields & DM_SCALE) == 0; }},
        {"source 20", DM_DEFAULTSOURCE, [](DEVMODEW& d) { d.dmDefaultSource = 20; },
         [](const DEVMODEW& d) { return d.dmDefaultSource == 7; }},
        {"unknown paper", DM_PAPERSIZE, [](DEVMODEW& d) { d.dmPaperSize = 999; },
         [](const DEVMODEW& d) { return d.dmPaperSize == 1 && d.dmPaperWidth == 0; }},
        {"A4", DM_PAPERSIZE, [](DEVMODEW& d) { d.dmPaperSize = 9; }, [](const DEVMODEW& d) { return d.dmPaperSize == 9; }},
    };
    for (const Case& c : cases) {
        PRIVDEVMODE incoming = Defaults(kQx7Printer);
        // Replaces the bits of the defaults, so the merge looks only at the field under test.
        incoming.dm.dmFields = c.fields;
        c.set(incoming.dm);
        // Without a private part in the incoming record the merge keeps the target's own, so just
        // the public fields are exercised.
        incoming.dm.dmDriverExtra = 0;
        const PRIVDEVMODE merged = Merged(incoming);
        EXPECT_TRUE(c.check(merged.dm)) << c.name;
        EXPECT_TRUE(IsValidDevmode(&merged.dm)) << c.name;
    }
}

TEST_F(DevmodeTest, AForeignDevmodeLeavesTheRecordAndAnIntactPrivatePartReplacesItWhole)
{
    PRIVDEVMODE foreign = Defaults(kQx7Printer);
    // Fails IsDriverDevmode, so the merge returns 1 without touching the record, and the five
    // copies must not appear.
    foreign.dm.dmDriverVersion = 0x600;
    foreign.dm.dmCopies = 5;
    EXPECT_EQ(BytesOf(Merged(foreign)), BytesOf(Defaults(kQx7Printer)));

    PRIVDEVMODE incoming = Defaults(kQx7Printer);
    // Layout, watermark size and text lie in different places of the private part, so finding all
    // three shows that more than its beginning was copied.
    incoming.pdmLayout = kLayoutBooklet;
    incoming.pdmWatermarkSize = 40;
    SetTextChar(incoming, offsetof(PRIVDEVMODE, pdmWatermarkText), 0, u'X');
    const PRIVDEVMODE merged = Merged(incoming);
    EXPECT_EQ(merged.pdmLayout, kLayoutBooklet);
    EXPECT_EQ(+merged.pdmWatermarkSize, 40);
    EXPECT_EQ(TextChar(merged, offsetof(PRIVDEVMODE, pdmWatermarkText), 0), u'X');
}

// Each private field outside its range comes back as its default, and text fields end in a
// terminator however they arrive.
TEST_F(DevmodeTest, PrivateFieldsOutsideTheirRangesTakeTheirDefaults)
{
    struct Case {
        const char* name;
        void (*damage)(PRIVDEVMODE&);
        bool (*check)(const PRIVDEVMODE&);
    };
    // Several rows hide the bad value behind other bits. Nup 0x47 masked with 0x3F leaves 7, above
    // the limit of 6. Levels 0x4942 contain the digit 9, above 8. The dry time keeps 601 once its
    // top bit is masked off, above 600. The angle 400 counts because 0x2000 is set.
    const Case cases[] = {
        {"quality", [](PRIVDEVMODE& r) { r.pdmPrintQuality = 3; }, [](const PRIVDEVMODE& r) { return r.pdmPrintQuality == 1; }},
        {"colour mode", [](PRIVDEVMODE& r) { r.pdmColorMode = 2; }, [](const PRIVDEVMODE& r) { return r.pdmColorMode == 0; }},
        {"levels", [](PRIVDEVMODE& r) { r.pdmLevels = 0x4942; }, [](const PRIVDEVMODE& r) { return r.pdmLevels == 0x4442; }},
        {"units", [](PRIVDEVMODE& r) { r.pdmUnits = 2; }, [](const PRIVDEVMODE& r) { return r.pdmUnits == 1; }},
        {"layout", [](PRIVDEVMODE& r) { r.pdmLayout = 3; }, [](const PRIVDEVMODE& r) { return r.pdmLayout == 0; }},
        {"nup", [](PRIVDEVMODE& r) { r.pdmNup = 0x47; }, [](const PRIVDEVMODE& r) { return r.pdmNup == 1; }},
        {"watermark angle", [](PRIVDEVMODE& r) { r.pdmWatermarkFlags = 0x2000 | 400; },
         [](const PRIVDEVMODE& r) { return r.pdmWatermarkFlags == 0x200; }},
        {"page order", [](PRIVDEVMODE& r) { r.pdmPageOrder = 6; }, [](const PRIVDEVMODE& r) { return r.pdmPageOrder == 0; }},
        {"dry time", [](PRIVDEVMODE& r) { r.pdmDryTime = 0x8000 | 601; }, [](const PRIVDEVMODE& r) { return r.pdmDryTime == 60; }},
        {"poster", [](PRIVDEVMODE& r) { r.pdmPosterSize = 1; }, [](const PRIVDEVMODE& r) { return r.pdmPosterSize == 2; }},
        {"duplex", [](PRIVDEVMODE& r) { r.pdmDuplex = 4; }, [](const PRIVDEVMODE& r) { return r.pdmDuplex == 1; }},
        {"text", [](PRIVDEVMODE& r) { FillText(r, offsetof(PRIVDEVMODE, pdmWatermarkText), 255, u'A'); },
         [](const PRIVDEVMODE& r) {
             // Index 254 is the last of 255 characters and becomes the terminator; index 253 still
             // holds the letter, so nothing before it was cut.
             return TextChar(r, offsetof(PRIVDEVMODE, pdmWatermarkText), 254) == 0 &&
                    TextChar(r, offsetof(PRIVDEVMODE, pdmWatermarkText), 253) == u'A';
         }},
        {"font", [](PRIVDEVMODE& r) { FillText(r, offsetof(PRIVDEVMODE, pdmWatermarkFont), 32, u'F'); },
         [](const PRIVDEVMODE& r) { return TextChar(r, offsetof(PRIVDEVMODE, pdmWatermarkFont), 31) == 0; }},
    };
    for (const Case& c : cases) {
        PRIVDEVMODE incoming = Defaults(kQx7Printer);
        // The damage leaves both signatures intact, so the private part is still taken over and
        // reaches the normalizer.
        c.damage(incoming);
        const PRIVDEVMODE merged = Merged(incoming);
        EXPECT_TRUE(c.check(merged)) << c.name;
        PRIVDEVMODE again = merged;
        // A second pass must find nothing to change, which also proves that the fallback values
        // lie within their own ranges.
        EXPECT_TRUE(NormalizePrivateDevmode(again)) << c.name;
    }
}

TEST_F(DevmodeTest, ACustomSizeOutsideTheModelsRangeFallsBackToTheDefaultSheet)
{
    PRIVDEVMODE incoming = Defaults(kQx7Printer);
    // ClampCustomSize runs only when this bit is set and the incoming paper is 303.
    incoming.dm.dmFields = DM_PAPERSIZE;
    incoming.dm.dmPaperSize = 303;
    incoming.dm.dmPaperWidth = 1000;
    incoming.dm.dmPaperLength = 2000;
    // The width is expected to lie below the model's minimum and the height above its maximum, so
    // both sides of the range are tested.
    incoming.pdmCustomWidth = 100;
    incoming.pdmCustomHeight = 9000;
    const PRIVDEVMODE merged = Merged(incoming);
    EXPECT_EQ(merged.dm.dmPaperSize, 303);
    // The public width is kept as sent; only the private custom size is held to the model's range.
    EXPECT_EQ(merged.dm.dmPaperWidth, 1000);
    EXPECT_EQ(+merged.pdmCustomWidth, 2550);
    EXPECT_EQ(+merged.pdmCustomHeight, 3300);
}

TEST_F(DevmodeTest, APagesPerSheetJobOfClassZeroPrintsOnItsOwnPaper)
{
    PRIVDEVMODE incoming = Defaults(kQx7Printer);
    incoming.dm.dmFields = DM_PAPERSIZE;
    incoming.dm.dmPaperSize = 9;
    incoming.pdmLayout = kLayoutPagesPerSheet;
    // Arrives with the private part, so the merge has to replace it afterwards with the merged
    // paper, 9. The test relies on the installed model having the class bit 0x1.
    incoming.pdmTargetPaper = 3;
    EXPECT_EQ(Merged(incoming).pdmTargetPaper, 9);
}

} // namespace
} // namespace qx::driverui::test
