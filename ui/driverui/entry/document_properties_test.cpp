// Document properties without a window, DEVMODE conversion and the job attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/win/last_error.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/entry/sheet_image.h"

namespace qx::driverui::test {
namespace {

// Each test starts with a fixed country and a freshly installed printer. The country is set back
// to 0 afterwards because it would otherwise carry over into other tests.
class DocumentPropertiesTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetCountry(1);
        InstallPrinter(kQx7Printer, kQx7Model);
    }
    void TearDown() override { SetCountry(0); }

    // A writable array, since the entry points take LPWSTR and a string literal would not convert.
    WCHAR name_[16] = u"UI QX7";
};

// Asks for the size in three ways: mode 0, a null output, and a header without an output buffer.
// The last line checks that a null info with a null parameter is refused.
TEST_F(DocumentPropertiesTest, ASizeQueryAnswersTheRecordSize)
{
    PRIVDEVMODE out{};
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, name_, &out.dm, nullptr, 0), 1508);
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, name_, nullptr, nullptr, DM_COPY), 1508);
    // With a null info the parameter is taken as the header itself, which reaches the path without
    // a window directly.
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name_, nullptr, nullptr, 0, DM_COPY};
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1508);
    EXPECT_EQ(header.cbOut, 1508u);
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), -1);
}

TEST_F(DocumentPropertiesTest, CopyGivesThePrintersRecordAndATooSmallBufferIsRefused)
{
    PRIVDEVMODE out{};
    // The 1 is IDOK, mapped from the inner success value.
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, name_, &out.dm, nullptr, DM_COPY), 1);
    EXPECT_TRUE(IsValidDevmode(&out.dm));
    EXPECT_EQ(out.pdmXRes, 300);
    EXPECT_EQ(out.dm.dmPrintQuality, 300);

    // The buffer is declared as 0 bytes. The call must fail, still report 1508, and leave dmSize
    // at 0, which shows that nothing was written.
    PRIVDEVMODE untouched{};
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name_, nullptr, &untouched.dm, 0, DM_COPY};
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(header.cbOut, 1508u);
    EXPECT_EQ(untouched.dm.dmSize, 0);
}

TEST_F(DocumentPropertiesTest, ModifyMergesTheInputUnlessThereIsNoPermission)
{
    PRIVDEVMODE input = Defaults(kQx7Printer);
    // Only the copies field is marked as set, so the merge has a single change to carry over.
    input.dm.dmFields = DM_COPIES;
    input.dm.dmCopies = 12;
    PRIVDEVMODE out{};
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, name_, &out.dm, &input.dm, DM_COPY | DM_MODIFY), 1);
    EXPECT_EQ(out.dm.dmCopies, 12);
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, name_, &out.dm, &input.dm, DM_COPY | DM_MODIFY | DM_NOPERMISSION),
              1);
    // The same input without permission must have no effect: the output shows the printer's 1
    // copy, not the 12 merged by the call before.
    EXPECT_EQ(out.dm.dmCopies, 1);
}

