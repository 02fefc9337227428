#pragma once
// The process-wide dialog objects, one per kind of dialog, each made on first use and kept
// until the process ends, and the background brush they share.
#include <memory>

#include "services/dialogs/toolbox_dlg.h"

namespace qx::services {

enum class DialogSlot {
    AlignIntro,
    AlignSets,
    AlignResult,
    CleanFirst,
    CleanSecond,
    CleanThird,
    CleanLast,
    InfoCallerText,
    InfoHardwareText,
    TestPage,
    CalibrateIntro,
    ColorPair,
    PrinterServices,
    Count
};

// Clears the slots and makes the brush (at load); DestroyDialogRegistry, when the module
// leaves the process, deletes the objects.
void InitDialogRegistry();
void DestroyDialogRegistry();
HBRUSH DialogBackgroundBrush();

// The slot's object, made by its kind's default look when empty; null when it cannot be made.
CToolboxDlg* DialogObject(DialogSlot slot);
// Puts a new object in the slot in place of the one there (the test-page object per kind,
// the information objects per call).
void ReplaceDialogObject(DialogSlot slot, std::unique_ptr<CToolboxDlg> object);

// The dialog procedure of a slot: makes the object on first use and hands it every
// message; answers 0 when the object cannot be made.
DLGPROC DialogProcedure(DialogSlot slot);

// Runs the module's dialog template `dialogId` modally; its result, or 0xFFFF when the
// template is missing or no procedure is given.
INT_PTR RunToolboxDialog(HMODULE module, HWND owner, WORD dialogId, DLGPROC procedure, LPARAM param);

// Runs dialog `dialogId` of the services' resources with the slot's procedure and a
// ToolboxParam holding `data`.
INT_PTR RunServiceDialog(HWND owner, WORD dialogId, DialogSlot slot, const void* data = nullptr);

// Low 16 bits of a dialog result, as the sequences compare them.
inline int Answer(INT_PTR result) { return static_cast<int>(result & 0xFFFF); }

} // namespace qx::services
