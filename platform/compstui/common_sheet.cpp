// CommonPropertySheetUIW: the caller's function is asked for its pages (INIT) and its title
// (GET_INFO_HEADER), the pages are shown in one sheet, results that pages report reach the
// function as SET_RESULT, and DESTROY ends it.
#include "platform/compstui/common_property_sheet.h"
#include "platform/compstui/option_page.h"
#include "platform/compstui/sheet_frame.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace qx::compstui {
namespace {

class CommonSheet {
public:
    CommonSheet(HWND owner, PFNPROPSHEETUI function, LPARAM lParam);
    ~CommonSheet();
    CommonSheet(const CommonSheet&) = delete;
    CommonSheet& operator=(const CommonSheet&) = delete;

    LONG Run(DWORD* result);

    static LONG_PTR Function(HANDLE sheet, UINT function, LPARAM first, LPARAM second);

private:
    struct Entry {
        std::unique_ptr<PropertyPage> page;
        std::unique_ptr<OptionPage> options;
        PropertyPage& Page() { return options ? options->Page() : *page; }
    };

    HANDLE Handle() { return reinterpret_cast<HANDLE>(this); }
    LONG Call(WORD reason, LPARAM lParam);
    LONG_PTR AddPage(const PROPSHEETPAGEW* record);
    LONG_PTR Insert(const INSERTPSUIPAGE_INFO* insert);
    LONG_PTR SetResult(HANDLE page, LRESULT result);
    std::u16string Caption(const PROPSHEETUI_INFO_HEADER& header) const;

    HWND owner_;
    PFNPROPSHEETUI function_;
    LPARAM lParam_;
    PROPSHEETUI_INFO info_{};
    std::vector<Entry> pages_;
};

// The sheets running now: a handle that names none of them is refused.
std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}

std::set<const void*>& Live()
{
    static std::set<const void*> sheets;
    return sheets;
}

CommonSheet::CommonSheet(HWND owner, PFNPROPSHEETUI function, LPARAM lParam)
    : owner_(owner), function_(function), lParam_(lParam)
{
    std::lock_guard guard(LiveLock());
    Live().insert(this);
}

CommonSheet::~CommonSheet()
{
    std::lock_guard guard(LiveLock());
    Live().erase(this);
}

LONG CommonSheet::Call(WORD reason, LPARAM lParam)
{
    info_.Reason = reason;
    return function_(&info_, lParam);
}

LONG CommonSheet::Run(DWORD* result)
{
    info_ = {sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_INIT, Handle(), &Function,
             lParam_,                  0,                         0};
    const auto finish = [&](LONG answer, LPARAM applied) {
        Call(PROPSHEETUI_REASON_DESTROY, applied);
        if (result)
            *result = static_cast<DWORD>(info_.Result);
        return answer;
    };
    if (Call(PROPSHEETUI_REASON_INIT, lParam_) <= 0)
        return finish(ERR_CPSUI_GETLASTERROR, 0);
    PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner_, nullptr, 0};
    Call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    if (pages_.empty())
        return finish(ERR_CPSUI_NO_PROPSHEETPAGE, 0);
    SheetLayout sheet;
    sheet.owner = owner_;
    sheet.instance = header.hInst;
    sheet.caption = Caption(header);
    sheet.applyNow = (header.Flags & PSUIHDRF_NOAPPLYNOW) == 0;
    for (Entry& entry : pages_) {
        sheet.pages.push_back(&entry.Page());
        sheet.help = sheet.help || (entry.Page().Record().dwFlags & PSP_HASHELP) != 0;
    }
    const INT_PTR shown = RunSheet(sheet);
    if (shown < 0)
        return finish(ERR_CPSUI_GETLASTERROR, 0);
    return finish(shown > 0 ? CPSUI_OK : CPSUI_CANCEL, shown > 0);
}

std::u16string CommonSheet::Caption(const PROPSHEETUI_INFO_HEADER& header) const
{
    std::u16string caption =
        header.pTitle && reinterpret_cast<ULONG_PTR>(header.pTitle) >= 0x10000 ? header.pTitle : u"";
    if (header.Flags & PSUIHDRF_PROPTITLE)
        caption += caption.empty() ? u"Properties" : u" Properties";
    return caption;
}

LONG_PTR CommonSheet::AddPage(const PROPSHEETPAGEW* record)
{
    Entry entry;
    entry.page = record ? PropertyPage::Copy(*record, sizeof(PSPINFO)) : nullptr;
    if (!entry.page)
        return 0;
    PropertyPage& page = *entry.page;
    *static_cast<PSPINFO*>(page.Trailer()) = {sizeof(PSPINFO), 0, Handle(), page.Handle(), &Function};
    pages_.push_back(std::move(entry));
    return reinterpret_cast<LONG_PTR>(page.Handle());
}

LONG_PTR CommonSheet::Insert(const INSERTPSUIPAGE_INFO* insert)
{
    if (!insert || insert->cbSize < sizeof(INSERTPSUIPAGE_INFO) || insert->Type != PSUIPAGEINSERT_PCOMPROPSHEETUI ||
        insert->Mode != INSPSUIPAGE_MODE_LAST_CHILD || !insert->dwData1)
        return 0;
    Entry entry;
    // compstui reports an option page applied for it.
    entry.options = OptionPage::Make(*reinterpret_cast<COMPROPSHEETUI*>(insert->dwData1),
                                     [this](OptionPage& page) { SetResult(page.Page().Handle(), CPSUI_OK); });
    if (!entry.options)
        return 0;
    pages_.push_back(std::move(entry));
    return reinterpret_cast<LONG_PTR>(pages_.back().Page().Handle());
}

LONG_PTR CommonSheet::SetResult(HANDLE page, LRESULT result)
{
    SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, page, result};
    Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
    return 1;
}

LONG_PTR CommonSheet::Function(HANDLE handle, UINT function, LPARAM first, LPARAM second)
{
    return qx::CatchToLastError<LONG_PTR>(0, [&]() -> LONG_PTR {
        {
            std::lock_guard guard(LiveLock());
            if (!Live().contains(handle))
                return 0;
        }
        auto& sheet = *reinterpret_cast<CommonSheet*>(handle);
        switch (function) {
        case CPSFUNC_ADD_PROPSHEETPAGEW:
            return sheet.AddPage(reinterpret_cast<const PROPSHEETPAGEW*>(first));
        case CPSFUNC_INSERT_PSUIPAGEW:
            return sheet.Insert(reinterpret_cast<const INSERTPSUIPAGE_INFO*>(second));
        case CPSFUNC_SET_RESULT: {
            const auto page = reinterpret_cast<HANDLE>(first);
            const bool known = std::ranges::any_of(sheet.pages_, [&](Entry& e) { return e.Page().Handle() == page; });
            return known ? sheet.SetResult(page, second) : 0;
        }
        default:
            return 0;
        }
    });
}

} // namespace
} // namespace qx::compstui

extern "C" LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result)
{
    return qx::CatchToLastError<LONG>(ERR_CPSUI_GETLASTERROR, [&] {
        if (!function)
            return ERR_CPSUI_GETLASTERROR;
        qx::compstui::CommonSheet sheet(owner, function, lParam);
        return sheet.Run(result);
    });
}