// Runs a table of modes and buffer sizes. needed goes in as the size given and comes back as the
// size required, so each row checks the answer, that size and the last error together.
TEST_F(DocumentPropertiesTest, ConversionsCheckTheirSizes)
{
    const PRIVDEVMODE input = Defaults(kQx7Printer);
    struct Case {
        const char* name;
        DWORD mode;
        LONG given;
        bool withOutput;
        BOOL result;
        LONG needed;
        DWORD error;
    };
    // The older form needs 1476 bytes, 188 public and 1288 private; the current one needs 1508,
    // which is 220 plus 1288. A buffer one byte short is tried for both, and the two modes report
    // it with different errors. The unknown mode fails but leaves the error at 0.
    const Case cases[] = {
        {"351 too small", CDM_CONVERT351, 1000, true, FALSE, 1476, ERROR_INSUFFICIENT_BUFFER},
        {"351 one short", CDM_CONVERT351, 1475, true, FALSE, 1476, ERROR_INSUFFICIENT_BUFFER},
        {"351", CDM_CONVERT351, 1476, true, TRUE, 1476, 0},
        {"351 no output", CDM_CONVERT351, 1476, false, FALSE, 1476, ERROR_INVALID_PARAMETER},
        {"convert", CDM_CONVERT, 1508, true, TRUE, 1508, 0},
        {"convert small", CDM_CONVERT, 1507, true, FALSE, 1507, ERROR_INVALID_PARAMETER},
        {"default small", CDM_DRIVER_DEFAULT, 100, true, FALSE, 1508, ERROR_INSUFFICIENT_BUFFER},
        {"unknown mode", 8, 1508, true, FALSE, 1508, 0},
    };
    for (const Case& c : cases) {
        PRIVDEVMODE out{};
        // The output states its own public and private sizes before the call, so a conversion
        // finds a described record and not a zeroed one.
        out.dm.dmSize = kDevmodePublicSize;
        out.dm.dmDriverExtra = kDevmodePrivateSize;
        LONG needed = c.given;
        // Cleared in each round, so an error left by the row before cannot pass for this row's.
        SetLastError(0);
        EXPECT_EQ(DrvConvertDevMode(name_, const_cast<DEVMODEW*>(&input.dm), c.withOutput ? &out.dm : nullptr,
                                    &needed, c.mode),
                  c.result)
            << c.name;
        EXPECT_EQ(needed, c.needed) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // A null needed pointer leaves nowhere to report a size, and must be refused as an invalid
    // parameter.
    EXPECT_FALSE(DrvConvertDevMode(name_, nullptr, nullptr, nullptr, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DocumentPropertiesTest, ThePre351FormKeepsItsShortHead)
{
    PRIVDEVMODE input = Defaults(kQx7Printer);
    // A recognisable value in the private part, looked for below at its shifted place.
    input.pdmWatermarkSize = 33;
    std::vector<BYTE> out(1476, 0);
    LONG needed = 1476;
    ASSERT_TRUE(DrvConvertDevMode(name_, &input.dm, reinterpret_cast<DEVMODEW*>(out.data()), &needed, CDM_CONVERT351));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(dm->dmSize, 188);
    EXPECT_EQ(dm->dmSpecVersion, 0x320);
    EXPECT_EQ(dm->dmDriverExtra, 1288);
    WORD size = 0;
    // The public part shrinks from 220 to 188 bytes, so each private field sits 32 bytes earlier
    // than in PRIVDEVMODE. The bytes are copied out because the buffer is a plain byte vector.
    std::memcpy(&size, out.data() + 188 + offsetof(PRIVDEVMODE, pdmWatermarkSize) - 220, sizeof size);
    EXPECT_EQ(size, 33);
}

// Damages a stored record in one way per case and checks what the default still takes from it. The
// public part survives each time, shown by the 3 copies; the private part is dropped only when the
// end signature is lost.
TEST_F(DocumentPropertiesTest, TheDriverDefaultTakesOnlyWhatTheStoredRecordValidlyHolds)
{
    struct Case {
        const char* name;
        void (*damage)(PRIVDEVMODE&);
        bool privateKept;
    };
    // The out-of-range case keeps the private part but must bring the bad field back to a valid
    // value: pdmDuplex is stored as 9 and comes out as 1.
    const Case cases[] = {
        {"intact", [](PRIVDEVMODE& r) { r.pdmWatermarkSize = 50; }, true},
        {"lost end signature", [](PRIVDEVMODE& r) { r.pdmEndSignature = 0; }, false},
        {"private field out of range", [](PRIVDEVMODE& r) { r.pdmDuplex = 9; }, true},
    };
    for (const Case& c : cases) {
        PRIVDEVMODE stored = Defaults(kQx7Printer);
        stored.dm.dmCopies = 3;
        c.damage(stored);
        StoreDevmode(kQx7Printer, &stored, sizeof stored);
        PRIVDEVMODE out{};
        LONG needed = 1508;
        ASSERT_TRUE(DrvConvertDevMode(name_, nullptr, &out.dm, &needed, CDM_DRIVER_DEFAULT)) << c.name;
        EXPECT_EQ(out.dm.dmCopies, 3) << c.name;
        EXPECT_EQ(HasPrivateDevmode(&out.dm), c.privateKept) << c.name;
        if (c.privateKept) {
            EXPECT_EQ(out.pdmDuplex, 1) << c.name;
            // The unary plus passes a value, so the macro does not bind a reference to the
            // record's field. The intact case stored 50; the out-of-range case left the default of
            // 72.
            EXPECT_EQ(+out.pdmWatermarkSize, stored.pdmWatermarkSize == 50 ? 50 : 72) << c.name;
        } else {
            const std::vector<BYTE> zeros(kDevmodePrivateSize, 0);
            EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(&out) + 220, zeros.data(), zeros.size()), 0) << c.name;
        }
    }
    // Of a stored public part longer than the record's only the first 220 bytes are taken.
    std::vector<BYTE> longer(240 + kDevmodePrivateSize, 0x5A);
    // Builds a record with a 240-byte public part: 220 real bytes, 20 filler bytes of 0x5A, then
    // the private part at offset 240. dmSize is set to 240 to match.
    PRIVDEVMODE base = Defaults(kQx7Printer);
    std::memcpy(longer.data(), &base, 220);
    std::memcpy(longer.data() + 240, reinterpret_cast<BYTE*>(&base) + 220, kDevmodePrivateSize);
    reinterpret_cast<DEVMODEW*>(longer.data())->dmSize = 240;
    StoreDevmode(kQx7Printer, longer.data(), longer.size());
    PRIVDEVMODE out{};
    LONG needed = 1508;
    ASSERT_TRUE(DrvConvertDevMode(name_, nullptr, &out.dm, &needed, CDM_DRIVER_DEFAULT));
    const std::vector<BYTE> zeros(kDevmodePrivateSize, 0);
    // The private part is not taken over from a record of this shape, so everything after the
    // public 220 bytes must be zero.
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(&out) + 220, zeros.data(), zeros.size()), 0);
    // A printer that is not installed has no record to start from, so the call fails.
    WCHAR missing[] = u"Missing";
    EXPECT_FALSE(DrvConvertDevMode(missing, nullptr, &out.dm, &needed, CDM_DRIVER_DEFAULT));
}

