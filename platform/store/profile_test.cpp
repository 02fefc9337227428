#include "platform/store/profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

namespace {

namespace fs = std::filesystem;

std::u16string Read(const char16_t* file)
{
    char16_t buffer[64] = {};
    GetPrivateProfileStringW(u"Paths", u"Output", u"<none>", buffer, 64, file);
    return buffer;
}

// What a writer that died between creating its temporary and renaming it leaves behind never
// stands in a later write's way; a write that fails leaves the old file and nothing else.
TEST(Profile, TheFileIsReplacedWholeWhateverTemporariesAreLyingAround)
{
    const fs::path directory = qx::MachineDirectory("windows");
    const struct {
        const char* what;
        std::string stale; // beside the profile
    } cases[] = {
        {"nothing left behind", ""},
        {"a temporary named after this process", "qx.ini.tmp" + std::to_string(::getpid())},
        {"a temporary of a fixed name", "qx.ini.new"},
    };
    for (const auto& c : cases) {
        fs::remove_all(directory);
        fs::create_directories(directory);
        if (!c.stale.empty())
            std::ofstream(directory / c.stale) << "half";
        ASSERT_TRUE(WritePrivateProfileStringW(u"Paths", u"Output", u"C:\\out", u"qx.ini")) << c.what;
        EXPECT_EQ(Read(u"qx.ini"), u"C:\\out") << c.what;
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory))
            ++files;
        EXPECT_EQ(files, c.stale.empty() ? 1u : 2u) << c.what << ": no temporary of this write is left";
    }

    // A write that cannot take the file's place.
    fs::create_directories(directory / "blocked.ini" / "inside");
    EXPECT_FALSE(WritePrivateProfileStringW(u"Paths", u"Output", u"C:\\out", u"blocked.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    for (const auto& entry : fs::directory_iterator(directory))
        EXPECT_EQ(entry.path().filename().string().find("blocked.ini."), std::string::npos) << entry.path();
}

} // namespace
