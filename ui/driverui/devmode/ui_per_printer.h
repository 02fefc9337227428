#pragma once
// The user interface's printer identity: the common library's identity, with well-known
// item 9 meaning the printer's DEVMODE.
#include "common/c32/csperprinter.h"

inline constexpr DWORD kUIPerPrinterDevmode = 9;

// Status codes of the DEVMODE reader and writer.
inline constexpr PerPrinterErr kUIErrPrinterInfo = -740;   // printer information unreadable
inline constexpr PerPrinterErr kUIErrInvalid = -741;       // bad buffer or incomplete identity
inline constexpr PerPrinterErr kUIErrBufferSmall = -744;   // room for less than 1508 bytes
inline constexpr PerPrinterErr kUIErrOpen = -745;          // the printer cannot be opened

class CUIPerPrinter : public CSPerPrinter {
public:
    using CSPerPrinter::CSPerPrinter;
    ~CUIPerPrinter() override = default;

    // Item 9: the printer's stored DEVMODE, 1508 bytes, or the driver defaults for the
    // printer when it holds none of the driver's; on any error the buffer gets the defaults.
    // *outSize becomes 1508 when the buffer takes a record, else 0.
    PerPrinterErr GetBytes(DWORD item, LPVOID buffer, DWORD size, LPDWORD outSize);
    // Item 9 stores the current user's "FriendlyName" and "PortName" for the printer; the
    // DEVMODE itself is not stored.
    PerPrinterErr SetBytes(DWORD item, LPCVOID data, DWORD size);

private:
    PerPrinterErr ReadDevmode(BYTE* buffer);
    PerPrinterErr CheckInvariant();
};
