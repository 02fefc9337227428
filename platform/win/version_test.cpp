// The version information, as the platform answers it and as a test sets it.
#include "platform/win/version.h"

#include <gtest/gtest.h>

#include "platform/win/last_error.h"

namespace {

// Without an override the platform reports 5.0 on the NT platform. The record's size is set before
// the call, because the call checks it.
TEST(Version, AnswersWindows2000UnlessATestSaysOtherwise)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 0u);

    qx::SetSystemVersionForTests({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222});
    // The record is used again, so the size set above must still stand for this call to succeed.
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    EXPECT_EQ(info.dwBuildNumber, 2222u);
    qx::SetSystemVersionForTests({});
}

TEST(Version, RefusesARecordOfAnotherSize)
{
    OSVERSIONINFOA info{};
    // One byte short is enough to be refused. The last error is read straight away, before the
    // null call below could change it.
    info.dwOSVersionInfoSize = sizeof info - 1;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

} // namespace
