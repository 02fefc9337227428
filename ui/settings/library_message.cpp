/*
 * Loads two strings by id, shows them in a message box and returns the button pressed.
 */
#include "ui/settings/library_message.h"

#include "platform/win/message_box.h"
#include "ui/kit/monitor_client.h"

namespace qx::settings {

int ShowLibraryMessage(CMonitorClient* monitor, HWND owner, WORD textId, WORD captionId, UINT type)
{
    constexpr int kChars = 256;
    WCHAR text[kChars] = {};
    WCHAR caption[kChars] = {};
    if (monitor) {
        monitor->LoadString(textId, text, kChars);
        monitor->LoadString(captionId, caption, kChars);
    }
    // The modality flag is added here, so callers pass just the buttons and icon.
    return MessageBoxW(owner, text, caption, MB_TASKMODAL | type);
}

} // namespace qx::settings
