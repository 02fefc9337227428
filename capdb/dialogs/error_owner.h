#pragma once
// The owner window of an error box: it carries the message code and caption, so that the
// box's Help button opens the message's help topic.
#include "platform/win/types.h"

#include <string>

// The box's answer, or 1 when no owner window could be made (no box is shown then).
WORD ShowErrorBox(HWND owner, DWORD messageCode, const WCHAR* caption, const std::u16string& text, UINT style);
