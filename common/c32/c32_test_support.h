#pragma once
// What the library tests share: printers in the test process's machine root, the second process.
#include "platform/win/types.h"

#include <filesystem>
#include <string>

namespace c32test {

// "QX7 Series" on "LPT1:".
inline constexpr char16_t kPrinter[] = u"QX7 Series";
// "QX5 Pool", pooled over "USB001", "LPT2:" and "FILE:".
inline constexpr char16_t kPooledPrinter[] = u"QX5 Pool";

// Installs both (once per process).
void InstallTestPrinters();

// Runs the test's second process with the arguments (a command line of quoted words) and
// returns its exit code, or -1 when it could not be run.
int RunChild(const std::u16string& arguments);
// The printer whose per-user sets the child's "store-word" and "read-word" use.
inline constexpr char16_t kComboPrinter[] = u"C32 Combo Printer";

std::filesystem::path ScratchPath(const char* name);

} // namespace c32test
