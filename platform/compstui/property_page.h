#pragma once
// One page of a property sheet as the sheet keeps it: the sheet's copy of the caller's page
// record, with room after it for what the sheet hands the page there.
#include "platform/compstui/prsht.h"

#include <cstddef>
#include <memory>
#include <string>

namespace qx::compstui {

class PropertyPage {
public:
    // Null for a record shorter than PROPSHEETPAGEW or longer than 64 KiB.
    static std::unique_ptr<PropertyPage> Copy(const PROPSHEETPAGEW& record, size_t trailerBytes = 0);

    PROPSHEETPAGEW& Record() { return *reinterpret_cast<PROPSHEETPAGEW*>(bytes_); }
    // The bytes right after the record (its dwSize bytes).
    void* Trailer() { return bytes_ + Record().dwSize; }

    // The template's text, or null when the page has none.
    const void* Template();
    // The template's size in dialog units; {0, 0} without a template.
    SIZE TemplateUnits();
    // The tab's text.
    std::u16string Title();

    HWND Window() const { return window_; }
    // Creates the page window in the frame, at `area` (client pixels), hidden, next after
    // `after` in the frame's tab order.
    HWND Create(HWND frame, const RECT& area, HWND after);
    void Forget() { window_ = nullptr; }

    HPROPSHEETPAGE Handle() { return reinterpret_cast<HPROPSHEETPAGE>(this); }
    static PropertyPage* FromHandle(HPROPSHEETPAGE handle) { return reinterpret_cast<PropertyPage*>(handle); }

private:
    PropertyPage() = default;

    std::unique_ptr<std::max_align_t[]> storage_;
    std::byte* bytes_ = nullptr;
    HWND window_ = nullptr;
};

} // namespace qx::compstui
