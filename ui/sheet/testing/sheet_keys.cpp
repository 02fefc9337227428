/*
 * Sends keys to the window under test, runs the messages they make, and reads back the focus, the
 * items and the texts a user would then see.
 */
#include "ui/sheet/testing/sheet_keys.h"

#include "platform/win/wide_string.h"

namespace qx::driverui::test {

void Press(int key, bool shift)
{
    qx::window::PressKey(key, shift);
    qx::window::PumpMessages();
}

void PressWith(int modifier, int key)
{
    qx::window::PressKeyWith(modifier, key);
    qx::window::PumpMessages();
}

HWND FocusedControl()
{
    const HWND focus = GetFocus();
    const HWND parent = focus ? GetParent(focus) : nullptr;
    WCHAR name[16] = {};
    if (parent)
        GetClassNameW(parent, name, 16);
    // With no focus or no parent the name stays empty, so the focus itself is returned, which may
    // be null.
    return qx::EqualsNoCase(name, u"combobox") ? parent : focus;
}

HWND ShownItem(HWND frame, int item)
{
    // An item of the same id on a hidden page is passed over; the first visible page that has it
    // wins.
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page) && GetDlgItem(page, item))
            return GetDlgItem(page, item);
    return nullptr;
}

std::u16string TextOf(HWND window)
{
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

std::u16string EntryOf(HWND box, int index)
{
    WCHAR text[128] = {};
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

} // namespace qx::driverui::test
