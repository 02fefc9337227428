// The flat exports of the monitor services, for callers that bind by plain name or ordinal.
#include "common/csversion.h"
#include "inc/monitor.h"

extern "C" {

WORD MonDoError(DWORD messageCode, const WCHAR* caption, const WCHAR* eventSource, HWND owner)
{
    return Monitor::MonDoError(messageCode, caption, eventSource, owner);
}

// A context gets a window only from a dialog attached to it; until then the box has no owner.
WORD MonDoMessage(void* /*context*/, const WCHAR* caption, const WCHAR* text, WORD type)
{
    return Monitor::MonDoMessage(nullptr, caption, text, type);
}

WORD MonFreeMonitor(void* context)
{
    return Monitor::MonFreeMonitor(context);
}

BOOL MonHelp95()
{
    return CSGetOSVersion() == CSOSWin9x ? TRUE : FALSE;
}

BOOL MonHelpNT()
{
    return CSGetOSVersion() == CSOSWinNT ? TRUE : FALSE;
}

BOOL MonHelpWin32()
{
    return MonHelp95() || MonHelpNT() ? TRUE : FALSE;
}

WORD MonLoadErrorCaption(void* /*context*/, DWORD messageCode, WCHAR* buffer, SHORT length)
{
    return Monitor::MonLoadErrorCaption(messageCode, buffer, length);
}

WORD MonLoadErrorString(void* /*context*/, DWORD messageCode, WCHAR* buffer, SHORT length)
{
    return Monitor::MonLoadErrorString(messageCode, buffer, length);
}

WORD MonLoadString(void* /*context*/, WORD id, WCHAR* buffer, SHORT length)
{
    return Monitor::MonLoadString(id, buffer, length);
}

HGLOBAL MonLoadTemplate(void* /*context*/, const WCHAR* name)
{
    return Monitor::MonLoadTemplate(name);
}

WORD MonResourceString(WORD id, WCHAR* buffer, SHORT length)
{
    return Monitor::MonResourceString(id, buffer, length);
}

void* MonUseMonitor(const WCHAR* name)
{
    return Monitor::MonUseMonitor(name);
}

} // extern "C"
