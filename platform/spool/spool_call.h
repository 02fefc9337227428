#pragma once
// The frame of every spooler entry point: failures set the last error, exceptions
// never leave, and a printer handle is used by one call at a time.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/spool/job_file.h"
#include "platform/spool/winspool.h"
#include "platform/win/handle_table.h"
#include "platform/win/last_error.h"

namespace qx::spool {

// The document open on a handle, between StartDocPrinter and EndDocPrinter.
struct ActiveJob {
    DWORD id = 0;
    JobFile file;
    DWORD pages = 0;
    uint64_t size = 0;
};

struct PrinterHandle final : HandleObject {
    static constexpr HandleKind kKind = HandleKind::Printer;
    HandleKind Kind() const override { return kKind; }

    std::mutex mutex;
    int64_t printerId = 0;
    std::u16string name;
    ACCESS_MASK access = 0;
    std::optional<ActiveJob> job;
    // The file the last ended document was written to, until taken or another starts.
    std::optional<WrittenFile> written;
    // The place the next document's output file was judged at, by that name (HandJudgedPort).
    std::optional<std::pair<std::filesystem::path, PortTarget>> judgedPort;
    // Whether the next document's file stays a temporary (KeepNextJobTemporary).
    bool keepTemporary = false;
};

inline BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

HANDLE AddPrinterHandle(std::shared_ptr<PrinterHandle> printer);
std::shared_ptr<PrinterHandle> FindPrinterHandle(HANDLE handle);
std::shared_ptr<PrinterHandle> RemovePrinterHandle(HANDLE handle);

// Runs work(PrinterHandle&) -> BOOL with the handle locked; an unknown handle fails.
template <class Work>
BOOL WithPrinter(HANDLE handle, Work&& work) noexcept
{
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::shared_ptr<PrinterHandle> printer = FindPrinterHandle(handle);
        if (!printer)
            return Fail(ERROR_INVALID_HANDLE);
        std::lock_guard lock(printer->mutex);
        return work(*printer);
    });
}

} // namespace qx::spool
