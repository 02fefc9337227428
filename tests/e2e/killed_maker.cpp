/*
 * Forks a child that runs `make`, sends the path through a pipe and kills itself, while the parent
 * collects the path and checks that death.
 */
#include "tests/e2e/killed_maker.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace qx::e2e {

std::filesystem::path MadeByAKilledProcess(const std::function<std::filesystem::path()>& make)
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string told = make().string();
        if (::write(ends[1], told.data(), told.size()) != static_cast<ssize_t>(told.size()))
            ::_exit(1);
        ::raise(SIGKILL);
    }
    ::close(ends[1]);
    std::string told;
    char buffer[256];
    // Read returns 0 only once no write end is open, hence the parent's close above.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // A short write exits with 1 instead, failing this check.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_FALSE(told.empty()) << "the killed process made no folder";
    return told;
}

} // namespace qx::e2e
