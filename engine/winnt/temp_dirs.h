#pragma once
// Where temporary files may go, in the order they are tried, and the user's way out when
// none has room.
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace qx::engine {

// The system's temporary directory, the spooler's directory, on Terminal Server the user's
// profile directory, and the user's stored alternate spool directory: those that exist.
std::vector<std::u16string> TempDirectoryChain();
std::u16string AlternateSpoolDirectory();
void StoreAlternateSpoolDirectory(const std::u16string& directory);
// The root of the disk with the most room; empty when it cannot be had.
std::u16string LargestDiskRoot();
// Creates the directory (one level) when it does not exist.
void EnsureDirectory(LPCWSTR directory);
// Free bytes on the directory's disk, at most 0xFFFFFFFF.
DWORD FreeBytes(LPCWSTR path);

// The alternate-spool-directory dialog of QELTAMON: 1 when the user stored a directory,
// 2 when they gave up, -16 when the dialog is not there (nothing is shown, nothing waits).
int AskForSpoolDirectory(DWORD kilobytesNeeded, LPWSTR currentName);

} // namespace qx::engine
