#pragma once
// The graphics engine's driver interface: everything a printer graphics driver sees of
// the engine, in one include.
#include "platform/gdi/brush_obj.h"
#include "platform/gdi/clip_obj.h"
#include "platform/gdi/ddi_types.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/driver_interface.h"
#include "platform/gdi/font_obj.h"
#include "platform/gdi/logfont.h"
#include "platform/gdi/path_obj.h"
#include "platform/gdi/str_obj.h"
#include "platform/gdi/surface_obj.h"
#include "platform/gdi/xlate_obj.h"
