// File associations and ShellExecuteW.
#include "platform/shell/associations.h"

#include "platform/shell/process.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

#include <map>
#include <mutex>

namespace qx::shell {
namespace {

// State shared by the functions here, with the mutex held around each access. Keys in `programs`
// are lower-cased extensions including the dot, such as ".htm".
struct Associations {
    std::mutex lock;
    std::map<std::u16string, std::u16string> programs;
    std::vector<std::u16string> opened;
    std::function<void(const std::u16string&)> openedHook;
};

// Allocated once and never deleted, so a call made while static objects are being destroyed still
// finds it alive.
Associations& TheAssociations()
{
    static Associations* associations = new Associations;
    return *associations;
}

std::u16string ProgramFor(std::u16string_view file)
{
    const size_t dot = file.find_last_of(u'.');
    const size_t slash = file.find_last_of(u"/\\");
    // A dot before the last separator belongs to a directory: in "/a.b/readme" the dot is at 2 and
    // the slash at 4, so the file has no extension. In "/docs/A.HTM" the lookup uses ".htm".
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    std::lock_guard guard(TheAssociations().lock);
    const auto it = TheAssociations().programs.find(qx::ToLower(file.substr(dot)));
    return it == TheAssociations().programs.end() ? std::u16string() : it->second;
}

HINSTANCE Code(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

void TellOpened(const std::u16string& file)
{
    // The hook is copied under the lock and called after its release, because the mutex is not
    // recursive: a hook that calls OpenedFiles would otherwise deadlock.
    std::function<void(const std::u16string&)> hook;
    {
        std::lock_guard guard(TheAssociations().lock);
        hook = TheAssociations().openedHook;
    }
    if (hook)
        hook(file);
}

} // namespace

void SetFileAssociation(const std::u16string& extension, const std::u16string& program)
{
    std::lock_guard guard(TheAssociations().lock);
    // An extension given without its dot would be stored but never found, since ProgramFor looks
    // up the text from the dot on.
    if (program.empty())
        TheAssociations().programs.erase(qx::ToLower(extension));
    else
        TheAssociations().programs[qx::ToLower(extension)] = program;
}

std::vector<std::u16string> OpenedFiles()
{
    std::lock_guard guard(TheAssociations().lock);
    return TheAssociations().opened;
}

void SetOpenedHookForTests(std::function<void(const std::u16string& file)> hook)
{
    std::lock_guard guard(TheAssociations().lock);
    TheAssociations().openedHook = std::move(hook);
}

void ResetAssociations()
{
    std::lock_guard guard(TheAssociations().lock);
    TheAssociations().programs.clear();
    TheAssociations().opened.clear();
    TheAssociations().openedHook = {};
}

} // namespace qx::shell

extern "C" {

HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR, LPWSTR result)
{
    if (!file || !result)
        return qx::shell::Code(2);
    const std::u16string program = qx::shell::ProgramFor(file);
    // Leaves an empty string in the caller's buffer when no program is registered.
    result[0] = 0;
    if (program.empty())
        return qx::shell::Code(SE_ERR_NOASSOC);
    qx::CopyBounded(result, MAX_PATH, program);
    return qx::shell::Code(42);
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int)
{
    // A null verb counts as "open"; another verb gets the same answer as a file with no program.
    if (!file || (verb && !qx::EqualsNoCase(verb, u"open")))
        return qx::shell::Code(SE_ERR_NOASSOC);
    const std::u16string program = qx::shell::ProgramFor(file);
    if (program.empty())
        return qx::shell::Code(SE_ERR_NOASSOC);
    {
        // The lock ends with this block, before the program starts, since TellOpened takes it
        // again.
        std::lock_guard guard(qx::shell::TheAssociations().lock);
        qx::shell::TheAssociations().opened.emplace_back(file);
    }
    const std::u16string arguments[] = {program, file};
    const DWORD error = qx::shell::StartProcess(arguments, qx::shell::Wait::No, nullptr);
    if (error == ERROR_SUCCESS)
        qx::shell::TellOpened(file);
    // Values above 32 mean success to callers, so a larger error code must not pass through:
    // ERROR_INVALID_PARAMETER (87) becomes 2, while ERROR_FILE_NOT_FOUND (2) stays as it is.
    return qx::shell::Code(error == ERROR_SUCCESS ? 42 : (error > 32 ? 2 : error));
}

} // extern "C"
