#pragma once
// Status values of the outside common library: 0 for success, negative for failure.
#include "platform/win/types.h"

// The status that identity and store objects report through their constructors and calls.
using PerPrinterErr = int32_t;

inline constexpr PerPrinterErr PerPrinterOK = 0;
inline constexpr PerPrinterErr PerPrinterErrInvalidArgument = -750; // null pointer, no room, no name
inline constexpr PerPrinterErr PerPrinterErrNotFound = -751;        // no such printer, item, port or value
inline constexpr PerPrinterErr PerPrinterErrBufferTooSmall = -752;
inline constexpr PerPrinterErr PerPrinterErrStore = -753;           // the settings store failed
inline constexpr PerPrinterErr PerPrinterErrSpooler = -754;         // the spooler could not be asked
inline constexpr PerPrinterErr PerPrinterErrUnusable = -755;        // the object failed its construction
inline constexpr PerPrinterErr PerPrinterErrReadOnly = -756;        // the item cannot be written
inline constexpr PerPrinterErr PerPrinterErrWrongType = -757;       // the stored value has another type
inline constexpr PerPrinterErr PerPrinterErrNoMemory = -758;

inline constexpr int32_t CSErrModuleNotFound = -760;
inline constexpr int32_t CSErrProcNotFound = -761;
inline constexpr int32_t CSErrMutex = -762;
