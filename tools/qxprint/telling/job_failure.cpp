#include "tools/qxprint/telling/job_failure.h"

#include "inc/backend_failure.h"
#include "platform/store/eventlog.h"
#include "platform/win/last_error.h"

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
    const HANDLE source = RegisterEventSourceW(nullptr, kEventSource);
    if (source == nullptr)
        return;
    const std::u16string text(message.begin(), message.end());
    LPCWSTR strings[] = {text.c_str()};
    ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, lastError, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

} // namespace

std::string FailureInWords(DWORD lastError)
{
    if (const std::optional<int32_t> status = BackEndStatusOf(lastError))
        return BackEndCause(*status);
    switch (lastError) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_CANCELLED: return "the job was cancelled";
    case ERROR_NOT_ENOUGH_MEMORY: return "the computer ran out of memory";
    default: return "the driver could not print it";
    }
}

std::string PageFailure(size_t page, DWORD lastError)
{
    const std::string message = "page " + std::to_string(page) + " did not print: " + FailureInWords(lastError);
    Log(message, lastError);
    return message;
}

} // namespace qx::print
