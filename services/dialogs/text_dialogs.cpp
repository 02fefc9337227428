// The information dialog and the test-page dialog, and the string module QELTATRE whose
// texts they show.
#include "services/dialogs/service_dialogs.h"

#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/win/code_page.h"

namespace qx::services {
namespace {

// Expects UTF-8 and converts it, because the wide window call takes UTF-16.
void SetText(HWND window, const std::string& text)
{
    SetWindowTextW(window, qx::Utf8ToUtf16(text).c_str());
}

} // namespace

// The caller must release a non-null result with FreeLibrary.
HMODULE LoadTreModule()
{
    // A bare name resolves in this module's own directory, never on a search path.
    return LoadLibraryW(u"QELTATRE");
}

// `bytes` counts the terminator, so 256 leaves room for 255 bytes of text and a longer string is
// cut. A null module or an unknown id gives an empty string.
std::string TreString(HMODULE tre, UINT id, int bytes)
{
    std::string text(static_cast<size_t>(bytes), '\0');
    const int length = tre ? LoadStringA(tre, id, text.data(), bytes) : 0;
    // Cuts the buffer to the length copied; otherwise the result would carry the unused zero bytes
    // along.
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

CToolboxInfoDlg::CToolboxInfoDlg(WORD picture) : CToolboxDlg({picture, {841}, {kOkCommand}, true}) {}

INT_PTR CToolboxInfoDlg::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    const auto* given = reinterpret_cast<const ToolboxParam*>(param);
    const auto* info = given ? static_cast<const InfoText*>(given->data) : nullptr;
    // A null text or caption leaves the template's own wording in place.
    if (info && info->text)
        SetText(GetDlgItem(window, kInfoTextItem), info->text);
    if (info && info->caption)
        SetText(window, info->caption);
    return CToolboxDlg::OnInitDialog(window, focus, param);
}

CTestPageDlg::CTestPageDlg(UINT caption, UINT text, UINT button)
    : CToolboxDlg({71, {841}, {kOkCommand, kCancelCommand}, true}), caption_(caption), text_(text), button_(button)
{
}

INT_PTR CTestPageDlg::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    // Without the string module the dialog still opens, with the wording of its template.
    if (const HMODULE tre = LoadTreModule()) {
        const std::pair<UINT, HWND> texts[] = {
            {caption_, window}, {text_, GetDlgItem(window, kTestPageTextItem)}, {button_, GetDlgItem(window, kOkCommand)}};
        // Id 0 leaves its target unchanged, while an id that the module lacks blanks it, since
        // TreString then returns an empty string.
        for (const auto& [id, target] : texts)
            if (id != 0 && target)
                SetText(target, TreString(tre, id, kTreStringBytes));
        // The texts were copied out of the module, so it is no longer needed.
        FreeLibrary(tre);
    }
    return CToolboxDlg::OnInitDialog(window, focus, param);
}

} // namespace qx::services
