// Removing printers, connections and drivers, the files a removed driver leaves behind, and
// the 8-bit forms of the enumerations.
#include <sys/stat.h>

#include "platform/spool/spool_refusal.h"
#include "platform/spool/spool_test_fixture.h"
#include "platform/spool/winspool_ansi.h"
#include "platform/store/database.h"
#include "platform/store/key_tree.h"
#include "platform/store/name_fold.h"
#include "platform/store/registry.h"
#include "platform/win/code_page.h"

namespace qx::spool::test {
namespace {

// Adds to the spool fixture the machine's driver directory and a way to install drivers with real
// files in it, so that tests can check which files a removal deletes.
class RemovalTest : public SpoolTest {
protected:
    void SetUp() override
    {
        SpoolTest::SetUp();
        directory_ = *DriverDirectory(LocalEnvironment());
    }
    void TearDown() override
    {
        // A refusal set by RefuseForTests is not held in the fixture. Clearing it here keeps it
        // from the next test even when a test stops at a failed ASSERT.
        ClearRefusalsForTests();
        SpoolTest::TearDown();
    }

    // A driver in the machine's driver directory whose files (created there) are `files`,
    // the first its driver path, the rest dependent files.
    void Install(const std::u16string& name, const std::vector<std::string>& files)
    {
        DriverInstall driver;
        driver.name = name;
        driver.driverPath = qx::Utf8ToUtf16(files.front());
        for (size_t i = 1; i < files.size(); ++i)
            driver.dependentFiles.push_back(qx::Utf8ToUtf16(files[i]));
        // Names with a slash are left for the test to create, and an existing file, folder or link
        // is kept. The check follows links, so a link's target must exist beforehand, or the
        // stream would write through the link.
        for (const std::string& file : files)
            if (file.find('/') == std::string::npos && !std::filesystem::exists(directory_ / file))
                std::ofstream(directory_ / file) << file;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(InstallDriver(driver), ERROR_SUCCESS);
    }

    std::filesystem::path directory_;
};

TEST_F(RemovalTest, ADriverInUseIsRefusedUntilItsLastPrinterGoes)
{
    // The fixture's printer still uses QX7, which blocks the driver's removal.
    EXPECT_FALSE(DeletePrinterDriverExA(nullptr, nullptr, "QX7", DPD_DELETE_UNUSED_FILES, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));

    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_ADMINISTER);
    EXPECT_FALSE(DeletePrinter(printer)) << "deleting needs the DELETE right";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(printer);
    // Opened again with the fixture's default rights, which include DELETE. The handle still has
    // to be closed after its printer is gone.
    printer = Open();
    EXPECT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
    HANDLE gone = nullptr;
    EXPECT_FALSE(OpenPrinterA("QX7 Series", &gone, nullptr));

