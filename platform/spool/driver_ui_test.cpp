// The spooler's calls into the printer driver's user-interface module: each reaches the
// module of the printer's driver with the caller's arguments and returns its answer.
#include "platform/spool/driver_ui.h"

#include "platform/module/module.h"
#include "platform/spool/spool_test_fixture.h"
#include "platform/spool/testmodules/ui_calls.h"

namespace qx::spool::test {
namespace {

// The tests read through calls_ what the driver's module recorded. The record belongs to the
// module, so calls_ is of use only while module_ is held, from SetUp to TearDown.
class DriverUiTest : public SpoolTest {
protected:
    void SetUp() override
    {
        SpoolTest::SetUp();
        // Held for the test, so the module keeps what it recorded between the spooler's loads.
        module_ = LoadLibraryW(kTestUiModule);
        // Stops SetUp here, so the entry is not looked up without a module.
        ASSERT_NE(module_, nullptr);
        calls_ = reinterpret_cast<UiCallsFn*>(GetProcAddress(module_, "SpoolTestUiCalls"))();
    }
    void TearDown() override
    {
        // The module goes before the base fixture, the reverse of SetUp.
        FreeLibrary(module_);
        SpoolTest::TearDown();
    }

    HMODULE module_ = nullptr;
    UiCalls* calls_ = nullptr;
};

TEST_F(DriverUiTest, AddingAPrinterInitialisesItThroughItsDriver)
{
    ASSERT_EQ(AddPrinter(u"Second", u"QX7", u"LPT2:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    // Fatal, as the lines below index the first record.
    ASSERT_EQ(calls_->printerEvents.size(), 1u);
    EXPECT_EQ(calls_->printerEvents[0].printer, u"Second");
    EXPECT_EQ(calls_->printerEvents[0].event, PRINTER_EVENT_INITIALIZE);
    // The name is taken now; the count staying at one shows that a refused printer gets no second
    // event.
    EXPECT_EQ(AddPrinter(u"Second", u"QX7", u"LPT2:", PRINTER_ATTRIBUTE_LOCAL), ERROR_PRINTER_ALREADY_EXISTS);
    EXPECT_EQ(calls_->printerEvents.size(), 1u);
}

TEST_F(DriverUiTest, CallsReachTheModuleWithTheirArguments)
{
    HANDLE printer = Open();
    int input = 0;
    void* output = nullptr;
    // The driver is to get the address of the variable output, not the null it holds. The 1 here,
    // like 42 and 1508 below, is the module's own answer handed back.
    EXPECT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOC, sizeof input, &input, sizeof output, &output), 1);
    ASSERT_EQ(calls_->documentEvents.size(), 1u);
    EXPECT_EQ(calls_->documentEvents[0].printer, printer);
    EXPECT_EQ(calls_->documentEvents[0].input, &input);
    EXPECT_EQ(calls_->documentEvents[0].output, static_cast<void*>(&output));

    WCHAR names[64] = {};
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"LPT1:", DC_PAPERNAMES, names, nullptr), 42);
    ASSERT_EQ(calls_->capabilities.size(), 1u);
    EXPECT_EQ(calls_->capabilities[0].device, kPrinter);
    EXPECT_EQ(calls_->capabilities[0].capability, DC_PAPERNAMES);
    // The call gave only a name, so a handle here shows that the printer was opened for the
    // driver.
    EXPECT_NE(calls_->capabilities[0].printer, nullptr);

    WCHAR device[] = u"QX7 Series";
    // No handle is given, so the printer is found by its device name.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, device, nullptr, nullptr, 0), 1508);
    ASSERT_EQ(calls_->properties.size(), 1u);
    EXPECT_NE(calls_->properties[0].printer, nullptr);
    EXPECT_EQ(calls_->properties[0].device, kPrinter);
    ClosePrinter(printer);
}

TEST_F(DriverUiTest, APrinterThatCannotBeReachedFails)
{
    EXPECT_EQ(DocumentEvent(nullptr, nullptr, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_FIELDS, nullptr, nullptr), -1);
    WCHAR nobody[] = u"Nobody";
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, nobody, nullptr, nullptr, 0), -1);
    // Empty records show that the unknown name failed before the module was asked.
    EXPECT_TRUE(calls_->capabilities.empty());
    EXPECT_TRUE(calls_->properties.empty());
}

} // namespace
} // namespace qx::spool::test
