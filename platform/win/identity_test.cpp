/*
 * Checks the name calls against what the system itself reports through gethostname and getpwuid.
 * Each size rule is tried with a buffer that is too small and with one that is large enough. The
 * override of the machine name is tested with a fixed name.
 */
#include "platform/win/identity.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Needs QX_COMPUTER_NAME to be unset, since the expected name comes straight from the host.
TEST(Identity, ComputerNameIsTheHostNameWithTheSystemsSizeRules)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::u16string expected = qx::Utf8ToUtf16(host);

    // One character holds only the terminator, so any name that is not empty fails to fit.
    DWORD size = 1;
    WCHAR tiny[1];
    EXPECT_FALSE(GetComputerNameW(tiny, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, expected.size() + 1);

    WCHAR name[256];
    size = 256;
    ASSERT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(std::u16string(name), expected);
    EXPECT_EQ(size, expected.size());  // without the terminator

    char narrow[256];
    size = 256;
    ASSERT_TRUE(GetComputerNameA(narrow, &size));
    EXPECT_STREQ(narrow, host);
}

TEST(Identity, ComputerNameCanStandForAnotherMachine)
{
    ASSERT_EQ(setenv("QX_COMPUTER_NAME", "CLIENT-PC", 1), 0);
    WCHAR name[256];
    DWORD size = 256;
    const BOOL named = GetComputerNameW(name, &size);
    // Unset before the first check, because a failing ASSERT leaves the test at once and the name
    // would leak into later tests.
    unsetenv("QX_COMPUTER_NAME");
    ASSERT_TRUE(named);
    EXPECT_EQ(std::u16string(name), u"CLIENT-PC");
    EXPECT_EQ(size, 9u);
}

TEST(Identity, UserNameIsTheLoginNameWithTheSystemsSizeRules)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string login = entry->pw_name;

    DWORD size = 0;
    // A null buffer with size 0 is the usual way to ask for the length.
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, login.size() + 1);

    WCHAR name[160];
    size = 160;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), qx::Utf8ToUtf16(login));
    EXPECT_EQ(size, login.size() + 1);  // with the terminator

    char narrow[160];
    size = 160;
    ASSERT_TRUE(GetUserNameA(narrow, &size));
    EXPECT_EQ(narrow, login);
    // Without a size there is nowhere to report a length, so the call fails before reading the
    // name.
    EXPECT_FALSE(GetUserNameA(narrow, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace
