#pragma once
// The settings image the document settings sheet opens on, built from the caller's or the
// printer's DEVMODE.
#include "platform/spool/winddiui.h"
#include "ui/driverui/devmode/settings_image.h"

// False when the printer's identity cannot be had (the image is then cleared).
bool BuildSheetImage(const DOCUMENTPROPERTYHEADER& header, SHEETSETTINGS& image);
