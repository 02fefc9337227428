#pragma once
// Dialog 101: the installed drivers, the printers of the chosen one, and Uninstall.
#include "platform/win/types.h"

#include <filesystem>

namespace vaskorin {

inline constexpr WORD kUninstallDialog = 101;
inline constexpr WORD kProgramIcon = 2000;

inline constexpr int kDriverList = 1000;
inline constexpr int kPrintersLabel = 1001;
inline constexpr int kPrinterList = 1002;
inline constexpr int kPrinterGroup = 1003;
inline constexpr int kUninstallButton = 1004;
inline constexpr int kSelectLabel = 1005;
inline constexpr int kHelpButton = 1006;
inline constexpr int kExitButton = 1;

// The name of the help file in the program's own directory.
inline constexpr const char* kHelpFileName = "VASKORIN.HLP";

// The program: lists the drivers, runs the dialog owned by the desktop and returns how it
// ended (2 for Exit). The help file is looked for in `programDirectory`.
INT_PTR RunUninstaller(const std::filesystem::path& programDirectory);

INT_PTR UninstallDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace vaskorin
