// Error boxes and event-log entries of message codes, and plain message boxes.
#include <string>

#include "capdb/error_messages.h"
#include "common/c32/percis.h"
#include "common/csversion.h"
#include "capdb/dialogs/error_owner.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"
#include "platform/store/eventlog.h"
#include "platform/win/last_error.h"
#include "platform/win/message_box.h"
#include "platform/win/wide_string.h"

using namespace qx::capdb;

namespace {

// Turns message codes into text, an event-log entry and an error box, and shows plain message
// boxes. MonDoError is the main path: it consults two per-machine switches, logs if allowed, then
// builds the box text from the code's caption and text strings. The log step comes before the box
// decision, so an entry can be written even when the box is switched off. Strings come through
// MonLoadString, hence they are empty while the resource library is not loaded.
constexpr WCHAR kErrorLogSwitch[] = u"DriverErrorLog";
constexpr WCHAR kErrorBoxSwitch[] = u"DriverErrorMessageBox";
constexpr SHORT kBoxCaptionTextLength = 250;
constexpr SHORT kErrorTextLength = 256;
constexpr SHORT kMessageTextLength = 256;

// A per-machine switch; on when the store cannot be opened.
WORD SwitchValue(const WCHAR* name)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    return error == PerPrinterOK ? store.RetrieveOrStoreWord(name, 1) : WORD{1};
}

std::u16string LoadedString(WORD id, SHORT length)
{
    // One extra unit leaves room for the terminator, so up to length characters survive. Resizing
    // to the returned count drops the unused rest, and a failed load gives an empty string.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(Monitor::MonLoadString(id, text.data(), static_cast<SHORT>(length + 1)));
    return text;
}

// A text argument below 0x10000 is a string id of the resource library (null is id 0: empty).
std::u16string MessageText(const WCHAR* textOrId)
{
    // The test must come before the copy, since a string id carried in a pointer must not be
    // dereferenced.
    if (IS_INTRESOURCE(textOrId))
        return LoadedString(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(textOrId)), kMessageTextLength);
    return std::u16string(textOrId);
}

} // namespace

WORD Monitor::MonLoadErrorString(DWORD messageCode, WCHAR* buffer, SHORT length)
{
    return MonLoadString(ErrorTextId(messageCode), buffer, length);
}

WORD Monitor::MonLoadErrorCaption(DWORD messageCode, WCHAR* buffer, SHORT length)
{
    return MonLoadString(ErrorCaptionId(messageCode), buffer, length);
}

WORD Monitor::MonDoError(DWORD messageCode, const WCHAR* caption, const WCHAR* eventSource, HWND owner)
{
    // 1 is the result both when no box is wanted and when an exception is caught.
    return qx::CatchToLastError<WORD>(1, [&]() -> WORD {
        if (PlatformIsWinNT() && SwitchValue(kErrorLogSwitch) != 0 && eventSource != nullptr &&
            *eventSource != u'\0')
            LogTheError(eventSource, messageCode);
        if (SwitchValue(kErrorBoxSwitch) == 0 || !AsksForBox(messageCode))
            return 1;
        // The text is at most 250 + 2 + 256 = 508 characters long.
        const std::u16string text = LoadedString(ErrorCaptionId(messageCode), kBoxCaptionTextLength) + u"\n\n" +
                                    LoadedString(ErrorTextId(messageCode), kErrorTextLength);
        return ShowErrorBox(owner, messageCode, caption, text, BoxStyleOf(messageCode) | MB_SYSTEMMODAL);
    });
}

WORD Monitor::MonDoMessage(HWND owner, const WCHAR* caption, const WCHAR* text, WORD type)
{
    return qx::CatchToLastError<WORD>(0, [&]() -> WORD {
        const std::u16string captionText = MessageText(caption);
        const std::u16string messageText = MessageText(text);
        return static_cast<WORD>(MessageBoxW(owner, messageText.c_str(), captionText.c_str(), type));
    });
}

void Monitor::LogTheError(const WCHAR* eventSource, DWORD messageCode)
{
    const HANDLE source = RegisterEventSourceW(nullptr, eventSource);
    if (source == nullptr)
        return;
    const std::u16string caption = LoadedString(ErrorCaptionId(messageCode), kErrorTextLength);
    // The array points into caption, which must live until ReportEventW returns.
    LPCWSTR strings[] = {caption.c_str()};
    ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, messageCode, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

BOOL Monitor::PlatformIsWinNT()
{
    return CSGetOSVersion() == CSOSWinNT ? TRUE : FALSE;
}
