#include "tests/support/shared_mnemonics.h"

#include <cwctype>
#include <map>

namespace qx::test {
namespace {

// The letter after a single '&' in a control's text, lower-cased; 0 when there is none.
char16_t MnemonicOf(HWND control)
{
    WCHAR buffer[256] = {};
    GetWindowTextW(control, buffer, static_cast<int>(std::size(buffer)));
    const std::u16string text = buffer;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return static_cast<char16_t>(std::towlower(text[i + 1]));
        ++i;
    }
    return 0;
}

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
        const bool labelOrButton = SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_STATIC);
        const char16_t letter = MnemonicOf(control);
        if (!labelOrButton || !letter || !(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE))
            continue;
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