    // Installed outside the driver directory: its files stay.
    EXPECT_TRUE(DeletePrinterDriverExA(nullptr, nullptr, "qx7", DPD_DELETE_UNUSED_FILES, 0));
    EXPECT_TRUE(std::filesystem::exists(std::u16string(kTestUiModule)));
    // The earlier call removed the driver's entry although its files stayed, so the name is now
    // unknown.
    EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, "QX7"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(RemovalTest, OnlyRegularWritableUnlistedFilesInsideTheDriverDirectoryGo)
{
    std::ofstream(root_.path() / "target.txt") << "target";
    // The link and the folder must be in place before Install, which would otherwise create
    // ordinary files under their names.
    std::filesystem::create_symlink(root_.path() / "target.txt", directory_ / "link.so");
    std::filesystem::create_directory(directory_ / "folder.so");
    Install(u"Other", {"other.so", "shared.so"});
    // Only gone.so may be deleted. shared.so is also listed by Other, locked.so is made read-only,
    // link.so is a link and folder.so a directory. back.so is named by a path with a parent step,
    // and target.txt by a full path outside the driver directory.
    Install(u"Gone", {"gone.so", "shared.so", "locked.so", "link.so", "folder.so", "../x64/back.so",
                      (root_.path() / "target.txt").string()});
    // Install skipped this one because its listed name contains slashes.
    std::ofstream(directory_ / "back.so") << "back";
    ::chmod((directory_ / "locked.so").c_str(), 0444);

    ASSERT_TRUE(DeletePrinterDriverExA(nullptr, nullptr, "Gone", DPD_DELETE_UNUSED_FILES, 0));
    // The file system would let the owner delete a read-only file, as that depends on the
    // directory's rights. So locked.so stays only if the removal looks at the file's own mode.
    EXPECT_EQ(Entries(directory_),
              (std::vector<std::string> {"back.so", "folder.so", "link.so", "locked.so", "other.so", "shared.so"}));
    // The file is reachable both through link.so and by its full path, and neither may touch it.
    EXPECT_EQ(ReadFile(root_.path() / "target.txt"), "target");
}

TEST_F(RemovalTest, WithoutUnusedFilesOrForAnotherVersionNothingIsDeleted)
{
    Install(u"Kept", {"kept.so"});
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrinterDriversA(nullptr, nullptr, 3, nullptr, 0, &needed, &count);
    std::vector<BYTE> drivers(needed);
    ASSERT_TRUE(EnumPrinterDriversA(nullptr, nullptr, 3, drivers.data(), needed, &needed, &count));
    // Kept is the first record, ahead of the fixture's QX7.
    const auto* kept = reinterpret_cast<const DRIVER_INFO_3A*>(drivers.data());
    ASSERT_STREQ(kept->pName, "Kept");
    // The string is built with a length of 2 so that both zeros are compared; reading it as a C
    // string would stop at the first.
    EXPECT_EQ(std::string(kept->pDependentFiles, 2), std::string(2, '\0')) << "an empty list is two zeros";
    // The name matches but the version does not, and that gives the same error as an unknown name.
    EXPECT_FALSE(DeletePrinterDriverExA(nullptr, nullptr, "Kept", DPD_DELETE_UNUSED_FILES | DPD_DELETE_SPECIFIC_VERSION,
                                        2));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    EXPECT_FALSE(DeletePrinterDriverExA(nullptr, nullptr, "Kept", 4, 0)) << "unknown flags";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DeletePrinterDriverExA("\\\\server", nullptr, "Kept", 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    // Succeeds because the refused calls above left the driver installed. Without
    // DPD_DELETE_UNUSED_FILES its file stays on disk.
    EXPECT_TRUE(DeletePrinterDriverA(nullptr, nullptr, "Kept"));
    EXPECT_TRUE(std::filesystem::exists(directory_ / "kept.so"));
}

TEST_F(RemovalTest, AConnectionIsRemovedAsAConnectionOnly)
{
    ASSERT_EQ(AddPrinter(u"Shared QX7", u"QX7", u"\\\\server\\qx7", PRINTER_ATTRIBUTE_NETWORK), ERROR_SUCCESS);
    // A local printer gets the same error as a name that does not exist, and it is not removed.
    EXPECT_FALSE(DeletePrinterConnectionA("QX7 Series")) << "a local printer";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    // Set in lower case and met by a call in mixed case, so refusals ignore case too. The refusal
    // comes before the row is touched, which is why the removal below succeeds once it is cleared.
    RefuseForTests(RefusedCall::DeletePrinterConnection, u"shared qx7", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeletePrinterConnectionA("Shared QX7"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClearRefusalsForTests();
    EXPECT_TRUE(DeletePrinterConnectionA("shared qx7"));
    EXPECT_FALSE(DeletePrinterConnectionA("Shared QX7"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// Relative to the machine hive, so it serves both the registry calls and tree::Open. Its six parts
// are the six levels that the depth test counts from.
constexpr const char16_t* kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\QX7 Series";

bool PrinterKeyExists()
{
    HKEY key = nullptr;
    // Any failure to open counts as absent, not only a missing key.
    const LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey, 0, KEY_READ, &key);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

LONG SetData(HANDLE printer, const std::u16string& key)
{
    // The value is always a REG_DWORD of 1, four bytes long; the tests care only about the key
    // that it creates. The status is returned directly, not through GetLastError.
    const DWORD one = 1;
    return static_cast<LONG>(
        SetPrinterDataExW(printer, key.c_str(), u"Value", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
}

TEST_F(RemovalTest, PrinterDataKeysStopAtTheRegistrysDepthAndGoWithThePrinter)
{
    // The printer's key lies six levels below the machine hive: 506 more reach the limit of 512.
    std::u16string deepest = u"Data";
    // Starts at 2 because the string already holds the first part. After the loop it has 506
    // parts, and 6 + 506 = 512.
    for (int level = 2; level <= 506; ++level)
        deepest += u"\\Data";
    HANDLE printer = Open();
    // One level more makes 513 and is refused. The next line shows that 512 itself is still
    // allowed.
    EXPECT_EQ(SetData(printer, deepest + u"\\Deeper"), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(SetData(printer, deepest), ERROR_SUCCESS);
    EXPECT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
    EXPECT_FALSE(PrinterKeyExists());
}

TEST_F(RemovalTest, APrinterWhoseStoreHoldsAFarDeeperKeyIsDeleted)
{
    // A store from before the depth limit, or a damaged one: 100,000 levels below the printer's key.
    constexpr int64_t kLevels = 100000;
    HANDLE printer = Open();
    // Creates an ordinary key to hang the chain on. The chain is then written as rows, since the
    // registry calls would stop at their depth limit.
    ASSERT_EQ(SetData(printer, u"Data"), ERROR_SUCCESS);
    using namespace qx::store;
    const LONG made = db::Run(db::Mode::Write, [](db::Session& session) -> LONG {
        KeyId top;
        const KeyId machine = tree::HiveRoot(session, Hive::LocalMachine, false);
        if (LONG status = tree::Open(session, machine, std::u16string(kPrinterKey) + u"\\Data", top))
            return status;
        // The highest id in use is the base for the new ids, so they cannot collide with existing
        // keys.
        auto last = session.Prepare("SELECT max(id) FROM reg_key");
        last.Step();
        // Builds one chain, not siblings: row i gets id base + i and the row before it as parent.
        // With a base of 40, key 41 lies under Data, 42 under 41, and so on to 100040.
        session
            .Prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                     "INSERT INTO reg_key (id, parent, name, fold, written) "
                     "SELECT ?1 + i, CASE i WHEN 1 THEN ?3 ELSE ?1 + i - 1 END, 'Data', ?4, 0 FROM n")
            .Bind(1, last.Int(0))
            .Bind(2, kLevels)
            .Bind(3, top.id)
            .Bind(4, FoldedUtf8(u"Data"))
            .Run();
        return ERROR_SUCCESS;
    });
    ASSERT_EQ(made, ERROR_SUCCESS);
    EXPECT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
    // A key can be deleted only once it has no subkeys, so the missing top key shows that the
    // whole chain below it went as well.
    EXPECT_FALSE(PrinterKeyExists());
}

TEST_F(RemovalTest, TheEightBitEnumerationsGiveUtf8Records)
{
    // The ü takes one unit in UTF-16 but two bytes in UTF-8, so a size counted in characters would
    // be one byte short for this name.
    ASSERT_EQ(AddPrinter(u"Büro", u"QX7", u"LPT2:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    DWORD needed = 0;
    DWORD count = 0;
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> printers(needed);
    // One byte too few must fail. The call has to leave the full size in needed, as the next call
    // uses it.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, printers.data(), needed - 1, &needed, &count));
    ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, printers.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(printers.data());
    // Büro sorts before the fixture's printer, so it is record 0 and the one on LPT1: is record 1.
    EXPECT_STREQ(info[0].pPrinterName, "Büro");
    EXPECT_STREQ(info[0].pDriverName, "QX7");
    EXPECT_STREQ(info[1].pPortName, "LPT1:");
    // The 8-bit enumeration refuses level 5, even for a mere size query.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

    EnumPrinterDriversA(nullptr, nullptr, 3, nullptr, 0, &needed, &count);
    std::vector<BYTE> drivers(needed);
    ASSERT_TRUE(EnumPrinterDriversA(nullptr, nullptr, 3, drivers.data(), needed, &needed, &count));
    ASSERT_EQ(count, 1u);
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3A*>(drivers.data());
    EXPECT_EQ(std::string(driver->pDriverPath), (qx::test::DriverDirectory() / "libqeltakmd.so").string());
    EXPECT_EQ(std::string(driver->pDependentFiles), (qx::test::DriverDirectory() / "libqeltaddi.so").string());
    // The dependent files are one block of strings, each ended by a zero. The second begins one
    // byte after the first one's zero.
    const char* second = driver->pDependentFiles + std::strlen(driver->pDependentFiles) + 1;
    EXPECT_EQ(std::string(second), (qx::test::DriverDirectory() / "libqeltawin.so").string());
    // A further zero right after the last string's own zero ends the list.
    EXPECT_EQ(second[std::strlen(second) + 1], '\0');

    char directory[512] = {};
    EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), 3, &needed));
    // The size is in bytes and includes the closing zero. It is reported even though a capacity of
    // 3 is too small.
    EXPECT_EQ(needed, directory_.string().size() + 1);
    ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory),
                                           &needed));
    EXPECT_EQ(std::string(directory), directory_.string());
}

} // namespace
} // namespace qx::spool::test
