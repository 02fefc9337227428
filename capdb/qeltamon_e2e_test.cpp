// QELTAMON as another module sees it: loaded by absolute path from the driver directory through
// the platform loader, its exports bound by ordinal, by plain name and by decorated name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"
#include "inc/vp_cap.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/spool/spool_admin.h"
#include "platform/win/last_error.h"
#include "platform/win/message_box.h"
#include "tests/support/machine_root.h"

namespace {

using JvxLogInternalErrorFn = int32_t (*)(int32_t, const WCHAR*, int32_t);
using JvxHandleErrorFn = int32_t (*)(int32_t, CSPerPrinter*);
using MonDoErrorFn = WORD (*)(DWORD, const WCHAR*, const WCHAR*, HWND);
using MonUseMonitorFn = void* (*)(const WCHAR*);
using MonFreeMonitorFn = WORD (*)(void*);
using MonTextFn = WORD (*)(void*, DWORD, WCHAR*, SHORT);
using MonLoadStringFn = WORD (*)(void*, WORD, WCHAR*, SHORT);
using MonResourceStringFn = WORD (*)(WORD, WCHAR*, SHORT);
using MonHelpFn = BOOL (*)();
using GetASFXValuesFn = int (*)(WCHAR*, DWORD&, DWORD&);
using VPCapGetPointerFn = LONG (*)(VPCapabilities*&, const WCHAR*, const WCHAR*);

// One export to compare: the number and the plain name have to lead to the same address.
struct Export {
    WORD ordinal;
    const char* name;
};

// Each pair has to match a row of kOrdinals in capdb/qeltamon_module.cpp. Renumbering or renaming
// one of these rows there fails the binding test here.
constexpr Export kExports[] = {
    {204, "JvxHandleError"},      {205, "JvxLogInternalError"}, {207, "MonDoError"},
    {210, "MonDoMessage"},        {211, "MonFreeMonitor"},      {212, "MonHelp95"},
    {213, "MonHelpNT"},           {214, "MonHelpWin32"},        {215, "MonLoadErrorCaption"},
    {216, "MonLoadErrorString"},  {218, "MonLoadString"},       {219, "MonLoadTemplate"},
    {221, "MonResourceString"},   {222, "MonUseMonitor"},
};

// The cast cannot check a signature, so the function type given at the call has to match the
// export exactly.
template <class Function>
Function Bound(HMODULE module, WORD ordinal)
{
    // The ordinal travels in the low word of the name pointer, which is how GetProcAddress tells a
    // number from a string.
    return reinterpret_cast<Function>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

class QeltamonModuleTest : public testing::Test {
protected:
    // Runs once for the suite. The driver goes in before the printer because the printer names it,
    // and a failed installation returns before AddPrinter. The printer name and port are the ones
    // the later tests pass.
    static void SetUpTestSuite()
    {
        qx::spool::DriverInstall driver;
        driver.name = u"KV QX5 Printer";
        driver.directory = qx::test::DriverDirectory();
        driver.driverPath = u"libqeltakmd.so";
        ASSERT_EQ(qx::spool::InstallDriver(driver), ERROR_SUCCESS);
        ASSERT_EQ(qx::spool::AddPrinter(u"Loaded QX5", u"KV QX5 Printer", u"USB002", 0), ERROR_SUCCESS);
    }

    void SetUp() override
    {
        const std::u16string path = (qx::test::DriverDirectory() / "libqeltamon.so").u16string();
        module_ = LoadLibraryW(path.c_str());
        ASSERT_NE(module_, nullptr) << GetLastError();
        // Emptied before each test body, so a test can count exactly the boxes its own calls
        // raise.
        qx::ClearMessageBoxJournal();
    }

    // Balances the load in SetUp, so each test starts with its own LoadLibraryW call.
    void TearDown() override { EXPECT_TRUE(FreeLibrary(module_)); }

    HMODULE module_ = nullptr;
};

TEST_F(QeltamonModuleTest, OrdinalsAndNamesBindTheSameEntries)
{
    for (const Export& entry : kExports) {
        SCOPED_TRACE(entry.name);
        const FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(entry.ordinal));
        // Checked before the comparison, as two failed lookups would otherwise compare equal as
        // null.
        ASSERT_NE(byOrdinal, nullptr);
        EXPECT_EQ(GetProcAddress(module_, entry.name), byOrdinal);
    }
}

TEST_F(QeltamonModuleTest, StringsComeFromTheResourceLibraryAndQeltamon)
{
    WCHAR text[64] = {};
    // The result is the length without the terminating null: 6 for "Letter" here, and 14 for "KV
    // QX5 Printer" below.
    EXPECT_EQ(Bound<MonLoadStringFn>(module_, 218)(nullptr, 416, text, 64), 6);
    EXPECT_EQ(std::u16string(text), u"Letter");
    EXPECT_GT(Bound<MonTextFn>(module_, 216)(nullptr, 0x15007A48, text, 64), 0);
    EXPECT_EQ(Bound<MonResourceStringFn>(module_, 221)(10800, text, 64), 14);
    EXPECT_EQ(std::u16string(text), u"KV QX5 Printer");
}

TEST_F(QeltamonModuleTest, ContextsAndSystemKind)
{
    void* context = Bound<MonUseMonitorFn>(module_, 222)(u"E2E");
    ASSERT_NE(context, nullptr);
    // A second use of the same name has to give back the same pointer. The two frees below then
    // return 1 and 0, in that order, so these lines cannot be rearranged.
    EXPECT_EQ(Bound<MonUseMonitorFn>(module_, 222)(u"E2E"), context);
    EXPECT_EQ(Bound<MonFreeMonitorFn>(module_, 211)(context), 1);
    EXPECT_EQ(Bound<MonFreeMonitorFn>(module_, 211)(context), 0);
    // The platform has to look like NT: 212 answers false, while 213 and 214 answer true.
    EXPECT_FALSE(Bound<MonHelpFn>(module_, 212)());
    EXPECT_TRUE(Bound<MonHelpFn>(module_, 213)());
    EXPECT_TRUE(Bound<MonHelpFn>(module_, 214)());
}

TEST_F(QeltamonModuleTest, ErrorsAreLoggedAndShown)
{
    EXPECT_EQ(Bound<JvxLogInternalErrorFn>(module_, 205)(-1205, u"engine\\pcldencp", 412), 0);
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // The value is read back as an unsigned DWORD, where -1205 is 0xFFFFFB4B; the cast restores
    // the sign.
    EXPECT_EQ(static_cast<int32_t>(store.RetrieveDWord(u"ErrorGlobalReturn")), -1205);
    EXPECT_EQ(store.RetrieveWord(u"ErrorLineNumber"), 412);

    CSPerPrinter printer(error, u"USB002", u"Loaded QX5");
    ASSERT_EQ(error, PerPrinterOK);
    EXPECT_EQ(Bound<JvxHandleErrorFn>(module_, 204)(-512, &printer), 0);
    EXPECT_EQ(Bound<MonDoErrorFn>(module_, 207)(0x13000001, u"Caption", nullptr, nullptr), IDOK);
    const std::vector<qx::MessageBoxRecord> boxes = qx::MessageBoxJournal();
    // Stops the test before boxes[0] and boxes[1] are read if the count differs. The records are
    // in call order: JvxHandleError first, captioned with the printer's name, then MonDoError with
    // the caption passed to it.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Loaded QX5");
    EXPECT_EQ(boxes[0].type, MB_ICONSTOP | MB_OK | MB_HELP | MB_SYSTEMMODAL);
    EXPECT_EQ(boxes[1].caption, u"Caption");
    EXPECT_EQ(boxes[1].type, MB_ICONSTOP | MB_OKCANCEL | MB_SYSTEMMODAL);
}

TEST_F(QeltamonModuleTest, DecoratedNamesBindTheClassesAndFixes)
{
    // The decorated name encodes the parameter types (PKDs is a pointer to const char16_t), so
    // changing the signature changes the name and this lookup gives null.
    const auto getPointer = reinterpret_cast<VPCapGetPointerFn>(
        GetProcAddress(module_, "_ZN14VPCapabilities15VPCapGetPointerERPS_PKDsS3_"));
    ASSERT_NE(getPointer, nullptr);
    VPCapabilities* capabilities = nullptr;
    EXPECT_EQ(getPointer(capabilities, u"Loaded QX5", u"USB002"), 0);
    EXPECT_NE(capabilities, nullptr);

    const auto fixes = reinterpret_cast<GetASFXValuesFn>(GetProcAddress(module_, "_Z13GetASFXValuesPDsRjS0_"));
    ASSERT_NE(fixes, nullptr);
    WCHAR module[32] = {};
    // Both outputs start at 1, so the zeros expected below show that the call wrote them.
    DWORD bits = 1;
    DWORD value = 1;
    EXPECT_EQ(fixes(module, bits, value), 1);
    EXPECT_EQ(std::u16string(module), u"capdb_e2e_test");
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(value, 0u);
}

} // namespace
