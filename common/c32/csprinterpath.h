#pragma once
// Where a printer's jobs go, and the driver directory.
#include "common/c32/csperprinter.h"
#include "platform/win/types.h"

// Kinds of port, told by the port's name. Status can be read back from parallel and USB ports.
enum CSPortType : DWORD {
    CSPortUnknown = 0,
    CSPortParallel = 1, // "LPTn:", /dev/lp*, /dev/parport*
    CSPortSerial = 2,   // "COMn:", /dev/tty*
    CSPortFile = 3,     // "FILE:" or a path to a file or directory
    CSPortUsb = 4,      // "USBnnn", /dev/usb/*
    CSPortNetwork = 11, // "\\server\share", "IP_..." or a URL
};

extern "C" {
// The kind of the identity's selected port; CSPortUnknown for an unusable identity.
DWORD CSGetPrinterPortType(const CSPerPrinter& printer);
// Checks that a job can go out: 0 with the port's kind, the printer's port count and whether
// it is pooled (any pointer may be null); negative for an unusable identity or one
// without a port.
int32_t CSGetPrinterPathAttributes(const CSPerPrinter& printer, LPDWORD portType, LPDWORD portCount,
                                   LPBOOL pooled);
// The printer driver directory, with a trailing separator (one directory serves every
// printer of the machine). Non-zero on success.
BOOL CSGetPrinterDriverDir(LPCWSTR printerName, LPWSTR buffer, DWORD characters);
}
