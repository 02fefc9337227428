#pragma once
// Window helpers of the common library: centring, bringing to the front, the screen's colours.
#include "platform/win/types.h"

extern "C" {
// Centres the window over `over`, or over the screen when `over` is null or no window;
// the window is kept on the screen. FALSE when `window` is no window.
BOOL CSCenterWindow(HWND window, HWND over);
// Makes the window the foreground window of its thread.
BOOL CSBringToForeground(HWND window);
// TRUE when the display shows two colours only.
BOOL CSIsMonochromeScreen();
}
