/*
 * Turns UTF-16 arguments into a UTF-8 argument vector and spawns the program directly, after
 * checking that its path is absolute and executable. A command line takes the same path once it is
 * split. The caller either blocks until the child ends or returns at once, leaving a background
 * thread to collect the child.
 */
#include "platform/shell/process.h"

#include "platform/shell/command_line.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qx::shell {
namespace {

bool IsRunnableProgram(const std::string& path)
{
    return !path.empty() && path.front() == '/' && ::access(path.c_str(), X_OK) == 0;
}

DWORD ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    // A child killed by signal 9 reports 137.
    if (WIFSIGNALED(status))
        return 128u + static_cast<DWORD>(WTERMSIG(status));
    return 0;
}

DWORD WaitForChild(pid_t child, DWORD* exitCode)
{
    int status = 0;
    pid_t result;
    // A signal handled by this process can interrupt the wait while the child still runs, so EINTR
    // means try again.
    do {
        result = ::waitpid(child, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return WinErrorFromErrno(errno);
    if (exitCode)
        *exitCode = ExitCodeOf(status);
    return ERROR_SUCCESS;
}

// The thread blocks in waitpid until this child ends; detached, it holds up no caller.
void ReapLater(pid_t child)
{
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

DWORD StartProcess(std::span<const std::u16string> arguments, Wait wait, DWORD* exitCode)
{
    if (arguments.empty() || arguments.front().empty())
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const std::u16string& argument : arguments)
        texts.push_back(Utf16ToUtf8(argument));
    if (!IsRunnableProgram(texts.front()))
        return ERROR_FILE_NOT_FOUND;

    // These pointers lead into the strings of `texts`, which must not be changed or destroyed
    // before the spawn. The closing null marks the end of the vector.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // Only the standard descriptors go to the child: a handle left open by another thread
    // must not live on in a program that outlasts us.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (failed != 0)
        return WinErrorFromErrno(failed);
    if (wait == Wait::ForExit)
        return WaitForChild(child, exitCode);
    ReapLater(child);
    return ERROR_SUCCESS;
}

DWORD StartCommandLine(std::u16string_view commandLine, Wait wait, DWORD* exitCode)
{
    const std::vector<std::u16string> arguments = SplitCommandLine(commandLine);
    return StartProcess(arguments, wait, exitCode);
}

} // namespace qx::shell
