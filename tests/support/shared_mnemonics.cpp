/*
 * Makes a dialog from its template, walks its child windows in sibling order and remembers the
 * first visible control with each mnemonic. A later control with the same letter is reported
 * against that first one, so three sharing a letter give two lines. The dialog is destroyed before
 * the list is returned.
 */
#include "tests/support/shared_mnemonics.h"

#include "platform/window/dialog_keys.h"

#include <map>

namespace qx::test {
namespace {

INT_PTR NoDialogProcedure(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

} // namespace

std::vector<std::string> SharedMnemonics(HMODULE resources, WORD templateId, HWND parent)
{
    const HWND dialog = CreateDialogParamW(resources, MAKEINTRESOURCEW(templateId), parent, NoDialogProcedure, 0);
    if (dialog == nullptr)
        return {"dialog " + std::to_string(templateId) + " cannot be made of its template"};
    std::vector<std::string> shared;
    std::map<char16_t, int> holder;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const char16_t letter = qx::window::MnemonicOf(control);
        // Reads the control's own style bit; IsWindowVisible would also depend on the dialog being
        // shown.
        if (!letter || !(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE))
            continue;
        // emplace leaves an existing entry alone, so held is the first holder.
        const auto [held, fresh] = holder.emplace(letter, GetDlgCtrlID(control));
        if (!fresh)
            shared.push_back("controls " + std::to_string(held->second) + " and " +
                             std::to_string(GetDlgCtrlID(control)) + " of dialog " + std::to_string(templateId) +
                             " share '" + static_cast<char>(letter) + "'");
    }
    DestroyWindow(dialog);
    return shared;
}

} // namespace qx::test
