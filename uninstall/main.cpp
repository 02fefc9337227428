// VASKORIN: removes an installed printer driver with its printers, connections and files.
#include "platform/module/module.h"
#include "platform/win/code_page.h"
#include "platform/window/headless.h"
#include "uninstall/uninstall_dialog.h"

#include <cstdio>
#include <filesystem>

int main()
{
    try {
        // Zeroed and wide enough for long paths; a path that does not fit ends the program below.
        WCHAR path[4096] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, std::size(path));
        // A truncated path returns the full buffer size, so that value counts as failure just as 0
        // does.
        if (length == 0 || length >= std::size(path))
            return 2;
        const std::filesystem::path program(std::u16string(path, length));
        const auto result = static_cast<int>(vaskorin::RunUninstaller(program.parent_path()));
        // Asked only after the run, and before its result is used: an unanswered window makes the
        // exit code 2 whatever the dialog returned.
        if (const auto window = qx::window::FirstUnansweredWindow()) {
            std::fprintf(stderr,
                         "vaskorin: nothing was removed: \"%s\" waited for an answer, and no one can answer a "
                         "window here (there is no screen)\n",
                         qx::Utf16ToUtf8(*window).c_str());
            return 2;
        }
        return result;
    } catch (...) {
        return 2;
    }
}
