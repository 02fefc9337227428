/*
 * Keeps a private copy of a caller's page record and turns its dialog template into a window when
 * asked. Copy allocates the storage; Template finds the template text through the record, and the
 * size, title and window are all worked out from that text on each call. The record's pointers are
 * copied as they are, so the strings and templates they lead to must outlive the page.
 */
#include "platform/compstui/property_page.h"

#include "platform/module/resource.h"
#include "platform/window/dialog_template.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qx::compstui {
namespace {

constexpr DWORD kLongestRecord = 64 * 1024;

bool IsStringId(LPCWSTR text) { return reinterpret_cast<ULONG_PTR>(text) < 0x10000; }

} // namespace

std::unique_ptr<PropertyPage> PropertyPage::Copy(const PROPSHEETPAGEW& record, size_t trailerBytes)
{
    // The trailer starts right after the record, so a record followed by one keeps its alignment.
    const bool aligned = trailerBytes == 0 || record.dwSize % alignof(PROPSHEETPAGEW) == 0;
    if (record.dwSize < sizeof(PROPSHEETPAGEW) || record.dwSize > kLongestRecord || !aligned)
        return nullptr;
    std::unique_ptr<PropertyPage> page(new PropertyPage);
    const size_t bytes = record.dwSize + trailerBytes;
    // Rounds up to whole max_align_t units: with 32-byte units, 104 bytes take (104 + 31) / 32 =
    // 4. make_unique zeroes the array, so the trailer starts out as zeros.
    page->storage_ = std::make_unique<std::max_align_t[]>((bytes + sizeof(std::max_align_t) - 1) /
                                                          sizeof(std::max_align_t));
    page->bytes_ = reinterpret_cast<std::byte*>(page->storage_.get());
    // Copies dwSize bytes rather than sizeof, which keeps data a caller has appended to its
    // record.
    std::memcpy(page->bytes_, &record, record.dwSize);
    return page;
}

const void* PropertyPage::Template()
{
    const PROPSHEETPAGEW& record = Record();
    if (record.dwFlags & PSP_DLGINDIRECT)
        return record.pResource;
    // pszTemplate may be a name or an id; the resource is looked up in the module given by the
    // record.
    const HRSRC found = record.pszTemplate ? FindResourceW(record.hInstance, record.pszTemplate, RT_DIALOG) : nullptr;
    return found ? LockResource(LoadResource(record.hInstance, found)) : nullptr;
}

SIZE PropertyPage::TemplateUnits()
{
    const void* bytes = Template();
    const auto parsed = bytes ? qx::window::ParseDialogTemplate(qx::window::TemplateText(bytes)) : std::nullopt;
    if (!parsed)
        return {0, 0};
    return {parsed->units.right - parsed->units.left, parsed->units.bottom - parsed->units.top};
}

// A title in the record wins over the template's caption, but only when PSP_USETITLE is set as
// well.
std::u16string PropertyPage::Title()
{
    const PROPSHEETPAGEW& record = Record();
    if ((record.dwFlags & PSP_USETITLE) && record.pszTitle) {
        if (!IsStringId(record.pszTitle))
            return record.pszTitle;
        WCHAR text[256] = {};
        LoadStringW(record.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(record.pszTitle)), text, 256);
        return text;
    }
    const void* bytes = Template();
    const auto parsed = bytes ? qx::window::ParseDialogTemplate(qx::window::TemplateText(bytes)) : std::nullopt;
    return parsed ? parsed->caption : std::u16string();
}

HWND PropertyPage::Create(HWND frame, const RECT& area, HWND after)
{
    PROPSHEETPAGEW& record = Record();
    const void* bytes = Template();
    const auto parsed = bytes ? qx::window::ParseDialogTemplate(qx::window::TemplateText(bytes)) : std::nullopt;
    if (!parsed)
        return nullptr;
    // The page is made from a copy of its template marked as a control, so that the frame's
    // keys (Tab, the arrows, mnemonics) reach the page's controls.
    char style[32];
    // The longest result is 18 characters and the terminator, which fits the buffer.
    std::snprintf(style, sizeof style, "\nSTYLE 0x%X\n", static_cast<unsigned>(parsed->style | DS_CONTROL));
    const std::string text = std::string(qx::window::TemplateText(bytes)) + style;
    // The page's procedure receives the stored record in WM_INITDIALOG, not the caller's original,
    // so the pointer stays good while this page exists.
    window_ = CreateDialogIndirectParamW(record.hInstance, text.c_str(), frame, record.pfnDlgProc,
                                         reinterpret_cast<LPARAM>(&record));
    if (window_)
        SetWindowPos(window_, after, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
    return window_;
}

} // namespace qx::compstui
