/*
 * Collects job bytes and passes them on through spooler functions looked up at run time. The
 * constructor binds those functions and allocates the buffer, OpenPath then marks the path
 * started, and WritePath refuses data until both have happened. A write that does not fit flushes
 * the buffer first and goes straight to the spooler only if it is larger than the whole buffer.
 * Buffered and direct bytes both pass through OutputAll, where cancel is polled and partial
 * accepts are repeated.
 */
#include "engine/winnt/ntdcomm.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/c32/csmodule.h"
#include "inc/jvx_error.h"
#include "inc/vp_registry.h"
#include "platform/spool/winspool.h"

namespace {

constexpr WCHAR kSource[] = u"winnt\\ntdcomm";

// Each caller passes a number of its own, so the log tells which step failed.
LONG Unavailable(int line)
{
    JvxLogInternalError(kPathUnavailable, kSource, line);
    return kPathUnavailable;
}

template <class Fn>
bool Bind(HMODULE module, const char* name, Fn& function)
{
    FARPROC address = nullptr;
    if (CSGetProcAddress(module, name, &address) < 0 || address == nullptr) {
        return false;
    }
    function = reinterpret_cast<Fn>(address);
    return true;
}

// The spooler's ways of saying the job was cancelled or aborted under us.
bool IsCancelError(DWORD error)
{
    return error == ERROR_PRINT_CANCELLED || error == ERROR_OPERATION_ABORTED || error == ERROR_CANCELLED;
}

} // namespace

void* DataCommPath::operator new(size_t size)
{
    return ::operator new(size);
}

void DataCommPath::operator delete(void* object) noexcept
{
    ::operator delete(object);
}

// Failure shows only in status; the object still exists. pBuffer then stays null, and that is what
// makes WritePath refuse data later.
DataCommPath::DataCommPath(HANDLE printer, VPCapabilities* capabilities, DWORD jobId, LONG* status,
                           const WCHAR* printerName, int byName)
    : hPrinter(printer), pCapabilities(capabilities), dwJobId(jobId)
{
    LONG result = 0;
    if (hPrinter != nullptr) {
        result = BindJobWriter(byName);
    } else if (printerName != nullptr && printerName[0] != 0) {
        result = OpenOwnJob(printerName);
    } else {
        result = Unavailable(165);
    }
    if (result == 0) {
        pBuffer.reset(new (std::nothrow) BYTE[kPathBufferSize]);
        if (!pBuffer) {
            result = -3;
        }
    }
    if (status != nullptr) {
        *status = result;
    }
}

// The caller keeps ownership of this job: bOwnJob stays 0, so the destructor neither ends the
// document nor closes the handle.
LONG DataCommPath::BindJobWriter(int byName)
{
    if (CSLoadLibrary(byName != 0 ? u"winspool.drv" : u"spoolss.dll", &hSpoolerModule) < 0 ||
        !Bind(hSpoolerModule, "WritePrinter", pfnWritePrinter)) {
        return Unavailable(84);
    }
    return 0;
}

