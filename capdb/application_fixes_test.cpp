// Per-application fixes: which application is printing, and what the table gives it.
#include <gtest/gtest.h>

#include <string>

#include "capdb/application_fixes.h"
#include "inc/asfx.h"

namespace qx::capdb {
namespace {

constexpr int kWin9x = 2;
constexpr int kWinNT = 3;
// No expected answer of a completed lookup equals these two, so finding them afterwards shows that
// the lookup returned without writing.
constexpr DWORD kUntouchedBits = 0xDEAD;
constexpr DWORD kUntouchedValue = 0xBEEF;

struct Answer {
    std::u16string module;
    DWORD bits;
    DWORD value;
};

// Runs one lookup with stored as the name left by an earlier call. It must have at most 31
// characters: the copy adds no terminator and relies on the zeroed buffer for it.
Answer LookUp(std::u16string_view mainModule, int osKind, std::u16string_view stored)
{
    WCHAR module[32] = {};
    stored.copy(module, stored.size());
    DWORD bits = kUntouchedBits;
    DWORD value = kUntouchedValue;
    LookUpApplicationFix(mainModule, osKind, module, bits, value);
    return {module, bits, value};
}

// Each case checks all three outputs, since a kept answer must leave the name as well as the
// numbers alone.
TEST(ApplicationFixesTest, LookUpByMainModuleAndSystem)
{
    struct Case {
        const char* what;
        std::u16string_view mainModule;
        int osKind;
        std::u16string_view stored;
        Answer expected;
    };
    // Expected bits follow from the table's numbers, each less one: CORELDRW has 1|3|8|21, so 0x1
    // | 0x4 | 0x80 | 0x100000 = 0x100085, and RUNDLL32 has 19|22, so 0x40000 | 0x200000 =
    // 0x240000. The expected module keeps the spelling of the path when it is written, and that of
    // the stored name when the earlier answer stands.
    const Case cases[] = {
        {"a listed application", u"C:\\Program Files\\Office\\WINWORD.EXE", kWinNT, u"", {u"WINWORD", 0x100000, 257}},
        {"looked up once only", u"C:\\Program Files\\Office\\WINWORD.EXE", kWinNT, u"WINWORD",
         {u"WINWORD", kUntouchedBits, kUntouchedValue}},
        {"a name stored in another case", u"C:\\Office\\winword.exe", kWinNT, u"WinWord",
         {u"WinWord", kUntouchedBits, kUntouchedValue}},
        {"another application replaces the stored one", u"C:\\Office\\EXCEL.EXE", kWinNT, u"WINWORD",
         {u"EXCEL", 0x100000, 0}},
        {"the spooler keeps the application's answer", u"C:\\WINNT\\system32\\spoolsv.exe", kWinNT, u"WINWORD",
         {u"WINWORD", kUntouchedBits, kUntouchedValue}},
        {"the old spooler too", u"C:\\WINNT\\system32\\SPOOLSS.EXE", kWinNT, u"",
         {u"", kUntouchedBits, kUntouchedValue}},
        {"the shell is looked up every time", u"C:\\WINNT\\explorer.exe", kWinNT, u"EXPLORER",
         {u"explorer", 0x40000, 0}},
        {"an application not listed", u"C:\\Tools\\notepad.exe", kWinNT, u"", {u"notepad", 0, 0}},
        {"listed for the other system only", u"C:\\Hwp\\HWPW.EXE", kWinNT, u"", {u"HWPW", 0, 0}},
        {"Works on NT", u"C:\\Works\\MSWORKS.EXE", kWinNT, u"", {u"MSWORKS", 0x4000, 0}},
        {"Works on 9x", u"C:\\Works\\MSWORKS.EXE", kWin9x, u"", {u"MSWORKS", 0x1000, 255}},
        {"a bit list", u"C:\\Corel\\CorelDrw.exe", kWinNT, u"", {u"CorelDrw", 0x100085, 256}},
        {"bits 11, 12 and 18", u"C:\\Acrobat\\AcroRd32.exe", kWin9x, u"", {u"AcroRd32", 0x20C00, 0}},
        {"a list of 0 gives no bits", u"C:\\Acrobat\\AcroRd32.exe", kWinNT, u"", {u"AcroRd32", 0, 0}},
        {"bit 19 and 22", u"C:\\WINDOWS\\RUNDLL32.EXE", kWin9x, u"", {u"RUNDLL32", 0x240000, 0}},
        {"bits 23 and 20", u"C:\\Area\\PRNTAREA.EXE", kWinNT, u"", {u"PRNTAREA", 0x480000, 0}},
        {"only the last extension goes", u"C:\\Apps\\print.test.exe", kWinNT, u"", {u"print.test", 0, 0}},
        {"no extension", u"/opt/driverhost/printhost", kWinNT, u"", {u"printhost", 0, 0}},
        {"a long name is cut to 31 characters", u"C:\\Apps\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.exe", kWinNT, u"",
         {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 0, 0}},
        {"a path without a directory changes nothing", u"WINWORD.EXE", kWinNT, u"",
         {u"", kUntouchedBits, kUntouchedValue}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the same expectations.
        SCOPED_TRACE(c.what);
        const Answer answer = LookUp(c.mainModule, c.osKind, c.stored);
        EXPECT_EQ(answer.module, c.expected.module);
        EXPECT_EQ(answer.bits, c.expected.bits);
        EXPECT_EQ(answer.value, c.expected.value);
    }
}

// Guards the table against slips the lookup would not report: a row with another system number or
// without V* is simply never applied.
TEST(ApplicationFixesTest, EveryRowOfTheTableParses)
{
    for (const ApplicationFix& fix : ApplicationFixes()) {
        // Copying character by character into a narrow string works because the module names are
        // plain ASCII.
        SCOPED_TRACE(std::string(fix.module.begin(), fix.module.end()));
        EXPECT_TRUE(fix.osKind == kWin9x || fix.osKind == kWinNT);
        EXPECT_NE(fix.fix.find(u"V*/H"), std::u16string_view::npos);
    }
    // Adding or removing a row means changing this count too.
    EXPECT_EQ(ApplicationFixes().size(), 42u);
}

// Covers forms the table does not have, such as two alternatives or a number past the last bit:
// B40 sets nothing, yet the value 4 beside it is still read.
TEST(ApplicationFixesTest, TheFirstAlternativeOfAFixString)
{
    struct Case {
        std::u16string_view fix;
        FixValues expected;
    };
    const Case cases[] = {
        {u"V*/H259/B3|8|21/U0", {0x100084, 259}},
        {u"V*/H0/B1/U0", {0x1, 0}},
        {u"V*/H0/B0|5/U0", {0, 0}},
        {u"V*/H0/B5|0/U0", {0x11, 0}},
        {u"V1.2/H7/B2/U0,V*/H9/B3/U0", {0x2, 7}},
        {u"V*/H4/B40/U0", {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fix.begin(), c.fix.end()));
        const FixValues values = ParseFixAlternative(c.fix);
        EXPECT_EQ(values.bits, c.expected.bits);
        EXPECT_EQ(values.value, c.expected.value);
    }
}

// Calls the export on the running process, so the test program must be named capdb_test, with or
// without an extension, and must not be listed in the table. Such a program gets its name stored
// and both numbers cleared.
TEST(ApplicationFixesTest, TheExportNamesThisProcess)
{
    WCHAR module[32] = {};
    DWORD bits = kUntouchedBits;
    DWORD value = kUntouchedValue;
    EXPECT_EQ(GetASFXValues(module, bits, value), 1);
    EXPECT_EQ(std::u16string(module), u"capdb_test");
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(value, 0u);
    // The buffer still holds the name from the first call, so the second call must leave the
    // marker in place. Clearing the buffer here would make it a new lookup and set the bits to 0.
    bits = kUntouchedBits;
    EXPECT_EQ(GetASFXValues(module, bits, value), 1);
    EXPECT_EQ(bits, kUntouchedBits);
    // A null module is accepted and still answers 1.
    EXPECT_EQ(GetASFXValues(nullptr, bits, value), 1);
}

} // namespace
} // namespace qx::capdb
