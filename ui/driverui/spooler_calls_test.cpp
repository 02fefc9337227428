// The entry points as Windows reaches them: the spooler loads the printer's driver
// user-interface module (QELTAGUI itself, or QELTAKMD, which forwards by ordinal) and calls
// it by name.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/spool/driver_ui.h"
#include "platform/spool/spool_admin.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"

namespace qx::driverui::test {
namespace {

// A printer whose driver names QELTAKMD as its user-interface module.
void InstallForwardedPrinter(std::u16string_view name)
{
    qx::spool::DriverInstall driver;
    driver.name = u"KV QX5 Printer";
    driver.directory = qx::test::DriverDirectory();
    driver.driverPath = u"libqeltakmd.so";
    driver.configFile = u"libqeltakmd.so";
    // ASSERT macros return only from this helper, which is why it returns void.
    ASSERT_EQ(qx::spool::InstallDriver(driver), ERROR_SUCCESS);
    // SetUp runs before each test and adds the same name again, so a printer left by an earlier
    // test counts as success.
    const LONG status = qx::spool::AddPrinter(name, driver.name, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_PRINTER_ALREADY_EXISTS) << status;
}

// Runs each test twice: with true through QELTAKMD's forwarding, with false straight against
// QELTAGUI. Both must give the same answers.
class SpoolerCallsTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The country is set before the printer is installed, because the default stored at
        // installation is expected to follow it. TearDown puts it back to 0 for later tests.
        SetCountry(44);
        if (GetParam())
            InstallForwardedPrinter(printer_);
        else
            InstallPrinter(printer_, kQx5Model);
    }
    void TearDown() override { SetCountry(0); }

    std::u16string printer_ = GetParam() ? u"Forwarded QX5" : u"Direct QX5";
};

TEST_P(SpoolerCallsTest, InstallingGivesAValidDefault)
{
    const std::basic_string<BYTE> stored = StoredDevmode(printer_);
    // The size check is fatal because the lines below read the bytes as a DEVMODEW, and a short
    // buffer would be read past its end.
    ASSERT_EQ(stored.size(), kJobRecordSize);
    EXPECT_TRUE(IsValidDevmode(reinterpret_cast<const DEVMODEW*>(stored.data())));
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(stored.data())->dmPaperSize, 9);
}

// Plays both halves of creating a device context: the pre event returns a record made from the
// application's settings, and the post event gives it back.
TEST_P(SpoolerCallsTest, CreateDcPreparesTheJobRecordAndItsPostEventFreesIt)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer_.c_str(), &printer, nullptr));
    PRIVDEVMODE application = Defaults(printer_);
    // Only the copy count is flagged among the public fields; layout and page count travel in the
    // private part.
    application.dm.dmFields = DM_COPIES;
    application.dm.dmCopies = 3;
    application.pdmLayout = kLayoutPagesPerSheet;
    application.pdmNup = 2;
    DOCEVENT_CREATEDCPRE input{nullptr, printer_.data(), &application.dm, FALSE};
    DEVMODEW* output = nullptr;
    ASSERT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input, sizeof output, &output),
              DOCUMENTEVENT_SUCCESS);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(IsValidDevmode(output));
    EXPECT_EQ(output->dmCopies, 3);
    // This refers into the memory behind output, so it must not be used after the post event
    // below.
    const PRIVDEVMODE& prepared = RecordOf(output);
    EXPECT_EQ(prepared.pdmLayout, kLayoutPagesPerSheet);
    EXPECT_NE(prepared.pdmLogXRes, 0);
    EXPECT_EQ(output->dmLogPixels, prepared.pdmLogXRes);
    // The post event takes the address of the pointer, not the record itself.
    EXPECT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof output, &output, 0, nullptr),
              DOCUMENTEVENT_SUCCESS);
    ClosePrinter(printer);
}

TEST_P(SpoolerCallsTest, CapabilitiesAndPropertiesAnswerThroughTheSpooler)
{
    EXPECT_EQ(DeviceCapabilitiesW(printer_.c_str(), u"LPT1:", DC_COPIES, nullptr, nullptr), 999);
    EXPECT_EQ(DeviceCapabilitiesW(printer_.c_str(), u"LPT1:", DC_SIZE, nullptr, nullptr), 220);
    // With mode 0 the call returns the bytes a caller must provide: 1508, of which the public part
    // reported by DC_SIZE is 220. With DM_COPY it fills the buffer and returns 1, which is IDOK.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, printer_.data(), nullptr, nullptr, 0), 1508);
    PRIVDEVMODE out{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, printer_.data(), &out.dm, nullptr, DM_COPY), 1);
    EXPECT_TRUE(IsValidDevmode(&out.dm));
}

INSTANTIATE_TEST_SUITE_P(Modules, SpoolerCallsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ThroughQeltakmd" : "Direct"; });

} // namespace
} // namespace qx::driverui::test
