/*
 * Starts the help viewer through StartProcess and keeps a journal of the argument vectors it asked
 * for. The journal is one process-wide list behind a mutex; readers get a copy, so later starts
 * don't change what they hold.
 */
#include "platform/shell/help_viewer.h"

#include "platform/shell/process.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

#include <mutex>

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

} // namespace

DWORD ShowHelpFile(const std::u16string& helpFile)
{
    // Refused before the journal is touched, so a relative path leaves no record.
    if (helpFile.empty() || helpFile.front() != u'/')
        return ERROR_INVALID_PARAMETER;
    const std::vector<std::u16string> arguments {
        Utf8ToUtf16((MachineDirectory("windows") / "winhlp32").string()), helpFile};
    // Recorded before the start, so that a request with no viewer installed is still listed.
    Record(arguments);
    return StartProcess(arguments, Wait::No, nullptr);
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
