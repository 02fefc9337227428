// The user-interface and spooler entry points, forwarded by ordinal to a QELTAGUI that lacks
// ordinals 4, 6 and 9 and to the recording QELTADDI, or to no partner at all.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "kmd/kmd_test_support.h"
#include "tests/support/private_folder.h"

namespace kmdtest {
namespace {

using DevicePropertySheetsFn = LONG(PVOID, LPARAM);
using DocumentPropertiesFn = LONG(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using AdvancedDocumentPropertiesFn = LONG(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);
using DeviceCapabilitiesFn = DWORD(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);
using DevQueryPrintExFn = BOOL(PVOID);
using DocumentEventFn = INT(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID);
using ConvertDevModeFn = BOOL(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);
using PrinterEventFn = BOOL(LPWSTR, INT, DWORD, LPARAM);
using UpgradePrinterFn = BOOL(DWORD, LPBYTE);
using QueryJobAttributesFn = BOOL(HANDLE, PDEVMODEW, DWORD, LPBYTE);
using DevQueryPrintFn = BOOL(HANDLE, PDEVMODEW, DWORD*);
using PrinterPropertiesFn = BOOL(HWND, HANDLE);
using SplStartDocFn = HANDLE(HANDLE, DWORD);
using SplWritePrinterFn = BOOL(HANDLE, LPVOID, DWORD, LPDWORD);
using SplJobFn = BOOL(HANDLE);

// Makes a recognisable pointer out of a number. It must never be dereferenced; the tests only
// compare it with what the partner logged, and distinct numbers make swapped arguments visible.
template <class Pointer>
Pointer Fake(uintptr_t value)
{
    return reinterpret_cast<Pointer>(value);
}

// Shares one log with the partner library. A test sets the answer for an ordinal in it, calls the
// driver's entry by name, then reads back which ordinal was called and with what.
class GuiForwarders : public testing::Test {
protected:
    // Loads the GUI partner from the driver's own directory, so this is the same loaded library,
    // and the same log, that the driver calls into. The log belongs to the library and can outlive
    // a test, so it is cleared here before each one.
    GuiForwarders() : gui_(TestDriverDirectory() / "QELTAGUI.DLL")
    {
        log_ = gui_.Export<kmt::GuiLog*()>("KmtGui")();
        *log_ = kmt::GuiLog{};
    }

    // The export is found by name only and its signature is not checked, so the function type
    // given must match the real entry.
    template <class Function>
    Function* Entry(const char* name) const
    {
        return driver_.Module().Export<Function>(name);
    }

    // Returns the arguments of the one logged call and fails the test if there were none or
    // several. The early return keeps calls[0] from being read in an empty list; a gtest ASSERT
    // cannot do this, since it needs a function returning void.
    std::vector<uintptr_t> OnlyCall(int ordinal) const
    {
        EXPECT_EQ(log_->calls.size(), 1u);
        if (log_->calls.size() != 1)
            return {};
        EXPECT_EQ(log_->calls[0].ordinal, ordinal);
        return log_->calls[0].arguments;
    }

    Driver driver_;
    LoadedModule gui_;
    kmt::GuiLog* log_ = nullptr;
};

// Each step sets a different ordinal's answer, so a call sent to the wrong ordinal shows in the
// log. The log is cleared between steps because OnlyCall accepts exactly one call, and clearing it
// also drops the previous answer.
TEST_F(GuiForwarders, PassArgumentsInOrderAndReturnTheAnswer)
{
    log_->answers[1] = 11;
    EXPECT_EQ(Entry<DevicePropertySheetsFn>("DrvDevicePropertySheets")(Fake<PVOID>(0x101), 0x102), 11);
    EXPECT_EQ(OnlyCall(1), (std::vector<uintptr_t>{0x101, 0x102}));

    *log_ = kmt::GuiLog{};
    log_->answers[2] = 22;
    EXPECT_EQ(Entry<DevicePropertySheetsFn>("DrvDocumentPropertySheets")(Fake<PVOID>(0x201), 0x202), 22);
    EXPECT_EQ(OnlyCall(2), (std::vector<uintptr_t>{0x201, 0x202}));

    *log_ = kmt::GuiLog{};
    log_->answers[3] = 33;
    EXPECT_EQ(Entry<DocumentPropertiesFn>("DrvDocumentProperties")(Fake<HWND>(0x301), Fake<HANDLE>(0x302),
                                                                     Fake<LPWSTR>(0x303), Fake<PDEVMODEW>(0x304),
                                                                     Fake<PDEVMODEW>(0x305), 0x306),
              33);
    EXPECT_EQ(OnlyCall(3), (std::vector<uintptr_t>{0x301, 0x302, 0x303, 0x304, 0x305, 0x306}));

    *log_ = kmt::GuiLog{};
    log_->answers[5] = TRUE;
    EXPECT_EQ(Entry<DevQueryPrintExFn>("DevQueryPrintEx")(Fake<PVOID>(0x501)), TRUE);
    EXPECT_EQ(OnlyCall(5), (std::vector<uintptr_t>{0x501}));

    *log_ = kmt::GuiLog{};
    log_->answers[7] = TRUE;
    EXPECT_EQ(Entry<ConvertDevModeFn>("DrvConvertDevMode")(Fake<LPWSTR>(0x701), Fake<PDEVMODEW>(0x702),
                                                             Fake<PDEVMODEW>(0x703), Fake<LONG*>(0x704), 0x705),
              TRUE);
    EXPECT_EQ(OnlyCall(7), (std::vector<uintptr_t>{0x701, 0x702, 0x703, 0x704, 0x705}));

    *log_ = kmt::GuiLog{};
    log_->answers[8] = TRUE;
    EXPECT_EQ(Entry<PrinterEventFn>("DrvPrinterEvent")(Fake<LPWSTR>(0x801), 5, 0x803, 0x804), TRUE);
    EXPECT_EQ(OnlyCall(8), (std::vector<uintptr_t>{0x801, 5, 0x803, 0x804}));
}

// This entry has no ordinal of its own: it goes to ordinal 3 with its five arguments unchanged and
// 0x16 added as the sixth.
TEST_F(GuiForwarders, AdvancedDocumentPropertiesIsDocumentPropertiesWithMode0x16)
{
    log_->answers[3] = 1;
    EXPECT_EQ(Entry<AdvancedDocumentPropertiesFn>("DrvAdvancedDocumentProperties")(
                  Fake<HWND>(0x1), Fake<HANDLE>(0x2), Fake<LPWSTR>(0x3), Fake<PDEVMODEW>(0x4), Fake<PDEVMODEW>(0x5)),
              1);
    EXPECT_EQ(OnlyCall(3), (std::vector<uintptr_t>{0x1, 0x2, 0x3, 0x4, 0x5, 0x16}));
}

// The partner is set to answer FALSE, yet the caller gets TRUE, so the partner's result is dropped
// on this path.
TEST_F(GuiForwarders, UpgradePrinterIsTheInitialiseEventAndAlwaysSucceeds)
{
    log_->answers[8] = FALSE;
    WCHAR name[] = u"QX7 Series";
    // Level 1 upgrade information starts with the pointer to the printer name, so an array of two
    // pointers can stand for the structure.
    LPWSTR upgradeInfo[2] = {name, nullptr};
    EXPECT_EQ(Entry<UpgradePrinterFn>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(upgradeInfo)), TRUE);
    // The very pointer found in the upgrade record is passed on, not a copy of the name. Event 3
    // is PRINTER_EVENT_INITIALIZE.
    EXPECT_EQ(OnlyCall(8), (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(name), 3, 0, 0}));
}

// The fallback differs by entry: DrvDeviceCapabilities and DrvDocumentEvent give -1, the first as
// an unsigned DWORD, while DrvQueryJobAttributes gives TRUE. The empty log shows that no other
// ordinal was called in their place.
TEST_F(GuiForwarders, MissingOrdinalsGiveTheirUnresolvedAnswers)
{
    EXPECT_EQ(Entry<DeviceCapabilitiesFn>("DrvDeviceCapabilities")(nullptr, nullptr, 1, nullptr, nullptr),
              0xFFFFFFFFu);
    EXPECT_EQ(Entry<DocumentEventFn>("DrvDocumentEvent")(nullptr, nullptr, 1, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(Entry<QueryJobAttributesFn>("DrvQueryJobAttributes")(nullptr, nullptr, 1, nullptr), TRUE);
    EXPECT_TRUE(log_->calls.empty());
}

// The driver is loaded from a directory without partners, so it has to load and answer on its own.
// Most entries report failure as zero, FALSE or a null handle, but -1 and TRUE appear as well, so
// each answer is pinned separately.
TEST(Forwarders, WithoutPartnersEveryEntryGivesItsUnresolvedAnswer)
{
    Driver lone(LoneDriverDirectory());
    const LoadedModule& module = lone.Module();
    EXPECT_EQ(module.Export<DevicePropertySheetsFn>("DrvDevicePropertySheets")(nullptr, 0), 0);
    EXPECT_EQ(module.Export<DevicePropertySheetsFn>("DrvDocumentPropertySheets")(nullptr, 0), 0);
    EXPECT_EQ(module.Export<DocumentPropertiesFn>("DrvDocumentProperties")(nullptr, nullptr, nullptr, nullptr,
                                                                            nullptr, 2),
              0);
    EXPECT_EQ(module.Export<AdvancedDocumentPropertiesFn>("DrvAdvancedDocumentProperties")(nullptr, nullptr, nullptr,
                                                                                            nullptr, nullptr),
              0);
    EXPECT_EQ(module.Export<DeviceCapabilitiesFn>("DrvDeviceCapabilities")(nullptr, nullptr, 1, nullptr, nullptr),
              0xFFFFFFFFu);
    EXPECT_EQ(module.Export<DevQueryPrintExFn>("DevQueryPrintEx")(nullptr), FALSE);
    EXPECT_EQ(module.Export<DocumentEventFn>("DrvDocumentEvent")(nullptr, nullptr, 1, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(module.Export<ConvertDevModeFn>("DrvConvertDevMode")(nullptr, nullptr, nullptr, nullptr, 0), FALSE);
    EXPECT_EQ(module.Export<PrinterEventFn>("DrvPrinterEvent")(nullptr, 1, 0, 0), FALSE);
    EXPECT_EQ(module.Export<UpgradePrinterFn>("DrvUpgradePrinter")(1, nullptr), FALSE);
    EXPECT_EQ(module.Export<QueryJobAttributesFn>("DrvQueryJobAttributes")(nullptr, nullptr, 1, nullptr), TRUE);
    EXPECT_EQ(module.Export<SplStartDocFn>("DrvSplStartDoc")(nullptr, 1), nullptr);
    DWORD written = 5;
    BYTE data[4] = {};
    EXPECT_EQ(module.Export<SplWritePrinterFn>("DrvSplWritePrinter")(nullptr, data, 4, &written), FALSE);
    // The name is added to the failure message because the five entries share one expectation.
    for (const char* name : {"DrvSplEndDoc", "DrvSplClose", "DrvSplStartPage", "DrvSplEndPage", "DrvSplAbort"})
        EXPECT_EQ(module.Export<SplJobFn>(name)(nullptr), FALSE) << name;
}

// These two entries succeed even with no partner present. The resource id starts at 99 so that the
// zero checked afterwards must have been written by the call.
TEST(Forwarders, OldEntryPointsAnswerThemselves)
{
    Driver lone(LoneDriverDirectory());
    DWORD resourceId = 99;
    EXPECT_EQ(lone.Module().Export<DevQueryPrintFn>("DevQueryPrint")(nullptr, nullptr, &resourceId), TRUE);
    EXPECT_EQ(resourceId, 0u);
    EXPECT_EQ(lone.Module().Export<PrinterPropertiesFn>("PrinterProperties")(nullptr, nullptr), TRUE);
}

// The handle from DrvSplStartDoc is what ties the later calls to one back-end job, so it is
// asserted before any of them uses it.
TEST(Forwarders, SpoolerEntriesReachTheBackEndJob)
{
    Driver driver;
    BackEnd backEnd;
    backEnd.Reset();
    const LoadedModule& module = driver.Module();
    HANDLE job = module.Export<SplStartDocFn>("DrvSplStartDoc")(Fake<HANDLE>(0x55), 42);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(module.Export<SplJobFn>("DrvSplStartPage")(job));
    EXPECT_TRUE(module.Export<SplJobFn>("DrvSplEndPage")(job));
    EXPECT_TRUE(module.Export<SplJobFn>("DrvSplAbort")(job));
    EXPECT_TRUE(module.Export<SplJobFn>("DrvSplEndDoc")(job));
    EXPECT_TRUE(module.Export<SplJobFn>("DrvSplClose")(job));
    const kmt::BackEndLog& log = backEnd.Log();
    ASSERT_EQ(log.startDocs.size(), 1u);
    EXPECT_EQ(log.startDocs[0].printer, Fake<HANDLE>(0x55));
    EXPECT_EQ(log.startDocs[0].jobId, 42u);
    // The spooler entry takes no flag argument, so the zero logged here was supplied on the way to
    // the back end.
    EXPECT_EQ(log.startDocs[0].flag, 0u);
    // The job's number is not known in advance, so it is taken from the second logged call,
    // together with the space before it: "StartPage 7" would give " 7", and the later calls must
    // then end in " 7" too. The first entry, StartDoc, carries no number.
    const std::string number = log.calls.at(1).substr(log.calls.at(1).find(' '));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"StartDoc", "StartPage" + number, "EndPage" + number,
                                                   "Abort" + number, "EndDoc" + number, "Close" + number}));
    EXPECT_EQ(log.misuse, 0u);
}

// The partners come from the driver's own directory; the process's current directory and
// search path stay as they were.
TEST(Forwarders, PartnersLoadFromTheDriverDirectoryAlone)
{
    // The current directory belongs to the whole process. It is saved here and put back at the end
    // so that later tests do not run in the temporary folder.
    const std::filesystem::path before = std::filesystem::current_path();
    const qx::test::PrivateFolder folder("qx-elsewhere-");
    const std::filesystem::path elsewhere = folder.Path();
    std::filesystem::current_path(elsewhere);
    // Environment names are case-sensitive on Linux, so this "Path" is a variable separate from
    // the shell's PATH. Its known value would reveal a driver that edits the search path while
    // loading its partners.
    setenv("Path", "/usr/bin", 1);
    {
        // Loaded only after the directory has changed, so a partner looked up relative to the
        // current directory would not be found.
        Driver driver;
        EXPECT_EQ(std::filesystem::current_path(), elsewhere);
        EXPECT_STREQ(getenv("Path"), "/usr/bin");
        // GetModuleHandleW finds only modules that are already loaded and does not load one
        // itself. A result for this full path therefore shows that loading the driver brought in
        // the partner from the driver's directory.
        const std::u16string gui = (TestDriverDirectory() / "libqeltagui.so").u16string();
        EXPECT_NE(GetModuleHandleW(gui.c_str()), nullptr);
    }
    unsetenv("Path");
    // Leaves the temporary folder while its object still exists, since that object goes out of
    // scope only at the end of the test.
    std::filesystem::current_path(before);
}

} // namespace
} // namespace kmdtest
