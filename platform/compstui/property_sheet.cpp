// COMCTL32's property sheet: the records become pages of the frame.
#include "platform/compstui/sheet_frame.h"
#include "platform/win/last_error.h"

#include <memory>
#include <vector>

using namespace qx::compstui;

namespace {

constexpr UINT kMostPages = 100;

// Returns -1 when the header or a page is refused, otherwise what RunSheet returns.
INT_PTR RunFromHeader(const PROPSHEETHEADERW& header)
{
    // ppsp and phpage share a union, so the null check covers both ways of passing pages.
    if (header.dwSize < sizeof(PROPSHEETHEADERW) || header.nPages == 0 || header.nPages > kMostPages ||
        header.ppsp == nullptr)
        return -1;
    SheetLayout sheet;
    sheet.owner = header.hwndParent;
    sheet.instance = header.hInstance;
    // A caption given as a resource id is not loaded; the sheet gets an empty one.
    sheet.caption = header.pszCaption && reinterpret_cast<ULONG_PTR>(header.pszCaption) >= 0x10000
                       ? header.pszCaption
                       : u"";
    sheet.applyNow = (header.dwFlags & PSH_NOAPPLYNOW) == 0;
    sheet.help = (header.dwFlags & PSH_HASHELP) != 0;
    sheet.startPage = header.nStartPage;
    // Owns the pages made from records and frees them on return. sheet.pages holds plain pointers
    // into it, so it has to last until RunSheet is done.
    std::vector<std::unique_ptr<PropertyPage>> copies;
    for (UINT i = 0; i < header.nPages; ++i) {
        if (header.dwFlags & PSH_PROPSHEETPAGE) {
            // Records follow each other by their own sizes.
            const auto* bytes = reinterpret_cast<const BYTE*>(header.ppsp);
            size_t offset = 0;
            // With sizes 104 and 112, the third record starts at 216. The sizes added up here
            // belong to records that Copy has already accepted.
            for (UINT j = 0; j < i; ++j)
                offset += reinterpret_cast<const PROPSHEETPAGEW*>(bytes + offset)->dwSize;
            copies.push_back(PropertyPage::Copy(*reinterpret_cast<const PROPSHEETPAGEW*>(bytes + offset)));
            if (!copies.back())
                return -1;
            sheet.pages.push_back(copies.back().get());
        } else {
            if (!header.phpage[i])
                return -1; // the pages stay the caller's when the sheet is refused
            sheet.pages.push_back(PropertyPage::FromHandle(header.phpage[i]));
        }
        // One page that asks for help is enough to give the whole sheet its help button.
        sheet.help = sheet.help || (sheet.pages.back()->Record().dwFlags & PSP_HASHELP) != 0;
    }
    const INT_PTR result = RunSheet(sheet);
    // The sheet owns the pages made for it.
    if (!(header.dwFlags & PSH_PROPSHEETPAGE))
        for (PropertyPage* page : sheet.pages)
            DestroyPropertySheetPage(page->Handle());
    return result;
}

} // namespace

extern "C" {

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page)
{
    return qx::CatchToLastError<HPROPSHEETPAGE>(nullptr, [&]() -> HPROPSHEETPAGE {
        std::unique_ptr<PropertyPage> copy = page ? PropertyPage::Copy(*page) : nullptr;
        if (!copy) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Ownership passes into the handle, to be given back through DestroyPropertySheetPage or
        // taken over by a sheet that runs with it.
        return copy.release()->Handle();
    });
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    // Deleting null does nothing, so a null handle just returns FALSE.
    delete PropertyPage::FromHandle(page);
    return page != nullptr;
}

INT_PTR PropertySheetW(const PROPSHEETHEADERW* header)
{
    return qx::CatchToLastError<INT_PTR>(-1, [&] { return header ? RunFromHeader(*header) : INT_PTR{-1}; });
}
}
