/*
 * Looks up the printer status monitor's path in the per-machine store and answers both exported
 * calls from that one lookup. Nothing is kept between calls, so each call reads the store and
 * tests the file again. An exception ends as FALSE and does not cross the C boundary.
 */
#include "common/c32/cstoolbox.h"

#include "common/c32/percis.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::optional<std::u16string> InstalledProgram()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    if (error != PerPrinterOK)
        return std::nullopt;
    const DWORD length = machine.RetrieveStrLen(CSToolboxExecutableValue);
    if (length == 0)
        return std::nullopt;
    // The length leaves out the terminator, so one more character is reserved for RetrieveStr and
    // dropped again by the resize below.
    std::u16string path(length + 1, u'\0');
    if (machine.RetrieveStr(CSToolboxExecutableValue, path.data(), length + 1) != PerPrinterOK)
        return std::nullopt;
    path.resize(length);
    const std::string host = qx::Utf16ToUtf8(path);
    if (host.front() != '/' || ::access(host.c_str(), X_OK) != 0)
        return std::nullopt;
    return path;
}

} // namespace

extern "C" {

BOOL IsToolboxInstalled()
{
    try {
        return InstalledProgram() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL GetToolboxExecutable(LPWSTR buffer, DWORD characters)
{
    if (buffer == nullptr || characters == 0)
        return FALSE;
    buffer[0] = u'\0';
    try {
        const std::optional<std::u16string> path = InstalledProgram();
        if (path && qx::CopyBounded(buffer, characters, *path))
            return TRUE;
    } catch (...) {
    }
    // Also reached after a failed copy or an exception, so the empty string is set again.
    buffer[0] = u'\0';
    return FALSE;
}

} // extern "C"
