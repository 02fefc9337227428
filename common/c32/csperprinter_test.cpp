/*
 * Tests CSPerPrinter and the port calls built on it against printers that the suite installs
 * before its first test. They follow an identity from construction by name or handle, through its
 * string and byte getters, to walking and selecting the ports of a pooled printer. Further tests
 * cover the protected members through a derived class, and the port kinds and path attributes that
 * take an identity as input.
 */
#include "common/c32/c32_test_support.h"
#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "platform/spool/winspool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives an absent item a visible text, since building a string from the null pointer of GetCStr is
// not allowed.
std::u16string Str(const CSPerPrinter& printer, DWORD item)
{
    LPCWSTR text = printer.GetCStr(item);
    return text ? std::u16string(text) : u"<absent>";
}

// Reaches the completeness test and the port filler that derived identities use.
class DerivedPrinter : public CSPerPrinter {
public:
    using CSPerPrinter::CSPerPrinter;
    using CSPerPrinter::m_InitPortName;
    using CSPerPrinter::m_IsInvariant;
};

class CSPerPrinterTest : public testing::Test {
protected:
    // Runs once for the suite, so the tests share the installed printers; selecting a port changes
    // only the object, not the spooler's list.
    static void SetUpTestSuite() { c32test::InstallTestPrinters(); }

    // Starts as something other than PerPrinterOK, so a constructor that forgot to set it would
    // fail the test.
    PerPrinterErr error_ = -1;
};

TEST_F(CSPerPrinterTest, ReadsTheSpoolersNamesFromAPrinterName)
{
    // The name is given in lower case and must come back in the spooler's spelling.
    const CSPerPrinter printer(error_, u"", u"qx7 series");
    ASSERT_EQ(error_, PerPrinterOK);
    EXPECT_TRUE(printer.IsCSPerPrinter());
    EXPECT_EQ(Str(printer, CSPerPrinterFriendlyName), u"QX7 Series");
    EXPECT_EQ(Str(printer, CSPerPrinterDriverName), u"QX7");
    EXPECT_EQ(Str(printer, CSPerPrinterPortName), u"LPT1:");
    EXPECT_EQ(Str(printer, CSPerPrinterIdentity), u"QX7 Series,LPT1:");
    EXPECT_EQ(printer.GetStrLen(CSPerPrinterDriverName), 3u);
    // 2 lies between the known item numbers and must count as absent.
    EXPECT_EQ(printer.GetCStr(2), nullptr);
    EXPECT_FALSE(printer.IsPrinterPooled());
}

TEST_F(CSPerPrinterTest, AGivenPortIsKept)
{
    // The pool's own ports are USB001, LPT2: and FILE:, so LPT1: shows that the caller's port wins
    // over the list.
    const CSPerPrinter printer(error_, u"LPT1:", c32test::kPooledPrinter);
    ASSERT_EQ(error_, PerPrinterOK);
    EXPECT_EQ(Str(printer, CSPerPrinterPortName), u"LPT1:");
    EXPECT_EQ(Str(printer, CSPerPrinterIdentity), u"QX5 Pool,LPT1:");
}

TEST_F(CSPerPrinterTest, ReadsThePrinterThroughAHandle)
{
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(c32test::kPrinter, &handle, nullptr));
    const CSPerPrinter fromHandle(error_, handle);
    EXPECT_EQ(error_, PerPrinterOK);
    PerPrinterErr both = -1;
    // The name matches no installed printer, so success proves that the handle was asked.
    const CSPerPrinter fromBoth(both, u"", u"ignored name", handle);
    EXPECT_EQ(both, PerPrinterOK);
    // Closed before the checks, which shows that the identities answer from their own copies and
    // no longer need the handle.
    ClosePrinter(handle);
    for (const CSPerPrinter* printer : {&fromHandle, &fromBoth}) {
        EXPECT_EQ(Str(*printer, CSPerPrinterFriendlyName), u"QX7 Series");
        EXPECT_EQ(Str(*printer, CSPerPrinterDriverName), u"QX7");
        EXPECT_EQ(Str(*printer, CSPerPrinterPortName), u"LPT1:");
    }
}