// Treats the answer as a row of DWORDs and checks it for levels 1 to 3. Level 4 must return TRUE
// and write nothing.
TEST(JobAttributes, TheDriverDoesCopiesAndOnePagePerSide)
{
    PRIVDEVMODE record{};
    record.dm.dmCopies = 4;
    record.dm.dmPrintQuality = 600;
    record.dm.dmYResolution = 300;
    for (DWORD level : {1u, 2u, 3u, 4u}) {
        // The marker value fills the buffer so that untouched words can be told from written ones.
        std::vector<DWORD> words(10, 0xEEEEEEEE);
        EXPECT_TRUE(DrvQueryJobAttributes(nullptr, &record.dm, level, reinterpret_cast<LPBYTE>(words.data())));
        if (level > 3) {
            EXPECT_EQ(words[0], 0xEEEEEEEEu);
            continue;
        }
        EXPECT_EQ(words[0], 1u);
        EXPECT_EQ(words[1], 1u);
        EXPECT_EQ(words[2], 1u);
        // The number of copies the job asks for, taken from dmCopies; the next word is the number
        // the driver can make itself.
        EXPECT_EQ(words[5], 4u);
        EXPECT_EQ(words[6], 999u);
        // Level 1 writes words 0 to 6, level 2 adds word 7 and level 3 adds word 8, so the first
        // word past the end is at 6 + level.
        EXPECT_EQ(words[6 + level], 0xEEEEEEEEu); // nothing past the level's words
        if (level == 3) {
            // Two 16-bit fields share this word: the print quality of 600 in the low half and the
            // vertical resolution of 300 in the high half.
            EXPECT_EQ(words[8], 600u | (300u << 16));
        }
    }
}

TEST(DevQueryPrint, OnlyADriverRecordMayPrint)
{
    PRIVDEVMODE record{};
    DEVQUERYPRINT_INFO info{sizeof info, 1, nullptr, &record.dm, nullptr, 0, 0};
    EXPECT_FALSE(DevQueryPrintEx(&info));
    // info still points at the same record, so filling it in place is enough to turn the answer
    // around.
    record = Defaults(u"Any");
    EXPECT_TRUE(DevQueryPrintEx(&info));
    info.pDevMode = nullptr;
    EXPECT_FALSE(DevQueryPrintEx(&info)) << "no record is not the driver's record";
    // A null info is let through, unlike an info without a record.
    EXPECT_TRUE(DevQueryPrintEx(nullptr));
}

} // namespace
} // namespace qx::driverui::test

namespace qx::driverui::test {
namespace {

// Builds the image without opening a window. The 300-character port is longer than the image's
// field, so this also checks that the copy is cut.
TEST(SheetImage, TheSettingsSheetOpensOnTheRecordWithNameAndABoundedPort)
{
    const std::u16string port(300, u'P');
    InstallPrinter(u"Long Port", kQx7Model, port);
    WCHAR name[] = u"Long Port";
    PRIVDEVMODE input = Defaults(u"Long Port");
    // A value other than the default 1, so the check shows that the image came from the input
    // record.
    input.dm.dmCopies = 6;
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name, &input.dm, nullptr, 0, DM_PROMPT};
    auto image = std::make_unique<SHEETSETTINGS>();
    ASSERT_TRUE(BuildSheetImage(header, *image));
    EXPECT_EQ(image->dmCopies, 6);
    EXPECT_EQ(std::u16string(image->ssPrinterName), u"Long Port");
    EXPECT_EQ(std::u16string(image->dmDeviceName), u"Long Port");
    // Of the 300 characters 253 remain, and the string must still end properly for this comparison
    // to hold.
    EXPECT_EQ(std::u16string(image->ssPortName), port.substr(0, 253));
}

} // namespace
} // namespace qx::driverui::test
