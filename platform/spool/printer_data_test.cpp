/*
 * Exercises the printer data calls through their exported C functions, on printers opened through
 * the fixture. Values go in with a set call and come back through Read, which asks for the size
 * and then fetches the bytes into a Stored for comparison. The cases cover types and bytes, names
 * in another case, separate keys, the rights of a handle, and the separation of one printer's data
 * from another's. The test that impersonates must revert before it opens a printer to administer
 * it.
 */
#include <cstring>

#include "platform/spool/spool_test_fixture.h"
#include "platform/store/registry.h"
#include "platform/win/security.h"

namespace qx::spool::test {
namespace {

// Gives the text's bytes as they lie in memory, two to a character, and adds no terminator: a
// caller who wants one must count it in the view.
std::vector<BYTE> Wide(std::u16string_view text)
{
    std::vector<BYTE> bytes(text.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// One value as the store should hand it back: both type and bytes are compared.
struct Stored {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// A null `key` picks the plain form. The first call passes no buffer, so a value with bytes
// answers ERROR_MORE_DATA and an empty one ERROR_SUCCESS; any other status ends the read with
// `out.data` untouched. The second call's status is the result.
DWORD Read(HANDLE printer, const char16_t* key, const char16_t* name, Stored& out)
{
    DWORD needed = 0;
    DWORD status = key ? GetPrinterDataExW(printer, key, name, &out.type, nullptr, 0, &needed)
                       : GetPrinterDataW(printer, name, &out.type, nullptr, 0, &needed);
    if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS)
        return status;
    out.data.assign(needed, 0);
    return key ? GetPrinterDataExW(printer, key, name, &out.type, out.data.data(), needed, &needed)
               : GetPrinterDataW(printer, name, &out.type, out.data.data(), needed, &needed);
}

class PrinterDataTest : public SpoolTest {};

TEST_F(PrinterDataTest, ValuesKeepTheirTypeAndBytes)
{
    // Lengths are given where a NUL belongs to the value, since a bare literal would stop at the
    // first one. "0100" with its NUL is 5 characters, 10 bytes; the two-part list is 10 + 14 + 1 =
    // 25 characters. The DLL name has no terminator, which shows that none is added.
    const std::vector<Stored> cases = {
        {REG_DWORD, {2, 0, 0, 0}},
        {REG_SZ, Wide(std::u16string(u"0100\0", 5))},
        {REG_SZ, Wide(u"QELTAUMD.DLL")},
        {REG_MULTI_SZ, Wide(std::u16string(u"Tray 1:A4\0Manual:Letter\0\0", 25))},
        {REG_BINARY, std::vector<BYTE>(2060, 0x5A)},
        {REG_EXPAND_SZ, Wide(std::u16string(u"%windir%\0", 9))},
    };
    HANDLE printer = Open();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Builds ValueA to ValueF, so no case overwrites another's value and passes by reading it.
        std::u16string name = u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        const Stored& value = cases[i];
        ASSERT_EQ(SetPrinterDataW(printer, name.c_str(), value.type, value.data.data(),
                                  static_cast<DWORD>(value.data.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
        Stored read;
        ASSERT_EQ(Read(printer, nullptr, name.c_str(), read), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(read.type, value.type);
        EXPECT_EQ(read.data, value.data);
    }
    ClosePrinter(printer);
}

TEST_F(PrinterDataTest, SizeQueriesMissingValuesAndCase)
{
    HANDLE printer = Open();
    DWORD four = 4;
    ASSERT_EQ(SetPrinterDataW(printer, u"QS:NumSettings", REG_DWORD, reinterpret_cast<BYTE*>(&four), 4),
              static_cast<DWORD>(ERROR_SUCCESS));

    DWORD type = 0, needed = 0;
    // Two bytes cannot hold the stored four, so the read must fail yet still report the size and
    // type.
    BYTE small[2];
    EXPECT_EQ(GetPrinterDataW(printer, u"qs:numsettings", &type, small, sizeof(small), &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(type, REG_DWORD);
    // A name not set before must give ERROR_FILE_NOT_FOUND, even though the buffer is also too
    // small for a DWORD.
    EXPECT_EQ(GetPrinterDataW(printer, u"WMark:NumSettings", &type, small, sizeof(small), &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(DeletePrinterDataW(printer, u"QS:NUMSETTINGS"), static_cast<DWORD>(ERROR_SUCCESS));
    // The value is already gone: the delete before it, spelled in capitals, removed the same
    // value.
    EXPECT_EQ(DeletePrinterDataW(printer, u"QS:NumSettings"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ClosePrinter(printer);
}

TEST_F(PrinterDataTest, ExFormsUseTheirOwnKey)
{
    HANDLE printer = Open();
    // A blank and two NULs, 3 characters or 6 bytes: a list whose single entry is a space, which
    // must not be trimmed away.
    std::vector<BYTE> blank = Wide(std::u16string(u" \0\0", 3));
    ASSERT_EQ(SetPrinterDataExW(printer, u"DsDriver", u"printMediaReady", REG_MULTI_SZ, blank.data(),
                                static_cast<DWORD>(blank.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
    Stored read;
    // The value was set under "DsDriver", so the plain form, which looks under its own key, must
    // not see it.
    EXPECT_EQ(Read(printer, nullptr, u"printMediaReady", read), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Both the key and the value name are spelled in another case here and must still match.
    ASSERT_EQ(Read(printer, u"dsdriver", u"PRINTMEDIAREADY", read), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(read.type, REG_MULTI_SZ);
    EXPECT_EQ(read.data, blank);

    // The plain forms are the Ex forms on "PrinterDriverData".
    DWORD one = 1;
    ASSERT_EQ(SetPrinterDataW(printer, u"MetricSystem", REG_BINARY, reinterpret_cast<BYTE*>(&one), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(printer, u"PrinterDriverData", u"MetricSystem", read), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(DeletePrinterDataExW(printer, u"DsDriver", u"printMediaReady"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(printer, u"DsDriver", u"printMediaReady", read), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // An empty key name is refused even though the handle is good and allowed to write.
    EXPECT_EQ(SetPrinterDataExW(printer, u"", u"X", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ClosePrinter(printer);
}

TEST_F(PrinterDataTest, ReadingNeedsUseAndWritingNeedsAdministration)
{
    // Both handles lead to the same printer, so what one writes the other can read; they differ
    // only in the rights asked for at opening.
    HANDLE admin = Open(kPrinter, PRINTER_ALL_ACCESS);
    HANDLE reader = Open(kPrinter, PRINTER_READ);
    DWORD value = 7;
    EXPECT_EQ(SetPrinterDataW(reader, u"Cust:NumSettings", REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_EQ(SetPrinterDataW(admin, u"Cust:NumSettings", REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    Stored read;
    ASSERT_EQ(Read(reader, nullptr, u"Cust:NumSettings", read), static_cast<DWORD>(ERROR_SUCCESS));
    // The DWORD 7 comes back as its four bytes in memory, lowest first.
    EXPECT_EQ(read.data, (std::vector<BYTE> {7, 0, 0, 0}));
    EXPECT_EQ(DeletePrinterDataW(reader, u"Cust:NumSettings"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(reader);
    ClosePrinter(admin);
    // `value` only lends its address as the required size pointer; without it the call would stop
    // at ERROR_INVALID_PARAMETER and never reach the closed handle.
    EXPECT_EQ(GetPrinterDataW(admin, u"Cust:NumSettings", nullptr, nullptr, 0, &value),
              static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterDataTest, OnlyAnAdministratorOpensAPrinterToAdministerIt)
{
    // From here until RevertToSelf the calls run as a caller who is not taken for an
    // administrator.
    qx::security::ImpersonateForTest(std::nullopt);
    // PRINTER_ALL_ACCESS includes PRINTER_ACCESS_ADMINISTER, the bit that makes OpenPrinterW ask
    // who the caller is.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(kPrinter, &printer, &defaults));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(printer, nullptr);
    // Opening to read still works for this caller. The write below is then refused by the rights
    // kept in the handle, not by a new check of the caller.
    HANDLE reader = Open(kPrinter, PRINTER_READ);
    DWORD value = 1;
    EXPECT_EQ(SetPrinterDataW(reader, u"Cust:NumSettings", REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(reader);
    qx::security::ImpersonateForTest(SE_GROUP_USE_FOR_DENY_ONLY);
    EXPECT_FALSE(OpenPrinterW(kPrinter, &printer, &defaults)) << "a deny-only group grants nothing";
    // Must come before the next open, which asks for full access and would be refused while still
    // impersonating.
    RevertToSelf();
    HANDLE admin = Open(kPrinter, PRINTER_ALL_ACCESS);
    EXPECT_NE(admin, nullptr);
    ClosePrinter(admin);
}

TEST_F(PrinterDataTest, EachPrinterHasItsOwnData)
{
    // A second printer, named as a connection to a share. Data keys are built from the printer's
    // name, so the two must not share values.
    ASSERT_EQ(AddPrinter(u"\\\\server\\QX7", u"QX7", u"LPT1:", 0), ERROR_SUCCESS);
    HANDLE local = Open();
    HANDLE connection = Open(u"\\\\server\\QX7");
    DWORD value = 1;
    ASSERT_EQ(SetPrinterDataW(connection, u"KVBramlet", REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    Stored read;
    // The same value name is missing on the printer where it was not set, so the write went to one
    // printer only.
    EXPECT_EQ(Read(local, nullptr, u"KVBramlet", read), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Read(connection, nullptr, u"KVBramlet", read), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(connection);
    ClosePrinter(local);
}

} // namespace
} // namespace qx::spool::test
