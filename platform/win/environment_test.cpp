/*
 * Checks reads and writes of variables: names without regard to case, changes kept from the host,
 * buffer sizes and refused names. Tests that store a variable use names of their own, since table
 * entries outlast the test.
 */
#include "platform/win/environment.h"

#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Asks for the size first, then reads. The size counts the terminator, so the string is cut by one
// at the end.
std::u16string Read(const char16_t* name)
{
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0)
        return u"<unset>";
    std::u16string value(needed, u'\0');
    EXPECT_EQ(GetEnvironmentVariableW(name, value.data(), needed), needed - 1);
    value.resize(needed - 1);
    return value;
}

TEST(Environment, NamesIgnoreCaseAndChangesStayInTheProcessTable)
{
    setenv("QX_ENV_TEST_HOST", "/usr/bin", 1);
    EXPECT_EQ(Read(u"qx_env_test_host"), u"/usr/bin");

    ASSERT_TRUE(SetEnvironmentVariableW(u"Qx_Env_Test_Host", u"c:\\drivers;/usr/bin"));
    EXPECT_EQ(Read(u"QX_ENV_TEST_HOST"), u"c:\\drivers;/usr/bin");
    // getenv() reads the host environment, which must still hold the old value.
    EXPECT_STREQ(std::getenv("QX_ENV_TEST_HOST"), "/usr/bin");

    ASSERT_TRUE(SetEnvironmentVariableW(u"QX_ENV_TEST_HOST", nullptr));
    // Cleared so that the code checked below must come from the next call.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(u"QX_ENV_TEST_HOST", nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ENVVAR_NOT_FOUND));
    unsetenv("QX_ENV_TEST_HOST");
}

TEST(Environment, TooSmallABufferGivesTheSizeNeeded)
{
    ASSERT_TRUE(SetEnvironmentVariableW(u"QX_ENV_TEST_SIZE", u"abcd"));
    WCHAR buffer[8] = u"junk";
    // Four characters leave no room for the terminator, so the buffer must stay untouched.
    EXPECT_EQ(GetEnvironmentVariableW(u"QX_ENV_TEST_SIZE", buffer, 4), 5u);
    EXPECT_EQ(std::u16string(buffer), u"junk");
    EXPECT_EQ(GetEnvironmentVariableW(u"QX_ENV_TEST_SIZE", buffer, 5), 4u);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
}

TEST(Environment, RefusesMalformedNames)
{
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
    EXPECT_FALSE(SetEnvironmentVariableW(nullptr, u"x"));
    EXPECT_EQ(GetEnvironmentVariableW(nullptr, nullptr, 0), 0u);
}

} // namespace
