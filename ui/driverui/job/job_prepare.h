#pragma once
// Job preparation: the page geometry of a job, worked out from its settings and the model's
// paper formats and written into the record's physical and logical page blocks.
#include "inc/privdevmode.h"

class CSPerPrinter;

// The capability status: negative when the capabilities cannot be had or a paper format
// cannot be read (preparation stops there), else the last paper format's.
int32_t PrepareJobDevmode(PRIVDEVMODE& record, CSPerPrinter& printer);

// The per-machine "UserModeText" (stored as 1 on first read), 0 for applications with fix
// bit 0x400000.
void ApplyUserModeText(PRIVDEVMODE& record);
