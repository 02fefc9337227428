#pragma once
// The job record the driver builds when the engine enables a device without one.
#include "inc/privdevmode.h"

// Letter paper, or A4 when `metric`; the device name is cut to 31 characters.
void KMDefaultDevmode(PRIVDEVMODE* devmode, const WCHAR* deviceName, BOOL metric);

// The printer's "MetricSystem" printer-data value; 0 when it is missing or unreadable.
DWORD KMIsMetric(HANDLE printer);
