#pragma once
// The black-pen warning: before a job prints, tells the user which pen the printer is set to
// use and lets them confirm it, switch the black pen off, stop the warning or cancel the job.
#include "inc/device_context.h"
#include "platform/window/winuser.h"

inline constexpr WORD kPenWarningTemplate = 4103;

// 1 to go on printing (also when the dialog cannot be shown), 0 when the user cancelled.
extern "C" int ShowPenWarningDialog(DeviceContext* dc);
extern "C" INT_PTR PenWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
