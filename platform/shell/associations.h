#pragma once
// The programs registered for kinds of file, and opening a file with its program. The
// program is started from an argument vector (program, file), never a command line.
#include "platform/win/types.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr int SE_ERR_NOASSOC = 31;

extern "C" {
// The program for the file's extension into `result` (MAX_PATH characters); a value above
// 32 on success, SE_ERR_NOASSOC when none is registered.
HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR directory, LPWSTR result);
// Only the verb "open" (or none) of a file with a registered program; above 32 on success.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);
}

namespace qx::shell {

// `extension` with its dot (".htm"); an empty program removes the association.
void SetFileAssociation(const std::u16string& extension, const std::u16string& program);
// Every file opened with ShellExecuteW, in order.
std::vector<std::u16string> OpenedFiles();
// Called with each file ShellExecuteW opens once its program has started: a test acts there as
// that program would once it runs. Empty (as after ResetAssociations): nothing is called.
void SetOpenedHookForTests(std::function<void(const std::u16string& file)> hook);
void ResetAssociations();

} // namespace qx::shell
