#pragma once
// Dialog templates in the resource format of this system: NUL-terminated UTF-8 text, one
// statement a line, read by the window system when it creates a dialog.
//
//   DIALOG <x> <y> <width> <height>          position and size in dialog units
//   STYLE <styles>                           optional; styles are names or numbers joined by |
//   EXSTYLE <styles>
//   CAPTION "<text>"
//   FONT <points> "<face>"
//   CONTROL "<text>" <id> <class> <styles> <x> <y> <width> <height>
//
// Controls are children, visible unless their styles name HIDDEN. In quoted text, \" is a
// quote, \\ a backslash and \n a line break. Lines starting with # are comments.
#include "platform/win/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::window {

struct TemplateItem {
    std::u16string text;
    int id = 0;
    std::u16string className;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT units{};
};

struct DialogTemplate {
    RECT units{};
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string caption;
    int pointSize = 8;
    std::u16string face = u"MS Shell Dlg";
    std::vector<TemplateItem> items;
};

// Null for text that is not a whole template.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text);

// The text of a template that starts at `bytes`, up to its terminating NUL (at most 64 KiB).
std::string_view TemplateText(const void* bytes);

} // namespace qx::window
