#pragma once
// Which user message an engine error code turns into, and what a message code asks for.
#include <optional>

#include "platform/win/types.h"

namespace qx::capdb {

// The message code of an engine code; nothing for the codes that show nothing (cancels).
std::optional<DWORD> MessageCodeOf(int32_t engineCode);

// String index n: the text is resource-library string 512 + n, the caption 656 + n.
WORD ErrorTextId(DWORD messageCode);
WORD ErrorCaptionId(DWORD messageCode);

bool AsksForBox(DWORD messageCode);
// Icon and buttons of the box kind (bits 24 to 27).
UINT BoxStyleOf(DWORD messageCode);

} // namespace qx::capdb
