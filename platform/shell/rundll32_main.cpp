// rundll32 "<absolute module path>,<entry>" "<command line>" (see rundll32.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/module/module.h"
#include "platform/module/module_name.h"
#include "platform/spool/winspool.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

namespace {

using RundllEntry = void (*)(HWND owner, HINSTANCE module, LPSTR commandLine, int show);

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "rundll32: %s\n", message.c_str());
    return code;
}

// Why the module did not load, as far as the file tells.
std::string WhyNotLoaded(const std::filesystem::path& module)
{
    if (GetLastError() == ERROR_DLL_INIT_FAILED)
        return "its start-up failed";
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(module, error);
    if (!std::filesystem::exists(status))
        return "there is no such file";
    if (std::filesystem::is_directory(status))
        return "it is a directory";
    if (::access(module.c_str(), R_OK) != 0)
        return std::string("it cannot be read: ") + std::strerror(errno);
    return "it is not a library built for this system, or a library it needs is missing";
}

// The printer services' entry takes a printer's name as its command line, and its dialog
// opens whatever the name: a name no printer has is the person's mistake to be told of.
bool NamesNoPrinter(const std::string& entry, const std::string& commandLine)
{
    if (entry != "PrinterService")
        return false;
    const std::u16string name = qx::Utf8ToUtf16(commandLine);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr))
        return true;
    ClosePrinter(printer);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail(2, "usage: rundll32 \"<absolute module path>,<entry>\" \"<command line>\"");
    const std::string target = argv[1];
    const size_t comma = target.rfind(',');
    if (comma == std::string::npos || comma + 1 == target.size())
        return Fail(2, "no entry named after the module path");
    const std::string path = target.substr(0, comma);
    const std::string entry = target.substr(comma + 1);
    if (!std::filesystem::path(path).is_absolute())
        return Fail(2, "the module path is not absolute: " + path);
    const std::filesystem::path file(path);
    const std::filesystem::path resolved =
        file.has_extension() && file.extension() != ".dll" && file.extension() != ".DLL"
            ? file
            : qx::module::ResolveModulePath(file.filename().string(), file.parent_path()).value_or(file);
    const HMODULE module = LoadLibraryW(qx::Utf8ToUtf16(resolved.string()).c_str());
    if (!module)
        return Fail(3, "cannot load " + resolved.string() + ": " + WhyNotLoaded(resolved));
    const auto call = reinterpret_cast<RundllEntry>(GetProcAddress(module, entry.c_str()));
    if (!call)
        return Fail(4, "no entry " + entry + " in " + resolved.string());
    std::string commandLine = argv[2];
    if (commandLine.empty())
        return Fail(2, "nothing was done: the command line for " + entry + " is empty");
    call(nullptr, module, commandLine.data(), SW_SHOWNORMAL);
    // The module stays loaded until the process ends, as its process-wide objects expect;
    // its detach runs then.
    if (const auto window = qx::window::FirstUnansweredWindow()) {
        if (NamesNoPrinter(entry, argv[2]))
            return Fail(5, "nothing was done: there is no printer named \"" + std::string(argv[2]) + "\"");
        return Fail(5, "nothing was done: \"" + qx::Utf16ToUtf8(*window) + "\" waited for an answer, and no one " +
                           "can answer a window here (there is no screen)");
    }
    return 0;
}
