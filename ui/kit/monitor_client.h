#pragma once
// How every dialog and control reaches the monitor services: numbered texts and dialog
// templates of the resource library, help for the current printer, the hidden menu.
#include "platform/win/types.h"

// The help topic that closes the help window.
inline constexpr WORD kCloseHelpTopic = 37;

class CMonitorClient {
public:
    CMonitorClient(const WCHAR* contextName, const WCHAR* printerName, const WCHAR* secondIdentity,
                   const WCHAR* thirdString);
    ~CMonitorClient();
    CMonitorClient(const CMonitorClient&) = delete;
    CMonitorClient& operator=(const CMonitorClient&) = delete;

    void* GetMonitor() const { return monitor_; }
    void ShowHelp(HWND window, WORD topic);
    LONG ShowContextHelp(HWND window, WORD itemId, WORD helpId, SHORT helpCommand);
    void CloseHelp();
    HGLOBAL LoadTemplate(WORD templateId);
    // Into the caller's buffer, or the shared buffer (valid until the next such call).
    WCHAR* LoadString(WORD stringId, WCHAR* buffer, int size);
    int ShowHiddenMenu(HWND window);
    HWND GetHelpWindow() const { return helpWindow_; }

private:
    void* monitor_ = nullptr;
    WCHAR printerName_[256] = {};
    WCHAR secondIdentity_[256] = {};
    WCHAR thirdString_[256] = {};
    HWND helpWindow_ = nullptr;
};
