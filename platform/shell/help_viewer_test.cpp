// The help viewer: started from an argument vector with the help file as its one argument,
// inheriting no descriptor of ours, and recorded.
#include "platform/shell/help_viewer.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for any viewer to start, so that one that never does fails instead of stalling the run.
constexpr int kHangGuardMs = 120000;

// What the viewer, running on its own, writes into the FIFO `seen` (opened before it starts,
// without waiting for a writer): all of it, once the viewer has closed it.
std::string ReadToTheEnd(int seen)
{
    std::string text;
    pollfd ready{seen, POLLIN, 0};
    char bytes[256];
    for (;;) {
        // A FIFO read before any writer has opened it shows neither bytes nor an end.
        if (::poll(&ready, 1, kHangGuardMs) == 0)
            return text + "(the viewer wrote nothing for two minutes)";
        const ssize_t got = ::read(seen, bytes, sizeof bytes);
        if (got == 0)
            return text;
        if (got > 0)
            text.append(bytes, static_cast<size_t>(got));
        else if (errno != EAGAIN && errno != EINTR)
            return text + "(" + std::strerror(errno) + ")";
    }
}

TEST(HelpViewerTest, TheHelpFileIsTheViewersOneArgumentAndNothingIsInherited)
{
    qx::test::ScopedMachineRoot root;
    qx::shell::ClearHelpViewerStarts();
    const std::filesystem::path viewer = qx::MachineDirectory("windows") / "winhlp32";
    const std::filesystem::path seen = root.path() / "seen";
    ASSERT_EQ(::mkfifo(seen.c_str(), 0600), 0);
    const int reading = ::open(seen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    const int open = ::open("/dev/null", O_RDONLY); // without O_CLOEXEC on purpose
    ASSERT_GE(open, 3);
    std::ofstream(viewer) << "#!/bin/sh\n{ echo \"$#\"; echo \"$1\"; [ -e /proc/$$/fd/" << open
                          << " ] && echo inherited; } > '" << seen.string() << "'\n";
    ::chmod(viewer.c_str(), 0700);

    const std::u16string helpFile = qx::Utf8ToUtf16((root.path() / "a b; $(x) `y`.HLP").string());
    ASSERT_EQ(qx::shell::ShowHelpFile(helpFile), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadToTheEnd(reading), "1\n" + qx::Utf16ToUtf8(helpFile) + "\n");
    ::close(reading);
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
