#pragma once
// The identity of one printer as the spooler knows it: its name, its driver (model) name
// and the port a job goes to. A pooled printer has several ports; one of them is selected
// at a time. Each object reads the spooler once, when it is made, and keeps its own copy.
#include "common/c32/c32_status.h"
#include "platform/win/types.h"

#include <string>
#include <vector>

enum CSPerPrinterWellKnown : DWORD {
    CSPerPrinterFriendlyName = 0,
    CSPerPrinterDriverName = 1,
    CSPerPrinterPortName = 4,
    // Printer name and selected port, "name,port": different for each port of a pooled
    // printer (the spooler allows no comma in printer names, so it cannot be ambiguous).
    CSPerPrinterIdentity = 8,
};

// Room for a port name with its terminator, as callers of the pooled-port calls hold it.
inline constexpr DWORD CSPortNameChars = 257;

class CSPerPrinter {
public:
    // `port` may be null or empty: the printer's first port is taken.
    CSPerPrinter(PerPrinterErr& error, LPCWSTR port, LPCWSTR printerName);
    // A handle from OpenPrinterW; it stays the caller's.
    CSPerPrinter(PerPrinterErr& error, HANDLE printer);
    // The handle is asked when it is not null, else the printer is opened by name.
    CSPerPrinter(PerPrinterErr& error, LPCWSTR port, LPCWSTR printerName, HANDLE printer);
    CSPerPrinter(const CSPerPrinter& other);
    CSPerPrinter& operator=(const CSPerPrinter& other);
    virtual ~CSPerPrinter();

    // Non-zero when construction succeeded.
    BOOL IsCSPerPrinter() const;

    // Copies the item with its terminator. A buffer too small gets as much as fits,
    // terminated, and PerPrinterErrBufferTooSmall; an absent item gives an empty string
    // and PerPrinterErrNotFound.
    PerPrinterErr GetStr(DWORD item, LPWSTR buffer, DWORD characters) const;
    // The item, or null when the identity has none.
    LPCWSTR GetCStr(DWORD item) const;
    // Characters without the terminator; 0 when absent.
    DWORD GetStrLen(DWORD item) const;
    // The item as UTF-16 bytes with the terminator; *size receives the bytes needed.
    PerPrinterErr GetBytes(DWORD item, LPVOID buffer, DWORD bufferSize, LPDWORD size) const;
    // The identity's items are the spooler's and cannot be written: PerPrinterErrReadOnly
    // (PerPrinterErrInvalidArgument for a null pointer with a size).
    PerPrinterErr SetBytes(DWORD item, LPCVOID data, DWORD size);

    BOOL IsPrinterPooled() const;
    DWORD PortCount() const;
    // The first port into `name` (`characters` with the terminator); FALSE with an empty
    // name when there is none or it does not fit.
    BOOL FindFirstPort(LPWSTR name, DWORD characters) const;
    // The port after `current` in the printer's list (ignoring case); FALSE with an empty
    // name after the last port or for a port the printer does not have.
    BOOL FindNextPort(LPCWSTR current, LPWSTR next, DWORD characters) const;
    // Makes one of the printer's ports the port of this identity.
    PerPrinterErr SelectPooledPort(LPCWSTR port);

protected:
    // Complete: made without error, with a printer name and a driver name.
    BOOL m_IsInvariant() const;
    // Takes the printer's first port when the identity has none.
    PerPrinterErr m_InitPortName();
    HANDLE PrinterHandle() const { return printer_; }

private:
    PerPrinterErr ReadSpooler(LPCWSTR printerName, HANDLE printer);
    void TakePort(LPCWSTR port);
    const std::u16string* Item(DWORD item) const;
    void UpdateIdentity();

    bool valid_ = false;
    HANDLE printer_ = nullptr;
    std::u16string friendlyName_;
    std::u16string driverName_;
    std::u16string port_;
    std::u16string identity_;
    std::vector<std::u16string> ports_;
};
