#pragma once
// What the sheet tests worked by keys share: a key pressed and taken, the control with the
// focus, the item of the page in view and the texts of windows and of a combo box's entries.
#include <string>

#include "platform/window/headless.h"

namespace qx::driverui::test {

// Presses the key (with Shift when asked) and runs the messages it makes.
void Press(int key, bool shift = false);
// The same with a modifier held (VK_CONTROL, VK_MENU).
void PressWith(int modifier, int key);
// The control with the focus: the combo box, when the focus is in its edit field.
HWND FocusedControl();
// The item of the page in view, or none.
HWND ShownItem(HWND frame, int item);
std::u16string TextOf(HWND window);
// The text of a combo box's entry.
std::u16string EntryOf(HWND box, int index);

} // namespace qx::driverui::test