TEST_F(CSPerPrinterTest, AnUnknownPrinterIsUnusable)
{
    const CSPerPrinter printer(error_, u"LPT1:", u"No Such Printer");
    EXPECT_EQ(error_, PerPrinterErrNotFound);
    EXPECT_FALSE(printer.IsCSPerPrinter());
    // The port was passed in, yet an unusable identity must not report it.
    EXPECT_EQ(printer.GetCStr(CSPerPrinterPortName), nullptr);
    PerPrinterErr nameless = PerPrinterOK;
    const CSPerPrinter noName(nameless, u"LPT1:", nullptr);
    EXPECT_EQ(nameless, PerPrinterErrInvalidArgument);
    PerPrinterErr badHandle = PerPrinterOK;
    // A handle that OpenPrinterW never gave out. Only failure is required here, not a certain
    // error.
    const CSPerPrinter stale(badHandle, reinterpret_cast<HANDLE>(0x1234));
    EXPECT_NE(badHandle, PerPrinterOK);
}

TEST_F(CSPerPrinterTest, GetStrStaysInsideTheBuffer)
{
    const CSPerPrinter printer(error_, nullptr, c32test::kPrinter); // "QX7 Series", 10 characters
    struct Case {
        DWORD item;
        DWORD characters;
        PerPrinterErr status;
        std::u16string text;
    };
    // "QX7 Series" needs 11 characters with its terminator: 11 fits exactly, 10 cuts the last
    // letter, 1 leaves only the terminator, and 0 must be refused without a write.
    const Case cases[] = {
        {CSPerPrinterFriendlyName, 11, PerPrinterOK, u"QX7 Series"},
        {CSPerPrinterFriendlyName, 257, PerPrinterOK, u"QX7 Series"},
        {CSPerPrinterFriendlyName, 10, PerPrinterErrBufferTooSmall, u"QX7 Serie"},
        {CSPerPrinterFriendlyName, 1, PerPrinterErrBufferTooSmall, u""},
        {CSPerPrinterFriendlyName, 0, PerPrinterErrInvalidArgument, u""},
        {CSPerPrinterPortName, 6, PerPrinterOK, u"LPT1:"},
        {3, 16, PerPrinterErrNotFound, u""},
    };
    for (const Case& c : cases) {
        WCHAR buffer[300];
        // The '#' filling makes untouched places visible, and the terminator at the end keeps a
        // string read inside the array even if the call wrote none.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        buffer[299] = u'\0';
        EXPECT_EQ(printer.GetStr(c.item, buffer, c.characters), c.status) << c.item << "/" << c.characters;
        if (c.status == PerPrinterErrInvalidArgument)
            EXPECT_EQ(buffer[0], u'#');
        else
            EXPECT_EQ(std::u16string(buffer), c.text) << c.item << "/" << c.characters;
        // The first character past the stated size must still be the filling.
        EXPECT_EQ(buffer[c.characters], u'#') << "wrote past " << c.characters;
    }
    EXPECT_EQ(printer.GetStr(CSPerPrinterFriendlyName, nullptr, 10), PerPrinterErrInvalidArgument);
}

TEST_F(CSPerPrinterTest, GetBytesReportsTheSizeNeeded)
{
    const CSPerPrinter printer(error_, nullptr, c32test::kPrinter);
    DWORD size = 0;
    BYTE small[10];
    // "QX7" with its terminator takes 8 bytes, so 7 must fail while still reporting 8.
    EXPECT_EQ(printer.GetBytes(CSPerPrinterDriverName, small, 7, &size), PerPrinterErrBufferTooSmall);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(printer.GetBytes(CSPerPrinterDriverName, small, 8, &size), PerPrinterOK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(small)), u"QX7");
    EXPECT_EQ(printer.GetBytes(CSPerPrinterDriverName, small, 8, nullptr), PerPrinterErrInvalidArgument);
    // SetBytes is not const, so it is called on a copy of the const identity.
    CSPerPrinter writable(printer);
    EXPECT_EQ(writable.SetBytes(CSPerPrinterPortName, u"X", 4), PerPrinterErrReadOnly);
}

