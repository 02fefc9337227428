// Printer events: installation values and the default DEVMODE, for new printers through the
// spooler and for connections; the parsing of connection names.
#include "ui/driverui/entry/printer_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/win/code_page.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace qx::driverui::test {
namespace {

// A printer that cannot be opened leaves the whole struct at zero, status included, and 0 is also
// ERROR_SUCCESS; the tests therefore judge a value by its type and bytes.
struct Value {
    DWORD status = 0;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// Reads through a fixed 512-byte buffer and then cuts it to the size the spooler reports. Any
// error, a value longer than the buffer included, comes back as no bytes at all.
Value ReadValue(std::u16string_view printer, const char16_t* name)
{
    const std::u16string text(printer);
    HANDLE handle = nullptr;
    Value value;
    if (!OpenPrinterW(text.c_str(), &handle, nullptr))
        return value;
    value.bytes.resize(512);
    DWORD needed = 0;
    value.status = GetPrinterDataW(handle, name, &value.type, value.bytes.data(), 512, &needed);
    value.bytes.resize(value.status == ERROR_SUCCESS ? needed : 0);
    ClosePrinter(handle);
    return value;
}

// The terminator is kept as a character of the result, because the length comes from the byte
// count. Expected strings must therefore end in a null as well.
std::u16string Text(const Value& value)
{
    return std::u16string(reinterpret_cast<const char16_t*>(value.bytes.data()), value.bytes.size() / 2);
}

class PrinterEventTest : public testing::Test {
protected:
    // Puts the country back to 0 so that the one a test chose does not reach the next test.
    void TearDown() override { SetCountry(0); }
};

TEST_F(PrinterEventTest, AddingAPrinterStoresTheInstallationValuesAndAValidDefault)
{
    struct Case {
        int country;
        const char16_t* printer;
        SHORT paper;
        DWORD metric;
    };
    // The country decides both defaults: 44 gives paper 9 (A4) with the metric value 1, and 1
    // gives paper 1 (Letter) with 0.
    for (const Case c : {Case{44, u"Installed A4", 9, 1}, Case{1, u"Installed Letter", 1, 0}}) {
        SetCountry(c.country);
        InstallPrinter(c.printer, kQx7Model);
        // The explicit length 13 covers the 12 visible characters and the null; without it the
        // constructor would stop before the null and the comparison would fail.
        EXPECT_EQ(Text(ReadValue(c.printer, u"SPLUserModePrinterDriver")), std::u16string(u"QELTAUMD.DLL\0", 13));
        EXPECT_EQ(Text(ReadValue(c.printer, u"Printer Model Name")), std::u16string(kQx7Model) + u'\0');
        const Value time = ReadValue(c.printer, u"Install Time");
        EXPECT_EQ(time.type, REG_SZ);
        const std::u16string installed = Text(time);
        ASSERT_EQ(installed.size(), 25u); // "Www Mmm dd hh:mm:ss yyyy" and its terminator
        EXPECT_NE(installed[23], u'\n');
        const Value metric = ReadValue(c.printer, u"MetricSystem");
        EXPECT_EQ(metric.type, REG_BINARY);
        ASSERT_EQ(metric.bytes.size(), 4u);
        // The value is a number stored as four raw bytes, low byte first, so the first byte is
        // enough to tell 0 from 1.
        EXPECT_EQ(metric.bytes[0], c.metric);
        const std::basic_string<BYTE> stored = StoredDevmode(c.printer);
        ASSERT_EQ(stored.size(), kJobRecordSize);
        const auto* record = reinterpret_cast<const DEVMODEW*>(stored.data());
        EXPECT_TRUE(IsValidDevmode(record));
        EXPECT_EQ(record->dmPaperSize, c.paper);
    }
}

TEST_F(PrinterEventTest, InitialisingReplacesAForeignDevmodeAndKeepsTheDriversOwn)
{
    SetCountry(44);
    InstallPrinter(u"Foreign", kQx7Model);
    PRIVDEVMODE own = Defaults(u"Foreign");
    // Nine copies serve as a mark: they survive only if the event leaves the stored record alone.
    own.dm.dmCopies = 9;
    StoreDevmode(u"Foreign", &own, sizeof own);
    WCHAR name[] = u"Foreign";
    EXPECT_TRUE(DrvPrinterEvent(name, PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(StoredDevmode(u"Foreign").data())->dmCopies, 9);

    // The two sizes in the header add up to the 284 bytes stored, so the record is consistent in
    // itself and yet not one of this driver's. The 0x11 filling would show in the paper size if
    // any of it were kept.
    std::vector<BYTE> foreign(220 + 64, 0x11);
    auto* dm = reinterpret_cast<DEVMODEW*>(foreign.data());
    dm->dmSize = 220;
    dm->dmDriverExtra = 64;
    dm->dmDriverVersion = 0x600;
    StoreDevmode(u"Foreign", foreign.data(), foreign.size());
    EXPECT_TRUE(DrvPrinterEvent(name, PRINTER_EVENT_INITIALIZE, 0, 0));
    const std::basic_string<BYTE> stored = StoredDevmode(u"Foreign");
    ASSERT_EQ(stored.size(), kJobRecordSize);
    EXPECT_TRUE(IsValidDevmode(reinterpret_cast<const DEVMODEW*>(stored.data())));
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(stored.data())->dmPaperSize, 9);

    // Initialising needs a printer that exists, while the delete event succeeds without one.
    WCHAR missing[] = u"Missing";
    EXPECT_FALSE(DrvPrinterEvent(missing, PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_TRUE(DrvPrinterEvent(missing, PRINTER_EVENT_DELETE, 0, 0));
}

TEST_F(PrinterEventTest, ConnectionNamesAreParsedToTheirServerSide)
{
    struct Case {
        const char16_t* connection;
        int count;
        const char16_t* serverSide;
    };
    // One separator after the server name gives the server alone, cut at its first dot; two give
    // the server and the last part, with the middle one dropped. Malformed names count 0. Since
    // the name is compared only for a nonzero count, the text in the last case is not checked.
    for (const Case c : {Case{u"QX7", 0, u""}, Case{u"\\\\", 0, u""}, Case{u"\\\\server\\QX7\\", 0, u""},
                         Case{u"\\\\\\x\\QX7", 0, u""}, Case{u"\\\\server", 0, u""},
                         Case{u"\\\\server\\\\QX7", 0, u""}, Case{u"\\\\srv.example.com\\QX7", 1, u"\\\\srv"},
                         Case{u"\\\\server\\share\\QX7", 2, u"\\\\server\\QX7"},
                         Case{u"\\\\server\\QX7 Office", 0, u"\\\\server\\QX7 Office"}}) {
        std::u16string serverSide;
        EXPECT_EQ(ParseConnectionName(c.connection, serverSide), c.count) << qx::Utf16ToUtf8Lossless(c.connection);
        if (c.count != 0) {
            EXPECT_EQ(serverSide, c.serverSide);
        }
    }
}

TEST_F(PrinterEventTest, AddingAConnectionWritesTheValuesThroughTheServerSide)
{
    SetCountry(1);
    InstallPrinter(u"\\\\server\\Shared", kQx5Model);
    WCHAR connection[] = u"\\\\server\\Shared";
    // Adding the printer already ran its initialisation: the value is there.
    EXPECT_FALSE(DrvPrinterEvent(connection, PRINTER_EVENT_ADD_CONNECTION, 0, 0));
    // Deleting printer data needs administrative access, which opening with null defaults does not
    // ask for.
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(connection, &handle, &access));
    // With this one value gone the same event has something to write again, so its result turns
    // from FALSE to TRUE.
    ASSERT_EQ(DeletePrinterDataW(handle, u"SPLUserModePrinterDriver"), ERROR_SUCCESS);
    ClosePrinter(handle);
    EXPECT_TRUE(DrvPrinterEvent(connection, PRINTER_EVENT_ADD_CONNECTION, 0, 0));
    EXPECT_EQ(Text(ReadValue(connection, u"SPLUserModePrinterDriver")), std::u16string(u"QELTAUMD.DLL\0", 13));
    // A name without a leading server part is no connection, and the event refuses it.
    WCHAR local[] = u"Shared";
    EXPECT_FALSE(DrvPrinterEvent(local, PRINTER_EVENT_ADD_CONNECTION, 0, 0));
}

} // namespace
} // namespace qx::driverui::test
