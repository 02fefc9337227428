// The monitor client: resources, help and the hidden menu of the current printer.
#include "ui/kit/monitor_client.h"

#include "capdb/dialogs/hidden_menu.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"
#include "platform/win/wide_string.h"
#include "platform/window/winuser.h"

namespace {

// Passes requests for help, templates, texts and the hidden menu to the monitor services, adding
// the strings copied at construction. The window last used for help is remembered, so that
// CloseHelp and the destructor can close help for it.
constexpr int kSharedBufferSize = 512;

WCHAR* SharedBuffer()
{
    static WCHAR buffer[kSharedBufferSize];
    return buffer;
}

void CopyIdentity(WCHAR* target, const WCHAR* source)
{
    // 256 is the size of the three member arrays; a null source counts as an empty text.
    qx::CopyBounded(target, 256, source ? qx::View(source) : std::u16string_view());
}

} // namespace

CMonitorClient::CMonitorClient(const WCHAR* contextName, const WCHAR* printerName, const WCHAR* secondIdentity,
                               const WCHAR* thirdString)
    : monitor_(MonUseMonitor(contextName))
{
    CopyIdentity(printerName_, printerName);
    CopyIdentity(secondIdentity_, secondIdentity);
    CopyIdentity(thirdString_, thirdString);
}

CMonitorClient::~CMonitorClient()
{
    if (!monitor_)
        return;
    // Help is closed while the monitor is still held.
    CloseHelp();
    MonFreeMonitor(monitor_);
    monitor_ = nullptr;
}

void CMonitorClient::ShowHelp(HWND window, WORD topic)
{
    if (topic == 0)
        return;
    Monitor::MonDoLink(window, topic, printerName_, secondIdentity_);
    helpWindow_ = window;
}

LONG CMonitorClient::ShowContextHelp(HWND window, WORD itemId, WORD helpId, SHORT helpCommand)
{
    if (helpId == 0)
        return 0;
    const LONG result = Monitor::MonDoContextLink(window, itemId, helpId, helpCommand, printerName_, secondIdentity_);
    helpWindow_ = window;
    return result;
}

void CMonitorClient::CloseHelp()
{
    // The window may have been destroyed since help was shown. It is forgotten either way, so a
    // second call sends nothing.
    if (helpWindow_ && IsWindow(helpWindow_))
        Monitor::MonDoLink(helpWindow_, kCloseHelpTopic, printerName_, secondIdentity_);
    helpWindow_ = nullptr;
}

HGLOBAL CMonitorClient::LoadTemplate(WORD templateId)
{
    return Monitor::MonLoadTemplate(MAKEINTRESOURCEW(templateId));
}

WCHAR* CMonitorClient::LoadString(WORD stringId, WCHAR* buffer, int size)
{
    // With a null buffer the caller's size is ignored and the 512 characters of the shared buffer
    // apply.
    WCHAR* target = buffer ? buffer : SharedBuffer();
    const int length = buffer ? size : kSharedBufferSize;
    // Ended before loading, so the text is empty if there is no monitor.
    if (length > 0)
        target[0] = 0;
    if (monitor_ && length > 0)
        Monitor::MonLoadPrinterString(thirdString_, stringId, target, static_cast<SHORT>(std::min(length, 0x7FFF)));
    return target;
}

int CMonitorClient::ShowHiddenMenu(HWND window)
{
    const int result = HACKER_MENU(thirdString_, secondIdentity_, monitor_, window, nullptr);
    helpWindow_ = window;
    return result;
}
