/*
 * Drives the printer calls through their public functions: opening, information levels 2, 5 and 7,
 * enumeration and adding. The tests build on the fixture's one printer, kPrinter, a local one on
 * LPT1: with driver QX7, and add others where they need them. Packed records are copied out of
 * their byte buffer before their fields are read, but their string pointers still lead into that
 * buffer, so it has to outlive the record.
 */
#include <cstring>

#include "platform/spool/spool_test_fixture.h"
#include "platform/win/handle_table.h"

namespace qx::spool::test {
namespace {

// A string of the record must lie in the buffer, after the records.
void ExpectPacked(const std::vector<BYTE>& buffer, size_t recordBytes, const void* field)
{
    const BYTE* at = static_cast<const BYTE*>(field);
    // Addresses are compared, not contents, so a null field fails here too. The end is exclusive:
    // a field must have at least its first byte inside the buffer.
    EXPECT_GE(at, buffer.data() + recordBytes);
    EXPECT_LT(at, buffer.data() + buffer.size());
}

// The public part of a DEVMODE is 220 bytes; dmSize sits at 68 and dmDriverExtra at 70.
std::vector<BYTE> DevMode(WORD driverExtra)
{
    std::vector<BYTE> bytes(220 + driverExtra);
    // Byte i holds i * 7 modulo 256, for example 24 at index 40 (280 - 256). The pattern repeats
    // only after 256 bytes, so a shifted or cut copy shows up in a comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    // Written after the pattern, as these two words replace bytes 68 to 71 of it.
    const WORD sizes[2] = {220, driverExtra};
    std::memcpy(bytes.data() + 68, sizes, sizeof(sizes));
    return bytes;
}

TEST_F(SpoolTest, OpenFindsPrintersByNameIgnoringCase)
{
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"QX9 Series", &printer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(printer, nullptr);
    EXPECT_FALSE(OpenPrinterW(nullptr, &printer, nullptr));

    ASSERT_TRUE(OpenPrinterW(u"qx7 SERIES", &printer, nullptr));
    EXPECT_FALSE(CloseHandle(printer)); // a printer is closed by ClosePrinter only
    // The refused CloseHandle must have left the handle open, or this close would fail. The second
    // close then finds nothing.
    EXPECT_TRUE(ClosePrinter(printer));
    EXPECT_FALSE(ClosePrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolTest, Level2PacksItsStringsAfterTheRecord)
{
    HANDLE printer = Open(u"qx7 series");
    std::vector<BYTE> buffer = PrinterInfo(printer, 2);
    ASSERT_GT(buffer.size(), sizeof(PRINTER_INFO_2W));
    PRINTER_INFO_2W info;
    std::memcpy(&info, buffer.data(), sizeof(info));
    // The printer was opened in lower case, but the record gives the name as it is stored.
    EXPECT_EQ(std::u16string(info.pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(info.pPortName), u"LPT1:");
    EXPECT_EQ(std::u16string(info.pDriverName), u"QX7");
    EXPECT_EQ(std::u16string(info.pDatatype), u"RAW");
    EXPECT_EQ(info.pServerName, nullptr);
    EXPECT_EQ(info.pDevMode, nullptr);
    EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(info.cJobs, 0u);
    // pServerName and pDevMode are left out because they are null here. pParameters has to point
    // into the buffer.
    for (const void* field : {static_cast<const void*>(info.pPrinterName), static_cast<const void*>(info.pPortName),
                              static_cast<const void*>(info.pDriverName), static_cast<const void*>(info.pParameters)})
        ExpectPacked(buffer, sizeof(PRINTER_INFO_2W), field);
    ClosePrinter(printer);
}

TEST_F(SpoolTest, Level5AndBufferSizeErrors)
{
    HANDLE printer = Open();
    std::vector<BYTE> buffer = PrinterInfo(printer, 5);
    PRINTER_INFO_5W info;
    std::memcpy(&info, buffer.data(), sizeof(info));
    EXPECT_EQ(std::u16string(info.pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(info.pPortName), u"LPT1:");
    EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_LOCAL);
    ExpectPacked(buffer, sizeof(PRINTER_INFO_5W), info.pPortName);

    DWORD needed = 0;
    // One byte short of the full size, and filled with 0xAB so that a partial write would be seen.
    std::vector<BYTE> small(buffer.size() - 1, 0xAB);
    EXPECT_FALSE(GetPrinterW(printer, 5, small.data(), static_cast<DWORD>(small.size()), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, buffer.size());
    EXPECT_EQ(small, std::vector<BYTE>(small.size(), 0xAB)) << "a refused buffer stays untouched";

    EXPECT_FALSE(GetPrinterW(printer, 3, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    // A null buffer with a capacity of 100 contradicts itself and gets its own error. A size query
    // passes null together with 0.
    EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 100, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    ClosePrinter(printer);
}

TEST_F(SpoolTest, SetPrinterKeepsTheDevModeWhole)
{
    // 220 public bytes and 1288 of driver data make 1508. The comparison below covers all of them,
    // so keeping only the public part would fail.
    std::vector<BYTE> devMode = DevMode(1288);
    PRINTER_INFO_2W update {};
    update.pDevMode = reinterpret_cast<LPDEVMODEW>(devMode.data());
    update.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_RAW_ONLY;

    // PRINTER_READ lacks the administer right, so the same update that succeeds below is refused
    // here.
    HANDLE user = Open(kPrinter, PRINTER_READ);
    EXPECT_FALSE(SetPrinterW(user, 2, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);

    HANDLE admin = Open();
    ASSERT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&update), 0));
    std::vector<BYTE> buffer = PrinterInfo(admin, 2);
    PRINTER_INFO_2W info;
    std::memcpy(&info, buffer.data(), sizeof(info));
    ASSERT_NE(info.pDevMode, nullptr);
    ExpectPacked(buffer, sizeof(PRINTER_INFO_2W), info.pDevMode);
    // Strings of 16-bit units need only even addresses, so the packing has to align the DEVMODE
    // separately.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.pDevMode) % 8, 0u);
    const BYTE* stored = reinterpret_cast<const BYTE*>(info.pDevMode);
    EXPECT_EQ(std::vector<BYTE>(stored, stored + devMode.size()), devMode);
    EXPECT_EQ(info.Attributes, update.Attributes);
    // The update left pDriverName null, and a null name keeps the stored driver.
    EXPECT_EQ(std::u16string(info.pDriverName), u"QX7");

    std::vector<BYTE> broken = DevMode(0);
    // Sets dmSize to 10, low byte first. A structure of 10 bytes would end before its own size
    // field at offset 68.
    broken[68] = 10;
    broken[69] = 0;
    update.pDevMode = reinterpret_cast<LPDEVMODEW>(broken.data());
    EXPECT_FALSE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The broken DEVMODE is taken out first, so that the changed name is the only reason for the
    // next refusal.
    update.pDevMode = nullptr;
    update.pPrinterName = const_cast<LPWSTR>(u"Another Name");
    EXPECT_FALSE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    ClosePrinter(admin);
}

std::vector<std::u16string> EnumeratedNames(DWORD flags)
{
    DWORD needed = 0, returned = 0;
    // The first call only asks for the size; its result is not checked, because failing with a
    // null buffer is expected.
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &returned));
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < returned; ++i) {
        PRINTER_INFO_2W info;
        // The records lie one after another at the front of the buffer, so record i starts at i *
        // sizeof(info). The names are copied into strings because the buffer ends with this
        // function.
        std::memcpy(&info, buffer.data() + i * sizeof(info), sizeof(info));
        names.emplace_back(info.pPrinterName);
    }
    return names;
}

TEST_F(SpoolTest, EnumerationSeparatesLocalPrintersAndConnections)
{
    // The driver is given as qx7 and still matches the installed QX7. The two local printers are
    // added out of alphabetical order on purpose for the check below.
    ASSERT_EQ(AddPrinter(u"beta", u"qx7", u"LPT2:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(u"Alpha", u"QX7", u"LPT3:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(u"\\\\server\\QX7", u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_NETWORK), ERROR_SUCCESS);

    using Names = std::vector<std::u16string>;
    // The order ignores case. By plain character codes the Q of QX7 (81) would come before the b
    // of beta (98).
    EXPECT_EQ(EnumeratedNames(PRINTER_ENUM_LOCAL), (Names {u"Alpha", u"beta", kPrinter}));
    EXPECT_EQ(EnumeratedNames(PRINTER_ENUM_CONNECTIONS), (Names {u"\\\\server\\QX7"}));
    // The flags add up: three local printers and one connection.
    EXPECT_EQ(EnumeratedNames(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).size(), 4u);
}

TEST_F(SpoolTest, AddPrinterRefusesWhatCannotBeAPrinter)
{
    // Each call breaks one rule while its other arguments are valid: a name taken in another case,
    // a driver that is not installed, a comma in the name, an empty name.
    EXPECT_EQ(AddPrinter(u"QX7 SERIES", u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL), ERROR_PRINTER_ALREADY_EXISTS);
    EXPECT_EQ(AddPrinter(u"Other", u"QX9", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL), ERROR_UNKNOWN_PRINTER_DRIVER);
    EXPECT_EQ(AddPrinter(u"One,Two", u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(AddPrinter(u"", u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SpoolTest, Level7PublishesUpdatesAndWithdrawsThePrinter)
{
    HANDLE admin = Open();
    DWORD needed = 0;
    PRINTER_INFO_7W info{};
    EXPECT_FALSE(GetPrinterW(admin, 7, nullptr, 0, &needed));
    EXPECT_EQ(needed, sizeof(PRINTER_INFO_7W));
    // Level 7 has a fixed size and no strings packed behind it, so the record itself can serve as
    // the buffer.
    ASSERT_TRUE(GetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&info), sizeof info, &needed));
    EXPECT_EQ(info.dwAction, DSPRINT_UNPUBLISH);
    EXPECT_EQ(info.pszObjectGUID, nullptr);

    PRINTER_INFO_7W update{nullptr, DSPRINT_UPDATE};
    EXPECT_FALSE(SetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&update), 0)) << "nothing published to update";
    // The count belongs to the process and earlier tests may have raised it, so only the
    // difference is compared. Publishing must not add to it: after one publish and one update it
    // is higher by exactly 1.
    const DWORD updates = DirectoryUpdateCount();
    PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
    ASSERT_TRUE(SetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&publish), 0));
    ASSERT_TRUE(SetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(DirectoryUpdateCount(), updates + 1);
    ASSERT_TRUE(GetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&info), sizeof info, &needed));
    EXPECT_EQ(info.dwAction, DSPRINT_PUBLISH);

    // The printer is published at this point, so the update itself would be valid and only the
    // missing right can refuse it.
    HANDLE user = Open(kPrinter, PRINTER_READ);
    EXPECT_FALSE(SetPrinterW(user, 7, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    PRINTER_INFO_7W withdraw{nullptr, DSPRINT_UNPUBLISH};
    ASSERT_TRUE(SetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&withdraw), 0));
    ASSERT_TRUE(GetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&info), sizeof info, &needed));
    EXPECT_EQ(info.dwAction, DSPRINT_UNPUBLISH);
    ClosePrinter(admin);
}

} // namespace
} // namespace qx::spool::test
