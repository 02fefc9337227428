// VASKORIN: removes an installed printer driver with its printers, connections and files.
#include "platform/module/module.h"
#include "uninstall/uninstall_dialog.h"

#include <filesystem>

int main()
{
    try {
        WCHAR path[4096] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, std::size(path));
        if (length == 0 || length >= std::size(path))
            return 2;
        const std::filesystem::path program(std::u16string(path, length));
        return static_cast<int>(vaskorin::RunUninstaller(program.parent_path()));
    } catch (...) {
        return 2;
    }
}
