/*
 * Shows the uninstaller's questions and notices as ANSI message boxes owned by the given window.
 * The questions reduce the answer to a bool, while the notices put a list of names or a system
 * message into the text. Ask supplies the common title; ShowSystemError bypasses it because its
 * title differs.
 */
#include "uninstall/uninstall_messages.h"

#include "platform/win/error_text.h"
#include "platform/win/local_memory.h"
#include "platform/win/message_box.h"
#include "uninstall/list_text.h"

namespace vaskorin {
namespace {

int Ask(HWND owner, const LanguageBlock& language, const std::string& text, UINT type)
{
    return MessageBoxA(owner, text.c_str(), language.text(Text::Title), type);
}

std::string SystemText(DWORD error)
{
    LPSTR text = nullptr;
    // With ALLOCATE_BUFFER the system fills in a pointer, hence the cast and the LocalFree below.
    // IGNORE_INSERTS keeps a %1 in the text from being looked up in the null arguments.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0)
        return "The operation failed with error " + std::to_string(error) + ".";
    std::string result(text, length);
    LocalFree(text);
    return result;
}

} // namespace

bool ConfirmDelete(HWND owner, const LanguageBlock& language)
{
    // Anything but IDYES, including the 0 of a box that failed, counts as No.
    return Ask(owner, language, language.text(Text::ConfirmDelete), MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

bool ConfirmDeleteFiles(HWND owner, const LanguageBlock& language)
{
    return Ask(owner, language, language.text(Text::AskDeleteFiles), MB_YESNO) == IDYES;
}

void ShowSharedFiles(HWND owner, const LanguageBlock& language, const std::vector<std::string>& drivers)
{
    Ask(owner, language, WithList(language.text(Text::SharedFiles), drivers), MB_OK);
}

void ShowLoadedFiles(HWND owner, const LanguageBlock& language, const std::vector<std::string>& files)
{
    Ask(owner, language, WithList(language.text(Text::LoadedFiles), files), MB_OK);
}

void ShowSystemError(HWND owner, const LanguageBlock& language, DWORD error)
{
    MessageBoxA(owner, SystemText(error).c_str(), language.text(Text::ErrorTitle), MB_OK | MB_ICONINFORMATION);
}

} // namespace vaskorin
