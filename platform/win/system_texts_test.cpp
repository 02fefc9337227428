// The system's error texts, its default language and its version.
#include "platform/win/error_text.h"
#include "platform/win/language.h"
#include "platform/win/last_error.h"
#include "platform/win/local_memory.h"
#include "platform/win/os_version.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// FORMAT_MESSAGE_ALLOCATE_BUFFER changes what the buffer argument means: it then takes the address
// of a pointer, hence the cast of &text. The call stores its own allocation there, and the caller
// releases it with LocalFree.
TEST(ErrorTextTest, TheSystemsTextEndsInALineBreak)
{
    LPSTR text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = FormatMessageA(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_PRINTER_DRIVER_IN_USE, 0,
                                        reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(length, 0u);
    EXPECT_STREQ(text, "The specified printer driver is currently in use.\r\n");
    // The returned length leaves out the terminating null.
    EXPECT_EQ(length, std::char_traits<char>::length(text));
    LocalFree(text);

    char buffer[20] = {};
    // The text is 17 characters and a line break of two, so 19 are returned and all 20 bytes of
    // the buffer are used, the last by the null.
    EXPECT_EQ(FormatMessageA(flags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, sizeof(buffer), nullptr), 19u);
    EXPECT_STREQ(buffer, "Access is denied.\r\n");
    // One byte less leaves no room for the null: the call returns 0 rather than a shortened text.
    EXPECT_EQ(FormatMessageA(flags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 19, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageA(flags, nullptr, 0x7777, 0, buffer, sizeof(buffer), nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

struct LocaleCase {
    const char* locale;
    LANGID language;
};

// The codeset after the dot and the modifier after @ do not affect the result. "C" and an empty
// locale give US English, while a language that is not known gives the neutral one.
TEST(LanguageTest, TheLocaleNamesTheLanguage)
{
    const LocaleCase cases[] = {
        {"de_DE.UTF-8", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT)},
        {"de_AT", MAKELANGID(LANG_GERMAN, 0x03)},
        {"en_GB.UTF-8@euro", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK)},
        {"en_US", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
        {"fr_CA", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN)},
        {"zh_TW", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL)},
        {"zh_CN", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
        {"ja_JP.eucJP", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)},
        {"nb_NO", MAKELANGID(0x14, SUBLANG_DEFAULT)},
        {"C", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
        {"", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
        {"xx_YY", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)},
    };
    for (const LocaleCase& c : cases)
        EXPECT_EQ(qx::LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(LanguageTest, TestsSetTheDefaultLanguage)
{
    const char* previous = std::getenv("LC_ALL");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    const std::string saved = previous ? previous : "";
    ::setenv("LC_ALL", "fr_CA.UTF-8", 1);
    EXPECT_EQ(GetSystemDefaultLangID(), MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN));
    // The language set here wins over LC_ALL, which still says fr_CA; std::nullopt below lets the
    // environment decide again.
    qx::SetDefaultLanguageForTests(MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT));
    EXPECT_EQ(GetSystemDefaultLangID(), MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT));
    EXPECT_EQ(GetUserDefaultLangID(), MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT));
    qx::SetDefaultLanguageForTests(std::nullopt);
    EXPECT_EQ(PRIMARYLANGID(GetSystemDefaultLangID()), LANG_FRENCH);
    if (previous)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST(VersionTest, Windows2000UnlessATestSetsAnother)
{
    OSVERSIONINFOA info {};
    // The record is zeroed, so its size field is 0 and the call refuses it.
    EXPECT_FALSE(GetVersionExA(&info)) << "the size must be set";
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    // The fields go in the order platform, major, minor, build, so this is version 4.10.
    qx::SetSystemVersionForTests({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222});
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    // Empty braces build a record from its default values, which puts back NT 5.0 for the tests
    // that follow in this process.
    qx::SetSystemVersionForTests({});
}

} // namespace
