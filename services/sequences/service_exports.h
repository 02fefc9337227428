#pragma once
// The services QELTASVB exports by name. Texts are 8-bit; printer and port names are
// zero-terminated. The four-argument form (owner, instance, command line, show mode) is the
// one the rundll32 host calls.
#include "platform/win/types.h"

extern "C" {
// The command line is the printer name (at most 255 characters; a longer one is refused,
// as a cut name could name another printer): runs the Printer Services dialog.
void PrinterService(HWND owner, HINSTANCE instance, LPSTR commandLine, int show);
// 1 when the printer's record was read and its alignment kind is known; 0 when busy, when
// the printer cannot be read (the sequence still runs) or for another kind.
int AlignPenService(LPCSTR printer, LPCSTR port, int reserved, HWND owner);
int CleanPenService(LPCSTR printer, LPCSTR port, int reserved, HWND owner);
int CalibrateColor(LPCSTR printer, LPCSTR port, int reserved, HWND owner);
int PrintSelfTest(LPCSTR printer, LPCSTR port, int reserved, HWND owner);
// 1 when the job was sent; 0 when busy or not sent.
int PrintInkGauge(LPCSTR printer, LPCSTR port, int reserved, HWND owner);
// With a length above 0, the first `length` bytes of the text; otherwise the hardware text.
int DisplayHardwareInfo(LPCSTR printer, LPCSTR text, int length, HWND owner);
int DisplayCommTestResult(LPCSTR printer, LPCSTR text, int flag, HWND owner);
void ShowDriverInfo(HWND owner, HINSTANCE instance, LPSTR commandLine, int show);
// 1 when the shell's URL opener took the address (http and https only).
int LaunchUrlBrowser(LPCSTR address);
int DoCableTest(LPCSTR printer, LPCSTR port, int first, int second, HWND owner);
void LaunchToolbox(HWND owner, HINSTANCE instance, LPSTR commandLine, int show);
}
