/*
 * Maps a preview control to its context-help topic by a linear search of a fixed table; a control
 * missing from the table, such as kIdBigView, gets 0.
 */
#include "ddi/preview/preview_controls.h"

namespace qx::preview {

namespace {

struct HelpEntry {
    UINT control;
    DWORD topic;
};

constexpr HelpEntry kHelpIds[] = {
    {kIdPrintSheet, 1401}, {kIdSkipSheet, 1402}, {kIdZoomIn, 1403},      {kIdZoomOut, 1404}, {kIdPrint, 1405},
    {kIdCancel, 1406},     {kIdKeepPreview, 1407}, {kIdShowCopies, 1408}, {kIdHelp, 672},
};

} // namespace

DWORD HelpIdOf(UINT control)
{
    for (const HelpEntry& entry : kHelpIds)
        if (entry.control == control)
            return entry.topic;
    return 0;
}

} // namespace qx::preview
