#pragma once
// The monitor services of QELTAMON: its own module handle and the resource library QELTARES,
// numbered strings and templates, named monitor contexts, error boxes and event-log entries.
#include "platform/win/types.h"

class Monitor {
public:
    static HINSTANCE hInst;
    // The resource library; null when it could not be loaded.
    static HMODULE hRes;

    // Library start and end; a second MonInit does nothing.
    static void MonInit(HINSTANCE instance);
    static void MonDeInit();
    // Replaces the resource library by `file`, which becomes QELTARES in its own directory.
    static void MonSwapRES(const WCHAR* file);
    static HINSTANCE GetInstance();

    // Strings of the resource library; ids 464 to 478, which name a user's custom paper sizes of
    // one printer, give the generic custom paper name (463) here.
    static WORD MonLoadString(WORD id, WCHAR* buffer, SHORT length);
    // The same, but ids 464 to 478 give the name of the current user's custom paper of the
    // printer `printerName` whose code is id - 416 (463 when there is none).
    static WORD MonLoadPrinterString(const WCHAR* printerName, WORD id, WCHAR* buffer, SHORT length);
    // Strings of QELTAMON itself (the model names).
    static WORD MonResourceString(WORD id, WCHAR* buffer, SHORT length);
    static HGLOBAL MonResource(const WCHAR* name, const WCHAR* type, DWORD* size);
    // Found and loaded, not locked; the caller frees it.
    static HGLOBAL MonLoadTemplate(const WCHAR* name);
    static HMENU MonLoadMenu(const WCHAR* name);
    // A bitmap of QELTAMON itself; null for id 0.
    static HBITMAP MonLoadMonBitmap(WORD id);

    static WORD MonLoadErrorString(DWORD messageCode, WCHAR* buffer, SHORT length);
    static WORD MonLoadErrorCaption(DWORD messageCode, WCHAR* buffer, SHORT length);
    // The box's answer, or 1 when no box is shown.
    static WORD MonDoError(DWORD messageCode, const WCHAR* caption, const WCHAR* eventSource, HWND owner);
    // A caption or text below 0x10000 is a string id of the resource library.
    static WORD MonDoMessage(HWND owner, const WCHAR* caption, const WCHAR* text, WORD type);

    static void* MonUseMonitor(const WCHAR* name);

    // Help of the printer's help files by topic; 0, or -16 when the printer cannot be bound.
    static LONG MonDoLink(HWND owner, WORD topic, const WCHAR* printerName, const WCHAR* port);
    static LONG MonDoContextLink(HWND owner, WORD controlId, WORD topic, SHORT kind, const WCHAR* printerName,
                                 const WCHAR* port);
    static WORD MonFreeMonitor(void* context);
    static WORD MonGetPrinterIndexAndKVC(const WCHAR* printer, WCHAR* out, SHORT length);

private:
    static void LogTheError(const WCHAR* eventSource, DWORD messageCode);
    static int ErrorShouldBeLogged(const WCHAR* eventSource);
    static BOOL PlatformIsWinNT();
};

// The references a live context holds, 0 for a pointer that is no live context.
SHORT MonContextReferences(const void* context);
bool MonIsLiveContext(const void* context);

// The flat exports, bound by name or ordinal.
extern "C" {
WORD MonDoError(DWORD messageCode, const WCHAR* caption, const WCHAR* eventSource, HWND owner);
WORD MonDoMessage(void* context, const WCHAR* caption, const WCHAR* text, WORD type);
WORD MonFreeMonitor(void* context);
BOOL MonHelp95();
BOOL MonHelpNT();
BOOL MonHelpWin32();
WORD MonLoadErrorCaption(void* context, DWORD messageCode, WCHAR* buffer, SHORT length);
WORD MonLoadErrorString(void* context, DWORD messageCode, WCHAR* buffer, SHORT length);
WORD MonLoadString(void* context, WORD id, WCHAR* buffer, SHORT length);
HGLOBAL MonLoadTemplate(void* context, const WCHAR* name);
WORD MonResourceString(WORD id, WCHAR* buffer, SHORT length);
void* MonUseMonitor(const WCHAR* name);
LONG MonDoLink(HWND owner, WORD topic, const WCHAR* printerName, const WCHAR* port);
LONG MonDoContextLink(HWND owner, WORD controlId, WORD topic, SHORT kind, const WCHAR* printerName,
                      const WCHAR* port);
int MonDoHelpLink(WORD topic, const char* printerName);
HMENU MonLoadMenu(void* context, const WCHAR* name);
}