LONG DataCommPath::OpenOwnJob(const WCHAR* printerName)
{
    if (CSLoadLibrary(u"winspool.drv", &hSpoolerModule) < 0) {
        hSpoolerModule = nullptr;
        return Unavailable(159);
    }
    using OpenPrinterFn = BOOL (*)(LPCWSTR, LPHANDLE, const PRINTER_DEFAULTSW*);
    using StartDocPrinterFn = DWORD (*)(HANDLE, DWORD, LPBYTE);
    OpenPrinterFn openPrinter = nullptr;
    StartDocPrinterFn startDoc = nullptr;
    if (!Bind(hSpoolerModule, "OpenPrinterW", openPrinter) || !Bind(hSpoolerModule, "StartDocPrinterW", startDoc) ||
        !Bind(hSpoolerModule, "WritePrinter", pfnWritePrinter) ||
        !Bind(hSpoolerModule, "EndDocPrinter", pfnEndDocPrinter) ||
        !Bind(hSpoolerModule, "ClosePrinter", pfnClosePrinter)) {
        return Unavailable(152);
    }
    if (!openPrinter(printerName, &hPrinter, nullptr)) {
        hPrinter = nullptr;
        return Unavailable(146);
    }
    WCHAR docName[] = u"Raw Job";
    WCHAR outputFile[] = u"";
    WCHAR dataType[] = u"RAW";
    DOC_INFO_1W doc{docName, outputFile, dataType};
    if (startDoc(hPrinter, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
        // bOwnJob is still 0 here, so the destructor would not close this handle.
        pfnClosePrinter(hPrinter);
        hPrinter = nullptr;
        return Unavailable(136);
    }
    bOwnJob = 1;
    return 0;
}

DataCommPath::~DataCommPath()
{
    // End the document, then close the handle, and free the module last, because both function
    // pointers lead into it.
    if (bOwnJob != 0 && hPrinter != nullptr) {
        if (pfnEndDocPrinter != nullptr) {
            pfnEndDocPrinter(hPrinter);
        }
        if (pfnClosePrinter != nullptr) {
            pfnClosePrinter(hPrinter);
        }
        hPrinter = nullptr;
    }
    if (hSpoolerModule != nullptr) {
        CSFreeLibrary(hSpoolerModule);
    }
}

LONG DataCommPath::OpenPath()
{
    if (bOpen != 0) {
        return 0;
    }
    wReadIndex = wWriteIndex = 0;
    const LONG result = StartupPath();
    if (result < 0) {
        AbortPath();
        return result;
    }
    bOpen = 1;
    return result;
}

LONG DataCommPath::ClosePath(DeviceContext* dc)
{
    // The path is shut down even when the flush fails, and the flush error wins over the shutdown
    // result.
    const LONG flushed = OutputBufferedData(dc);
    const LONG shutdown = ShutdownPath();
    return flushed != 0 ? flushed : shutdown;
}

LONG DataCommPath::StartupPath()
{
    bStarted = 1;
    return 0;
}

LONG DataCommPath::ShutdownPath()
{
    bStarted = 0;
    return 0;
}

LONG DataCommPath::OutputToPath(DeviceContext*, const BYTE* data, size_t length, size_t* written)
{
    *written = 0;
    // Without a bound writer this reports success with nothing written; OutputAll then counts the
    // bytes as taken.
    if (pfnWritePrinter == nullptr) {
        return 0;
    }
    // The spooler's count is a DWORD, so a larger length is cut here and OutputAll sends the rest
    // in further calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length, 0x7FFFFFFF));
    DWORD count = 0;
    if (pfnWritePrinter(hPrinter, const_cast<BYTE*>(data), chunk, &count)) {
        *written = std::min<size_t>(count, chunk);
        return 0;
    }
    if (IsCancelError(GetLastError())) {
        // The job was cancelled at the spooler: its bytes drain, the cancel state ends it.
        *written = length;
        return 0;
    }
    return kPathWriteFailed;
}

// Example: 16384 bytes to a spooler that takes 1000 per call need 17 calls, 16 full ones and one
// of 384. On failure sent still tells how many bytes were taken.
LONG DataCommPath::OutputAll(DeviceContext* dc, const BYTE* data, size_t length, size_t* sent)
{
    *sent = 0;
    while (*sent < length) {
        // The job's cancel poll: a cancelled job stops before its next spooler call. An
        // aborted path no longer polls, so the reset that ends the job still goes out.
        if (bAborted == 0 && DoJvxYield(dc, 0, nullptr) == kJobCancelled) {
            return kJobCancelled;
        }
        size_t taken = 0;
        const LONG result = OutputToPath(dc, data + *sent, length - *sent, &taken);
        if (result != 0) {
            return result;
        }
        if (pfnWritePrinter == nullptr) {
            taken = length - *sent;
        } else if (taken == 0) {
            // A spooler that takes nothing would be asked forever.
            return kPathWriteFailed;
        }
        *sent += std::min(taken, length - *sent);
    }
    return 0;
}

LONG DataCommPath::OutputBufferedData(DeviceContext* dc)
{
    if (!pBuffer || wWriteIndex == wReadIndex) {
        return 0;
    }
    size_t sent = 0;
    const LONG result = OutputAll(dc, pBuffer.get() + wReadIndex, wWriteIndex - wReadIndex, &sent);
    // Skip what went out even after a failure, so a later flush would not repeat it. Free space
    // counts from wWriteIndex, so the room comes back only when both indexes return to 0.
    wReadIndex += sent;
    if (wReadIndex == wWriteIndex) {
        wReadIndex = wWriteIndex = 0;
    }
    return result;
}

LONG DataCommPath::WritePath(DeviceContext* dc, const BYTE* data, size_t length, size_t* written)
{
    // Tested before the started check: an empty write succeeds on any path and leaves written
    // untouched.
    if (length == 0) {
        return 0;
    }
    if (bStarted == 0 || !pBuffer) {
        return kPathNotStarted;
    }
    if (data == nullptr) {
        return -4;
    }
    LONG result = 0;
    if (OutputBufferFreeSpace() < length) {
        result = OutputBufferedData(dc);
    }
    if (result == 0) {
        // After a full flush 16384 bytes are free, so a write of exactly 16384 is still buffered
        // and one of 16385 goes out directly.
        if (OutputBufferFreeSpace() >= length) {
            std::memcpy(pBuffer.get() + wWriteIndex, data, length);
            wWriteIndex += length;
        } else {
            size_t sent = 0;
            result = OutputAll(dc, data, length, &sent);
        }
    }
    // Callers see one cancel code for these results, and written stays unset even if part of the
    // data went out.
    if (result == kJobCancelled || result == -8 || result == kPathWriteFailed) {
        AbortPath();
        result = kJobCancelled;
    }
    if (result == 0 && written != nullptr) {
        *written = length;
    }
    return result;
}

// Flushes without shutting the path down; a write failure is reported as a cancel, as in
// WritePath.
LONG DataCommPath::SendBufferedData(DeviceContext* dc)
{
    if (bStarted == 0) {
        return kPathNotStarted;
    }
    LONG result = DataInOutputBuffer() != 0 ? OutputBufferedData(dc) : 0;
    if (result == kPathWriteFailed) {
        result = kJobCancelled;
    }
    if (result == kJobCancelled) {
        AbortPath();
    }
    return result;
}

// Nothing clears bAborted, so cancel polling stays off for the rest of this object's life.
// bStarted is left alone, so later writes are still accepted.
void DataCommPath::AbortPath()
{
    bAborted = 1;
    wReadIndex = wWriteIndex = 0;
}

LONG DataCommPath::ReadPath(BYTE*, size_t, size_t* read)
{
    if (read != nullptr) {
        *read = 0;
    }
    return 0;
}

LONG DataCommPath::DoJvxYield(DeviceContext* dc, SHORT unused, HWND window)
{
    return JvxCheckCancel(dc, unused, window);
}

void DataCommPath::LogFirstByte()
{
    if (bFirstByte != 0) {
        LogTime(u"FirstByte");
        bFirstByte = 0;
    }
}

void DataCommPath::LogLastByte()
{
    LogTime(u"LastByte");
}
