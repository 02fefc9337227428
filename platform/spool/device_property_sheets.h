#pragma once
// The spooler's own property-sheet function for a printer's properties, which the printer
// folder hands to CommonPropertySheetUIW with a DEVICEPROPERTYHEADER. As the top-level caller
// it captions the sheet from the printer's name ("<printer> Properties"); the driver's pages
// come from its DrvDevicePropertySheets, which it adds with the same header.
#include "platform/spool/compstui.h"

extern "C" LONG DevicePropertySheets(PROPSHEETUI_INFO* pCPSUIInfo, LPARAM lParam);
