#pragma once
// The byte pipe from the encapsulator to the spooler: writes are gathered in one buffer and
// handed to WritePrinter, either into the spool job the graphics back end opened or into a
// raw job this path opens itself. Bytes leave in the order they were written.
#include <cstddef>
#include <memory>

#include "platform/win/types.h"

class CSPerPrinter;
class VPCapabilities;
struct DeviceContext;

inline constexpr LONG kPathNotStarted = -1100;
inline constexpr LONG kPathUnavailable = -1105;
inline constexpr LONG kPathWriteFailed = -1107;
inline constexpr size_t kPathBufferSize = 16384;

class DataCommPath {
public:
    static void* operator new(size_t size);
    static void operator delete(void* object) noexcept;

    // With a spooler handle the path writes into that job ("winspool.drv" when `byName`, else
    // "spoolss.dll"); without one it opens `printerName` and starts its own raw job.
    DataCommPath(HANDLE hPrinter, VPCapabilities* capabilities, DWORD jobId, LONG* status,
                 const WCHAR* printerName, int byName);
    virtual ~DataCommPath();
    DataCommPath(const DataCommPath&) = delete;
    DataCommPath& operator=(const DataCommPath&) = delete;

    LONG OpenPath();
    LONG ClosePath(DeviceContext* dc);
    LONG WritePath(DeviceContext* dc, const BYTE* data, size_t length, size_t* written);
    LONG SendBufferedData(DeviceContext* dc);
    LONG OutputBufferedData(DeviceContext* dc);
    int DataInOutputBuffer() const { return wWriteIndex > wReadIndex ? 1 : 0; }
    size_t OutputBufferFreeSpace() const { return kPathBufferSize - wWriteIndex; }
    void AbortPath();
    LONG ReadPath(BYTE* buffer, size_t length, size_t* read);
    int IsPathOpen() const { return bOpen; }
    LONG DoJvxYield(DeviceContext* dc, SHORT unused, HWND window);
    void LogFirstByte();
    void LogLastByte();
    void LogTime(const WCHAR*) {}
    void CancelPath(DeviceContext*) {}
    void MarkPage() {}

    virtual LONG StartupPath();
    virtual LONG ShutdownPath();
    // One spooler call; *written receives the bytes the spooler took.
    virtual LONG OutputToPath(DeviceContext* dc, const BYTE* data, size_t length, size_t* written);

private:
    using WritePrinterFn = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD);
    using EndDocPrinterFn = BOOL (*)(HANDLE);
    using ClosePrinterFn = BOOL (*)(HANDLE);

    LONG BindJobWriter(int byName);
    LONG OpenOwnJob(const WCHAR* printerName);
    // Hands all of data to the spooler, call after call, until it is taken or a call fails.
    LONG OutputAll(DeviceContext* dc, const BYTE* data, size_t length, size_t* sent);

    HMODULE hSpoolerModule = nullptr;
    HANDLE hPrinter = nullptr;
    WritePrinterFn pfnWritePrinter = nullptr;
    EndDocPrinterFn pfnEndDocPrinter = nullptr;
    ClosePrinterFn pfnClosePrinter = nullptr;
    DWORD bOwnJob = 0;
    VPCapabilities* pCapabilities = nullptr;
    DWORD bStarted = 0;
    DWORD bOpen = 0;
    DWORD bAborted = 0;
    DWORD dwJobId = 0;
    std::unique_ptr<BYTE[]> pBuffer;
    size_t wReadIndex = 0;
    size_t wWriteIndex = 0;
    DWORD bFirstByte = 1;
};

// Makes and opens the job's path. The path is handed out whenever one was made, also with a
// failing status (the caller deletes it); a printer whose port cannot take a job gets none.
LONG CreateAndOpenStreamPath(DeviceContext* dc, DataCommPath** out, CSPerPrinter& printer, VPCapabilities* caps,
                             int, int, int);
