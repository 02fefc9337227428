#pragma once
// Who prints a job, and the check value of the job's computer name.
#include "ddi/ddi_job.h"

class CSPerPrinter;

namespace ddi {

// CRC-16/ARC of the bytes; 0xFFFF in place of 0 (also for no bytes).
DWORD DDIJobCheckValue(const char* text, DWORD length);

// TRUE when the spooler's job came from another computer; the computer buffer (128
// characters) and user buffer (80) then hold the job's machine and user names.
BOOL DDIJobFromOtherComputer(CSPerPrinter* printer, WCHAR* computer, WCHAR* user, DWORD jobId);

} // namespace ddi
