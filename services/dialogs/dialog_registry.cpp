#include "services/dialogs/dialog_registry.h"

#include <array>

#include "platform/module/resource.h"
#include "services/dialogs/service_dialogs.h"
#include "services/module/svb_module.h"

namespace qx::services {
namespace {

constexpr INT_PTR kNoDialog = 0xFFFF;

struct ToolboxDialogRegistry {
    std::array<std::unique_ptr<CToolboxDlg>, static_cast<size_t>(DialogSlot::Count)> objects;
    HBRUSH background = nullptr;
};

// Made at load and deleted when the module leaves the process, never as a global whose
// destructor could run while the window system still routes messages to its objects.
ToolboxDialogRegistry* g_registry = nullptr;

ToolboxDialogRegistry& Registry()
{
    if (!g_registry)
        g_registry = new ToolboxDialogRegistry;
    return *g_registry;
}

std::unique_ptr<CToolboxDlg>& Slot(DialogSlot slot) { return Registry().objects[static_cast<size_t>(slot)]; }

template <DialogSlot S>
INT_PTR Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CToolboxDlg* object = DialogObject(S);
    return object ? object->DialogProc(window, message, wParam, lParam) : 0;
}

template <size_t... I>
constexpr std::array<DLGPROC, sizeof...(I)> Procedures(std::index_sequence<I...>)
{
    return {&Procedure<static_cast<DialogSlot>(I)>...};
}

constexpr auto kProcedures = Procedures(std::make_index_sequence<static_cast<size_t>(DialogSlot::Count)>());

} // namespace

void InitDialogRegistry()
{
    for (auto& object : Registry().objects)
        object.reset();
    Registry().background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

void DestroyDialogRegistry()
{
    if (!g_registry)
        return;
    // The module is leaving the process: the window system reclaims the fonts, bitmaps and
    // brush itself, and at process end its font engine may already be shut down, so they
    // are let go, not deleted.
    for (auto& object : g_registry->objects)
        if (object)
            object->ReleaseGdiObjects();
    delete g_registry;
    g_registry = nullptr;
}

HBRUSH DialogBackgroundBrush() { return Registry().background; }

CToolboxDlg* DialogObject(DialogSlot slot)
{
    if (!Slot(slot))
        Slot(slot) = MakeDialogObject(slot);
    return Slot(slot).get();
}

void ReplaceDialogObject(DialogSlot slot, std::unique_ptr<CToolboxDlg> object) { Slot(slot) = std::move(object); }

DLGPROC DialogProcedure(DialogSlot slot) { return kProcedures[static_cast<size_t>(slot)]; }

INT_PTR RunToolboxDialog(HMODULE module, HWND owner, WORD dialogId, DLGPROC procedure, LPARAM param)
{
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(dialogId), RT_DIALOG);
    const void* dialogTemplate = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (!dialogTemplate || !procedure)
        return kNoDialog;
    const INT_PTR result = DialogBoxIndirectParamW(module, dialogTemplate, owner, procedure, param);
    if (owner && IsWindow(owner)) {
        InvalidateRect(owner, nullptr, TRUE);
        UpdateWindow(owner);
    }
    FreeResource(LoadResource(module, found));
    return result;
}

INT_PTR RunServiceDialog(HWND owner, WORD dialogId, DialogSlot slot, const void* data)
{
    ToolboxParam param{nullptr, data};
    return RunToolboxDialog(ResourceModule(), owner, dialogId, DialogProcedure(slot), reinterpret_cast<LPARAM>(&param));
}

} // namespace qx::services
