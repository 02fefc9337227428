#pragma once
// The property sheet's frame: a modal dialog with a tab button per page, the page area and
// the OK, Cancel, Apply and Help buttons, sized to the largest page.
#include "platform/compstui/property_page.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::compstui {

struct SheetLayout {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    std::u16string caption;
    bool applyNow = true;
    bool help = false;
    UINT startPage = 0;
    std::vector<PropertyPage*> pages;
};

// 1 when changes were applied (OK, or Apply before the sheet closed), 0 when none were, -1
// when the sheet cannot be shown (no pages, or a page without its template).
INT_PTR RunSheet(const SheetLayout& sheet);

// The id of page `index`'s tab button.
constexpr int TabControlId(size_t index) { return 0x3100 + static_cast<int>(index); }

// Text quoted for a dialog template line.
std::string QuotedTemplateText(std::u16string_view text);

} // namespace qx::compstui
