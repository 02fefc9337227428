#pragma once
// The print-time options dialog: before a job prints, lets the user change its copies, media,
// quality, grayscale or black pen and two-sided printing for this job alone, then print, print with
// preview or cancel.
#include "inc/device_context.h"
#include "platform/window/winuser.h"

// 1 to go on printing (also when the dialog cannot be shown), 0 when the user cancelled. The job's
// copies, two-sided choice, options word and option flags take the dialog's, whatever the answer.
extern "C" int ShowPrintTimeDialog(DeviceContext* dc);
extern "C" INT_PTR PrintTimeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
