/*
 * Turns a last-error code into a cause in words and keeps the number in the event log.
 * FailureInWords looks for a back-end status first, then for the few system codes with words of
 * their own, then for the system's message, and falls back to a general sentence. PageFailure goes
 * through StepFailure, which logs the same line it returns. FailureInWords alone logs nothing.
 */
#include "tools/qxprint/telling/job_failure.h"

#include "inc/backend_failure.h"
#include "platform/store/eventlog.h"
#include "platform/win/error_text.h"
#include "platform/win/last_error.h"

#include <cctype>
#include <optional>
#include <string>

namespace qx::print {
namespace {

constexpr char16_t kEventSource[] = u"qxprint";

// The back end's statuses a person can act on.
constexpr int32_t kNoMemory = -3;
constexpr int32_t kPaperRefused = -4;
constexpr int32_t kCancelled = -6;
constexpr int32_t kNoPrintMode = -1600;
constexpr int32_t kNotRenderable = -1500;

std::string BackEndCause(int32_t status)
{
    switch (status) {
    case kNoMemory: return "the computer ran out of memory";
    case kPaperRefused: return "the page does not fit the paper";
    case kCancelled: return "the job was cancelled";
    case kNoPrintMode:
    case kNotRenderable: return "the media cannot print at this quality";
    default: return "the driver could not print it";
    }
}

void Log(const std::string& message, DWORD lastError)
{
    // Logging is done on a best effort: without a source the entry is dropped and the caller still
    // gets its line.
    const HANDLE source = RegisterEventSourceW(nullptr, kEventSource);
    if (source == nullptr)
        return;
    const std::u16string text(message.begin(), message.end());
    LPCWSTR strings[] = {text.c_str()};
    // The error code serves as the event id, so the exact number survives even where several codes
    // share the same words.
    ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, lastError, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

// The system's text for a code, as a cause within a line: "access is denied".
std::optional<std::string> SystemCause(DWORD code)
{
    char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    // Zero means the system has no text for the code or could not format it, and the caller then
    // uses its general words.
    if (length == 0)
        return std::nullopt;
    std::string cause(text, length);
    // System messages end in a full stop and a line break, so "Access is denied." becomes "access
    // is denied" and can follow a colon.
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' || cause.back() == '.'))
        cause.pop_back();
    // The cast to unsigned char matters, as tolower is undefined for a negative char.
    if (!cause.empty())
        cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    return cause;
}

} // namespace

std::string FailureInWords(DWORD lastError)
{
    // A status carried inside the code is taken out before the switch: one made from -4 gives "the
    // page does not fit the paper".
    if (const std::optional<int32_t> status = BackEndStatusOf(lastError))
        return BackEndCause(*status);
    switch (lastError) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_CANCELLED: return "the job was cancelled";
    case ERROR_NOT_ENOUGH_MEMORY: return "the computer ran out of memory";
    default: return SystemCause(lastError).value_or("the driver could not print it");
    }
}

std::string StepFailure(const std::string& step, DWORD lastError)
{
    const std::string message = step + ": " + FailureInWords(lastError);
    Log(message, lastError);
    return message;
}

std::string PageFailure(size_t page, DWORD lastError)
{
    return StepFailure("page " + std::to_string(page) + " did not print", lastError);
}

} // namespace qx::print
