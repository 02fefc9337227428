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

// Resources of the resource library: the template, texts, icons and cursors.
inline constexpr WORD kPreviewTemplate = 4900;
inline constexpr WORD kStringBuilding = 2050;     // (sheet being built + 1, sheets)
inline constexpr WORD kStringAllBuilt = 2051;     // (sheets, 0)
inline constexpr WORD kStringTitle = 2056;        // (printer, port)
inline constexpr WORD kStringSheetNumber = 2057;  // (sheet + 1, 0)
inline constexpr WORD kStringNotBuilt = 2058;     // (sheet + 1, 0)
inline constexpr WORD kStringNoticeCaption = 2085;
inline constexpr WORD kStringNoticeText = 2086;   // formatted with kStringNoticeArgument
inline constexpr WORD kStringNoticeArgument = 2088;
inline constexpr WORD kIconZoomIn = 2661;
inline constexpr WORD kIconZoomOut = 2662;
inline constexpr WORD kIconSkipSheet = 2663;
inline constexpr WORD kIconPrintSheet = 2664;
inline constexpr WORD kIconExcluded = 2665;
inline constexpr WORD kIconNotReady = 2666;
inline constexpr WORD kCursorZoomIn = 2500;
inline constexpr WORD kCursorZoomOut = 2501;

// The context-help topic of a control; 0 for none.
DWORD HelpIdOf(UINT control);

} // namespace qx::preview
