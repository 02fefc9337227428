// Replacing the resource library file while the driver runs.
#include <filesystem>
#include <string>
#include <system_error>

#include "inc/monitor.h"
#include "platform/module/module.h"
#include "platform/module/module_name.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

namespace {

constexpr WCHAR kResourceLibrary[] = u"QELTARES.DLL";
constexpr char kResourceLibraryName[] = "QELTARES.DLL";

// The new file takes the resource library's name in its own directory. One rename within
// that directory replaces the old file at once, and leaves it as it was when the rename fails.
void ReplaceResourceFile(const std::string& newFile)
{
    const size_t separator = newFile.find_last_of("/\\");
    const std::filesystem::path directory =
        separator == std::string::npos ? std::string() : newFile.substr(0, separator + 1);
    const std::optional<std::filesystem::path> target = qx::module::ResolveModulePath(kResourceLibraryName, directory);
    if (!target)
        return;
    std::error_code ignored;
    std::filesystem::rename(newFile, *target, ignored);
}

} // namespace

void Monitor::MonSwapRES(const WCHAR* file)
{
    qx::CatchToLastError(0, [&] {
        if (file == nullptr || *file == u'\0')
            return 0;
        const bool hadLibrary = hRes != nullptr;
        if (hadLibrary)
            FreeLibrary(hRes);
        hRes = nullptr;
        ReplaceResourceFile(qx::Utf16ToUtf8(file));
        if (hadLibrary)
            hRes = LoadLibraryW(kResourceLibrary);
        return 0;
    });
}
