#pragma once
// What the print-time dialogs share: texts of the resource library, the machine's stored switches,
// the job's private option flags, the dialog font, help and the objects they free.
#include <initializer_list>
#include <span>
#include <string>

#include "common/c32/percis.h"
#include "inc/device_context.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

inline constexpr INT_PTR kDialogPrint = 10;
inline constexpr INT_PTR kDialogCancel = 20;
inline constexpr WORD kGreyColourFlags = 2;
inline constexpr DWORD kPrinterNameChars = 257;
inline constexpr DWORD kPortChars = 256;

// Controls both dialogs have: the printer's help button, the pen picture and the black pen's
// two choices.
inline constexpr int kPrinterHelp = 3130;
inline constexpr int kPenPicture = 3338;
inline constexpr int kBlackPenOn = 4142;
inline constexpr int kBlackPenOff = 4143;

// The caption of the dialogs' notices.
inline constexpr WORD kNoticeCaption = 2085;

struct HelpTopic {
    int control;
    WORD topic;
};

std::u16string LoadText(WORD id);
// Text `id` with its first %s replaced by each argument in turn.
std::u16string FormatText(WORD id, std::initializer_list<std::u16string_view> arguments);
// The stored word, or the default when the store has none; nothing is stored.
WORD ReadStoredWord(const PerMachine& store, LPCWSTR name, WORD defaultValue);
void SetOptionFlag(DeviceContext& dc, WORD flag, bool on);
// A normal-weight copy of the dialog's font, set on every control; null when none was made.
HFONT SetNormalWeightFont(HWND dialog);
// The printer's help at the dialogs' link, for its model and port.
void OpenPrinterHelp(HWND dialog, const DeviceContext& dc);
// Hangs `state` on the dialog for its procedure, reads the printer's name that help is shown
// under into `printerName` and gives the dialog its help button.
void AttachDialogState(HWND dialog, void* state, const DeviceContext& dc, WCHAR* printerName);
// The state AttachDialogState hung on the dialog; null before WM_INITDIALOG.
template <class State>
State* DialogState(HWND dialog)
{
    return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
// Centred on the desktop, in front, with the focus on the button that prints.
void PresentDialog(HWND dialog);
// WM_HELP or WM_CONTEXTMENU: context help of the control the message names, when the table has
// a topic for it (command 12 help key, 10 menu).
void AnswerHelpMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, std::span<const HelpTopic> topics,
                       LPCWSTR printerName);
// An information box: text `textId` formatted with text `argumentId`, caption `captionId`.
void ShowNotice(HWND owner, WORD textId, WORD argumentId, WORD captionId);

template <class Handle>
void DeleteGdiObject(Handle& object)
{
    if (object)
        DeleteObject(object);
    object = nullptr;
}
