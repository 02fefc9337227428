#pragma once
// A page of option items: a label per item, indented by its level, and beside each item with
// a type its choice (a combo box, or two buttons for a two-state item). A new choice is
// stored in the item and reported to the caller's callback; at apply the callback is asked,
// and an answer of no further action reports the page applied.
#include "platform/compstui/common_property_sheet.h"
#include "platform/compstui/property_page.h"

#include <functional>
#include <memory>
#include <string>

namespace qx::compstui {

class OptionPage {
public:
    // Null when the record is not a usable set of option items.
    static std::unique_ptr<OptionPage> Make(COMPROPSHEETUI& sheet, std::function<void(OptionPage&)> applied);

    PropertyPage& Page() { return *page_; }

private:
    OptionPage(COMPROPSHEETUI& sheet, std::function<void(OptionPage&)> applied);

    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::string BuildTemplate() const;
    void Init(HWND window);
    void Refresh();
    void Choose(int itemIndex, LONG selection);
    BOOL Notify(const NMHDR& header);
    BOOL Help(const HELPINFO& info);
    LONG Call(WORD reason, OPTITEM* current, LONG oldSelection);
    std::u16string Text(LPCWSTR text) const;

    COMPROPSHEETUI& sheet_;
    std::function<void(OptionPage&)> applied_;
    std::u16string title_;
    std::string template_;
    std::unique_ptr<PropertyPage> page_;
    HWND window_ = nullptr;
};

} // namespace qx::compstui
