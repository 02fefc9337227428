/*
 * Turns error codes into system messages from a fixed table. FormatMessageA looks the code up,
 * adds a line break, and either allocates a block for the text or copies it into the caller's
 * buffer. It returns the length without the terminator, or 0 on failure.
 */
#include "platform/win/error_text.h"

#include "platform/win/last_error.h"
#include "platform/win/local_memory.h"

#include <cstring>
#include <string>

namespace {

struct ErrorText {
    DWORD code;
    const char* text;
};

// The texts of the codes the stand-ins report.
constexpr ErrorText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_INVALID_LEVEL, "The system call level is not correct."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_INTERNAL_ERROR, "An internal error occurred."},
    {ERROR_INVALID_ENVIRONMENT, "The environment specified is invalid."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
    {ERROR_PRINTER_DRIVER_IN_USE, "The specified printer driver is currently in use."},
};

const char* TextOf(DWORD code)
{
    for (const ErrorText& entry : kTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

// Sets the last error and gives the failure result in one step. 0 cannot be mistaken for a length,
// as a successful text holds at least its line break.
DWORD Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

} // namespace

extern "C" DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*)
{
    // The buffer is needed in both modes: even when the text is allocated, the pointer to it is
    // written there.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer)
        return Fail(ERROR_INVALID_PARAMETER);
    const char* found = TextOf(messageId);
    if (!found)
        return Fail(ERROR_MR_MID_NOT_FOUND);
    // The line break counts in the length: "Access is denied." has 17 characters, so the result is
    // 19 and the buffer needs 20 bytes.
    const std::string text = std::string(found) + "\r\n";
    const DWORD length = static_cast<DWORD>(text.size());
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // In this mode `buffer` is really the address of an LPSTR, which receives the new block.
        // The block then belongs to the caller, who releases it with LocalFree.
        auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, length + 1));
        if (!block)
            return 0;
        std::memcpy(block, text.c_str(), length + 1);
        *reinterpret_cast<LPSTR*>(buffer) = block;
        return length;
    }
    // Checked before copying, so a buffer that is too small is left unchanged instead of getting a
    // cut text.
    if (size < length + 1)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, text.c_str(), length + 1);
    return length;
}
