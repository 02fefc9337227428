#pragma once
// The programs registered for kinds of file, and opening a file with its program. The
// program is started from an argument vector (program, file), never a command line.
#include "platform/win/types.h"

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
void ResetAssociations();

} // namespace qx::shell
