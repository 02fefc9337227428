#pragma once
// The preview dialog's controls. The low six bits of an id are also its anchor flags, which
// move it when the dialog is resized.
#include "platform/win/types.h"

namespace qx::preview {

inline constexpr UINT kIdPrint = 314;
inline constexpr UINT kIdCancel = 570;
inline constexpr UINT kIdHelp = 826;
inline constexpr UINT kIdKeepPreview = 1323;
inline constexpr UINT kIdShowCopies = 1579;
inline constexpr UINT kIdBigView = 1166;
inline constexpr UINT kIdPrintSheet = 628;
inline constexpr UINT kIdSkipSheet = 884;
inline constexpr UINT kIdZoomIn = 692;
inline constexpr UINT kIdZoomOut = 948;
inline constexpr UINT kIdProgress = 2106;
inline constexpr UINT kIdStatus = 1850;
inline constexpr UINT kIdSheetNumber = 398;
inline constexpr UINT kIdDocumentName = 333;
inline constexpr UINT kIdTooltip = 1718;
inline constexpr UINT kIdBanner = 1081;
inline constexpr UINT kIdStrip = 1088;
inline constexpr UINT kIdScrollBar = 1360;
// The thumbnails of rows 0 to 4; a one-sided job shows only the right column.
inline constexpr UINT kLeftThumbIds[5] = {1600, 2112, 2624, 3136, 3648};
inline constexpr UINT kRightThumbIds[5] = {1856, 2368, 2880, 3392, 3904};

// The context-help topic of a control; 0 for none.
DWORD HelpIdOf(UINT control);

} // namespace qx::preview
