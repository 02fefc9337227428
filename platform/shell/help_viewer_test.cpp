// The help viewer: started from an argument vector with the help file as its one argument,
// inheriting no descriptor of ours, and recorded.
#include "platform/shell/help_viewer.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The viewer runs on its own and puts what it saw in place whole, under its name, once written.
std::string ReadWhenWritten(const std::filesystem::path& path)
{
    for (int attempt = 0; attempt < 500 && !std::filesystem::exists(path); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpViewerTest, TheHelpFileIsTheViewersOneArgumentAndNothingIsInherited)
{
    qx::test::ScopedMachineRoot root;
    qx::shell::ClearHelpViewerStarts();
    const std::filesystem::path viewer = qx::MachineDirectory("windows") / "winhlp32";
    const std::filesystem::path seen = root.path() / "seen.txt";
    const int open = ::open("/dev/null", O_RDONLY); // without O_CLOEXEC on purpose
    ASSERT_GE(open, 3);
    std::ofstream(viewer) << "#!/bin/sh\n{ echo \"$#\"; echo \"$1\"; [ -e /proc/$$/fd/" << open
                          << " ] && echo inherited; } > '" << seen.string() << ".part'; mv '" << seen.string()
                          << ".part' '" << seen.string() << "'\n";
    ::chmod(viewer.c_str(), 0700);

    const std::u16string helpFile = qx::Utf8ToUtf16((root.path() / "a b; $(x) `y`.HLP").string());
    EXPECT_EQ(qx::shell::ShowHelpFile(helpFile), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadWhenWritten(seen), "1\n" + qx::Utf16ToUtf8(helpFile) + "\n");
    ::close(open);

    EXPECT_EQ(qx::shell::ShowHelpFile(u"VASKORIN.HLP"), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::filesystem::remove(viewer);
    EXPECT_EQ(qx::shell::ShowHelpFile(u"/help/VASKORIN.HLP"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const auto starts = qx::shell::HelpViewerStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], (std::vector<std::u16string> {qx::Utf8ToUtf16(viewer.string()), helpFile}));
    EXPECT_EQ(starts[1][1], u"/help/VASKORIN.HLP");
}

} // namespace