TEST_F(CSPerPrinterTest, PooledPortsAreWalkedAndSelected)
{
    CSPerPrinter printer(error_, u"", c32test::kPooledPrinter);
    ASSERT_EQ(error_, PerPrinterOK);
    EXPECT_TRUE(printer.IsPrinterPooled());
    EXPECT_EQ(printer.PortCount(), 3u);
    EXPECT_EQ(Str(printer, CSPerPrinterPortName), u"USB001");

    WCHAR port[CSPortNameChars];
    std::u16string walked;
    // The walk ends when FindNextPort returns FALSE after the last port.
    for (BOOL found = printer.FindFirstPort(port, CSPortNameChars); found;) {
        walked += std::u16string(port) + u"|";
        // The name is copied because `port` also receives the next one, and FindNextPort empties
        // that buffer before it looks for the current name.
        const std::u16string current = port;
        found = printer.FindNextPort(current.c_str(), port, CSPortNameChars);
    }
    EXPECT_EQ(walked, u"USB001|LPT2:|FILE:|");
    // The call that ended the walk must have left an empty name, not the last port.
    EXPECT_EQ(port[0], u'\0');
    EXPECT_FALSE(printer.FindNextPort(u"LPT9:", port, CSPortNameChars));
    EXPECT_FALSE(printer.FindFirstPort(port, 3)); // "USB001" does not fit

    // Copied before the selection changes, to show below that the copy keeps its own port.
    const CSPerPrinter before(printer);
    // Case is ignored in the match, but the port and the identity take the spooler's spelling.
    EXPECT_EQ(printer.SelectPooledPort(u"lpt2:"), PerPrinterOK);
    EXPECT_EQ(Str(printer, CSPerPrinterPortName), u"LPT2:");
    EXPECT_EQ(Str(printer, CSPerPrinterIdentity), u"QX5 Pool,LPT2:");
    EXPECT_EQ(Str(before, CSPerPrinterPortName), u"USB001");
    // A port outside the pool must be refused and leave the earlier selection in place.
    EXPECT_EQ(printer.SelectPooledPort(u"COM1:"), PerPrinterErrNotFound);
    EXPECT_EQ(Str(printer, CSPerPrinterPortName), u"LPT2:");
}

TEST_F(CSPerPrinterTest, DerivedIdentitiesSeeCompletenessAndFillThePort)
{
    DerivedPrinter printer(error_, u"", c32test::kPrinter);
    EXPECT_TRUE(printer.m_IsInvariant());
    // Construction already took LPT1:, so this succeeds at once and changes nothing.
    EXPECT_EQ(printer.m_InitPortName(), PerPrinterOK);
    EXPECT_EQ(Str(printer, CSPerPrinterPortName), u"LPT1:");
    PerPrinterErr error = PerPrinterOK;
    DerivedPrinter missing(error, u"", u"No Such Printer");
    EXPECT_FALSE(missing.m_IsInvariant());
    // An unusable identity is turned away before the spooler is read again.
    EXPECT_EQ(missing.m_InitPortName(), PerPrinterErrUnusable);
}

TEST_F(CSPerPrinterTest, PortKindsFollowThePortName)
{
    // "/dev/usb/lp0" and "/var/tmp/out.prn" both begin with a slash, so they check that device
    // prefixes are tried before the general rule for file paths. "Ne00:" fits no rule.
    const std::pair<const char16_t*, DWORD> cases[] = {
        {u"LPT1:", CSPortParallel},        {u"/dev/usb/lp0", CSPortUsb},  {u"USB001", CSPortUsb},
        {u"COM2:", CSPortSerial},          {u"/dev/ttyS0", CSPortSerial}, {u"FILE:", CSPortFile},
        {u"/var/tmp/out.prn", CSPortFile}, {u"/dev/lp0", CSPortParallel}, {u"\\\\server\\qx7", CSPortNetwork},
        {u"IP_10.0.0.5", CSPortNetwork},   {u"ipp://host/q", CSPortNetwork}, {u"Ne00:", CSPortUnknown},
    };
    for (const auto& [port, type] : cases) {
        PerPrinterErr error = -1;
        // The port need not belong to the printer: a given one is kept as passed, so one printer
        // serves the whole table.
        const CSPerPrinter printer(error, port, c32test::kPrinter);
        EXPECT_EQ(CSGetPrinterPortType(printer), type) << std::string(port, port + std::char_traits<char16_t>::length(port));
    }
}

TEST_F(CSPerPrinterTest, PathAttributesNeedAUsableIdentity)
{
    const CSPerPrinter pooled(error_, u"", c32test::kPooledPrinter);
    DWORD type = 0;
    DWORD count = 0;
    BOOL isPooled = FALSE;
    EXPECT_EQ(CSGetPrinterPathAttributes(pooled, &type, &count, &isPooled), PerPrinterOK);
    EXPECT_EQ(type, static_cast<DWORD>(CSPortUsb));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(isPooled);
    // The results are optional, so the call can serve as a plain check.
    EXPECT_EQ(CSGetPrinterPathAttributes(pooled, nullptr, nullptr, nullptr), PerPrinterOK);

    PerPrinterErr error = PerPrinterOK;
    const CSPerPrinter missing(error, u"LPT1:", u"No Such Printer");
    // Only the sign is checked, as callers are promised no more than a negative value.
    EXPECT_LT(CSGetPrinterPathAttributes(missing, &type, &count, &isPooled), 0);
}

} // namespace
