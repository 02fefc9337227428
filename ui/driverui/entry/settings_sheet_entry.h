#pragma once
// The document settings sheet as the document-property entry point makes it; the sheet
// lives in ui/sheet and is driven through its dialog base.
#include "platform/spool/compstui.h"
#include "ui/driverui/devmode/settings_image.h"

class CDialogBase;
struct PROPSHEETPAGEW;

// Hands one page to the common property sheet; true when it took it.
using AddPageFunction = BOOL (*)(PROPSHEETUI_INFO* info, const PROPSHEETPAGEW* page);

// A sheet on a copy of `image`; its pages go to the common property sheet when `addPage` is
// given. Null when it cannot be made ready (no capabilities, no pages).
CDialogBase* CreateSettingsSheet(AddPageFunction addPage, PROPSHEETUI_INFO* info, HINSTANCE instance, HANDLE printer,
                                 const SHEETSETTINGS& image);
