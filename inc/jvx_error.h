#pragma once
// Error reporting of the driver set: the last internal failure of the machine, and the message
// an engine error code turns into for the user.
#include "platform/win/types.h"

class CSPerPrinter;

extern "C" {
// Keeps code, source file name (without directory) and line as the machine's last error. 0.
int32_t JvxLogInternalError(int32_t code, const WCHAR* sourcePath, int32_t line);
// Shows the message of an engine error code for the printer (nothing for a cancel). 0.
int32_t JvxHandleError(int32_t code, CSPerPrinter* printer);
}
