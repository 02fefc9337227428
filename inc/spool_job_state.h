#pragma once

#include "platform/win/types.h"

// The head of the back end's per-job spooler record, as the engine reads it. The handle has
// its natural width; the job number and state word follow it.
struct SpoolJobState {
    HANDLE hPrinter;   // the spooler's printer handle of the job; the data path writes to it
    DWORD dwJobNumber; // the virtual printer's job token is this number + 10
    DWORD dwJobState;  // bit 0 created, 1 ended, 2 aborted, 3 page open
};
