#pragma once
// The outside printer status monitor, started for each job when the user wants it.
#include "platform/win/types.h"

// 1 when the monitor program was started for the printer on the port.
int StartStatusMonitor(const WCHAR* printerName, const WCHAR* port);
