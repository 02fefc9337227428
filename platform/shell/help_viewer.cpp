#include "platform/shell/help_viewer.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qx::shell {
namespace {

struct Journal {
    std::mutex mutex;
    std::vector<std::vector<std::u16string>> starts;
};

Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

void Record(const std::vector<std::u16string>& arguments)
{
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    journal.starts.push_back(arguments);
}

// Starts the program with only the standard descriptors; it is reaped when it ends.
DWORD SpawnAlone(const std::vector<std::u16string>& arguments)
{
    std::vector<std::string> texts;
    for (const std::u16string& argument : arguments)
        texts.push_back(Utf16ToUtf8(argument));
    if (::access(texts.front().c_str(), X_OK) != 0)
        return ERROR_FILE_NOT_FOUND;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return WinErrorFromErrno(failed);
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return ERROR_SUCCESS;
}

} // namespace

DWORD ShowHelpFile(const std::u16string& helpFile)
{
    if (helpFile.empty() || helpFile.front() != u'/')
        return ERROR_INVALID_PARAMETER;
    const std::vector<std::u16string> arguments {
        Utf8ToUtf16((MachineDirectory("windows") / "winhlp32").string()), helpFile};
    Record(arguments);
    return SpawnAlone(arguments);
}

std::vector<std::vector<std::u16string>> HelpViewerStarts()
{
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    return journal.starts;
}

void ClearHelpViewerStarts()
{
    Journal& journal = TheJournal();
    std::lock_guard lock(journal.mutex);
    journal.starts.clear();
}

} // namespace qx::shell
