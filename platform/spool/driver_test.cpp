/*
 * Tests the wide driver calls against drivers installed in the spooler's store. The tests add to
 * what the fixture sets up, call the public functions and read the returned records back. Most
 * calls come in pairs: one without a buffer to learn the size, one that fills it. Strings in a
 * record are read while the buffer it came from is still alive.
 */
#include <cstring>

#include "platform/spool/spool_test_fixture.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"

namespace qx::spool::test {
namespace {

std::u16string Wide(const std::filesystem::path& path) { return qx::Utf8ToUtf16(path.string()); }

// Splits a list of terminated strings that ends with an empty one. The pointer must not be null,
// because the loop reads its first character at once.
std::vector<std::u16string> MultiString(const char16_t* list)
{
    std::vector<std::u16string> items;
    // The step uses the item just added. For "a", "bc" it moves 2 places, then 3, and lands on the
    // closing terminator.
    for (const char16_t* at = list; *at; at += items.back().size() + 1)
        items.emplace_back(at);
    return items;
}

class DriverTest : public SpoolTest {
protected:
    // Enumerates drivers in two calls and returns the raw buffer. The records hold pointers into
    // it, so the caller has to keep it while reading their strings.
    std::vector<BYTE> Drivers(const char16_t* environment, DWORD level, DWORD& returned)
    {
        DWORD needed = 0;
        // The result is not tested: this call is made for the size, and it fails whenever there
        // are records to return.
        EnumPrinterDriversW(nullptr, environment, level, nullptr, 0, &needed, &returned);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(EnumPrinterDriversW(nullptr, environment, level, buffer.data(), needed, &needed, &returned));
        return buffer;
    }
};

TEST_F(DriverTest, DriverDirectoryIsUnderTheMachineRoot)
{
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The size comes back in bytes, so it is divided by the character size to get the number of
    // elements.
    std::vector<char16_t> directory(needed / sizeof(char16_t));
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory.data()), needed,
                                           &needed));
    std::filesystem::path path = qx::Utf16ToUtf8(directory.data());
    EXPECT_EQ(path, qx::MachineRoot() / "spool" / "drivers" / "x64");
    // Naming the directory is not enough; it must also exist once it has been asked for.
    EXPECT_TRUE(std::filesystem::is_directory(path));

    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, u"Windows 4.0", 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(DriverTest, Level3ListsEveryFileWithItsFullPath)
{
    // Environment and directory are left unset on purpose. The checks below expect the local
    // environment's driver directory in their place.
    DriverInstall qx5;
    qx5.name = u"QX5";
    qx5.driverPath = u"libqeltakmd.so";
    qx5.helpFile = u"QELTADRV.HLP";
    ASSERT_EQ(InstallDriver(qx5), ERROR_SUCCESS);

    DWORD returned = 0;
    std::vector<BYTE> buffer = Drivers(nullptr, 3, returned);
    // One record is the driver installed above, the other was there from the fixture. The indexes
    // below rely on QX5 coming first.
    ASSERT_EQ(returned, 2u);
    DRIVER_INFO_3W drivers[2];
    // Copying the records out avoids reading structures in place from a byte buffer. Their
    // pointers still lead into that buffer.
    std::memcpy(drivers, buffer.data(), sizeof(drivers));

    const DRIVER_INFO_3W& five = drivers[0];
    EXPECT_EQ(std::u16string(five.pName), u"QX5");
    std::filesystem::path own = *DriverDirectory(LocalEnvironment());
    EXPECT_EQ(std::u16string(five.pDriverPath), Wide(own / "libqeltakmd.so"));
    EXPECT_EQ(std::u16string(five.pHelpFile), Wide(own / "QELTADRV.HLP"));
    // A driver without dependent files must still give a readable empty list, since the helper
    // would read through a null pointer.
    EXPECT_TRUE(MultiString(five.pDependentFiles).empty());

    const DRIVER_INFO_3W& seven = drivers[1];
    std::filesystem::path build = qx::test::DriverDirectory();
    EXPECT_EQ(std::u16string(seven.pEnvironment), u"Windows x64");
    EXPECT_EQ(std::u16string(seven.pDriverPath), Wide(build / "libqeltakmd.so"));
    EXPECT_EQ(std::u16string(seven.pConfigFile), kTestUiModule);
    EXPECT_EQ(std::u16string(seven.pDefaultDataType), u"RAW");
    EXPECT_EQ(MultiString(seven.pDependentFiles),
              (std::vector<std::u16string> {Wide(build / "libqeltaddi.so"), Wide(build / "libqeltawin.so")}));
}

TEST_F(DriverTest, EnvironmentsAndLevels)
{
    DriverInstall old;
    old.name = u"QX7";
    // The odd case is deliberate: the enumeration below must return the name as "Windows NT x86".
    old.environment = u"windows nt x86";
    old.driverPath = u"QELTAKMD.DLL";
    ASSERT_EQ(InstallDriver(old), ERROR_SUCCESS);
    old.environment = u"Windows 95";
    // The same record is used again with an environment that is not supported, and it must not add
    // a driver to the counts below.
    EXPECT_EQ(InstallDriver(old), ERROR_INVALID_ENVIRONMENT);

    DWORD returned = 0;
    Drivers(nullptr, 1, returned);
    // Without an environment only the local driver is counted, although the x86 one is installed
    // too.
    EXPECT_EQ(returned, 1u);
    // Upper case shows that the word is matched without regard to case. Both environments are now
    // listed, the x86 record first.
    std::vector<BYTE> buffer = Drivers(u"ALL", 2, returned);
    ASSERT_EQ(returned, 2u);
    DRIVER_INFO_2W first;
    std::memcpy(&first, buffer.data(), sizeof(first));
    EXPECT_EQ(std::u16string(first.pEnvironment), u"Windows NT x86");
    // The test sets no version, so 3 is what an installation without one is expected to report.
    EXPECT_EQ(first.cVersion, 3u);

    DWORD needed = 0;
    // Level 4 is one above the highest level supported, and it must fail as a bad level, not as a
    // short buffer.
    EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 4, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(DriverTest, APrinterKnowsWhereItsDriverIs)
{
    HANDLE printer = Open(kPrinter, PRINTER_READ);
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
    DRIVER_INFO_2W info;
    std::memcpy(&info, buffer.data(), sizeof(info));
    EXPECT_EQ(std::u16string(info.pDriverPath), Wide(qx::test::DriverDirectory() / "libqeltakmd.so"));

    // The printer's driver is not installed for this environment. The environment itself is valid,
    // so the error concerns the driver.
    EXPECT_FALSE(GetPrinterDriverW(printer, u"Windows NT x86", 2, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    ClosePrinter(printer);
}

} // namespace
} // namespace qx::spool::test
