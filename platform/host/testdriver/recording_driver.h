#pragma once
// A tiny printer driver for the host tests: it records every hook it receives as a line
// of text and uses the engine's services the way a real driver does.
#include "platform/win/types.h"

struct RecordingDriverConfig {
    // The path hooks answer FALSE for paths with curves.
    BOOL refuseBeziers;
    // DrvFillPath answers FALSE for every path.
    BOOL refuseFills;
    LONG pageWidth;
    LONG pageHeight;
    // Bands per page; the surface is the page's width and pageHeight / bands high.
    ULONG bands;
    // Without banding the surface is the whole page and the engine sends the page.
    BOOL banding;
};

// Exported by the module, bound by name.
using PFN_QxhConfigure = void (*)(const RecordingDriverConfig* config);
using PFN_QxhLogCount = ULONG (*)();
using PFN_QxhLogLine = const char* (*)(ULONG index);
using PFN_QxhClearLog = void (*)();
