#pragma once
// The lines of the sheet's Quick Set combo (item 3311): each name after the mark of its kind,
// a printer's for a public set (bitmap 2672) and a person's for a private one (2671).
#include "platform/window/winuser.h"

class CQuickSetStore;

inline constexpr UINT kQuickSetComboItem = 3311;

void DrawQuickSetItem(const DRAWITEMSTRUCT& item, HINSTANCE instance, CQuickSetStore* store);
