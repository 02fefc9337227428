// CommonPropertySheetUIW: the caller's function is asked for its pages (INIT) and its title
// (GET_INFO_HEADER), the pages it and the functions it adds add are shown in one sheet, results
// that pages report reach the function that added them as SET_RESULT, and DESTROY ends each.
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

class CommonSheet;

// A property-sheet function taking part in a sheet: the first caller's, or one that another
// added; each has its own information record, and its handle names it to the sheet.
struct Caller {
    CommonSheet* sheet;
    Caller* parent;
    PFNPROPSHEETUI function;
    PROPSHEETUI_INFO info{};

    HANDLE Handle() { return reinterpret_cast<HANDLE>(this); }
    LONG Call(WORD reason, LPARAM lParam)
    {
        info.Reason = reason;
        return function(&info, lParam);
    }
};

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
        Caller* owner;
        std::unique_ptr<PropertyPage> page;
        std::unique_ptr<OptionPage> options;
        PropertyPage& Page() { return options ? options->Page() : *page; }
    };

    Caller& AddCaller(Caller* parent, PFNPROPSHEETUI function, LPARAM lParam);
    LONG_PTR AddFunction(Caller& parent, PFNPROPSHEETUI function, LPARAM lParam);
    LONG_PTR AddPage(Caller& owner, const PROPSHEETPAGEW* record);
    LONG_PTR Insert(Caller& owner, const INSERTPSUIPAGE_INFO* insert);
    LONG_PTR SetResult(Caller& owner, HANDLE source, LRESULT result);
    std::u16string Caption(const PROPSHEETUI_INFO_HEADER& header) const;

    HWND owner_;
    PFNPROPSHEETUI function_;
    LPARAM lParam_;
    // The first caller, then those added, in the order they came.
    std::vector<std::unique_ptr<Caller>> callers_;
    std::vector<Entry> pages_;
};

// The callers of the sheets running now: a handle that names none of them is refused.
std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}

std::set<const void*>& Live()
{
    static std::set<const void*> callers;
    return callers;
}

CommonSheet::CommonSheet(HWND owner, PFNPROPSHEETUI function, LPARAM lParam)
    : owner_(owner), function_(function), lParam_(lParam)
{
}

CommonSheet::~CommonSheet()
{
    std::lock_guard guard(LiveLock());
    for (const auto& caller : callers_)
        Live().erase(caller.get());
}

Caller& CommonSheet::AddCaller(Caller* parent, PFNPROPSHEETUI function, LPARAM lParam)
{
    auto caller = std::make_unique<Caller>(Caller{this, parent, function});
    caller->info = {sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_INIT,
                    caller->Handle(),         &Function,                lParam, 0, 0};
    {
        std::lock_guard guard(LiveLock());
        Live().insert(caller.get());
    }
    callers_.push_back(std::move(caller));
    return *callers_.back();
}

LONG CommonSheet::Run(DWORD* result)
{
    Caller& first = AddCaller(nullptr, function_, lParam_);
    const auto finish = [&](LONG answer, LPARAM applied) {
        // The functions added end before the one that added them.
        for (auto caller = callers_.rbegin(); caller != callers_.rend(); ++caller)
            (*caller)->Call(PROPSHEETUI_REASON_DESTROY, applied);
        if (result)
            *result = static_cast<DWORD>(first.info.Result);
        return answer;
    };
    if (first.Call(PROPSHEETUI_REASON_INIT, lParam_) <= 0)
        return finish(ERR_CPSUI_GETLASTERROR, 0);
    PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner_, nullptr, 0};
    first.Call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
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

// A function whose INIT fails ends at once with those it added, and their pages leave with them.
LONG_PTR CommonSheet::AddFunction(Caller& parent, PFNPROPSHEETUI function, LPARAM lParam)
{
    if (!function)
        return 0;
    const size_t at = callers_.size();
    Caller& added = AddCaller(&parent, function, lParam);
    if (added.Call(PROPSHEETUI_REASON_INIT, lParam) > 0)
        return reinterpret_cast<LONG_PTR>(added.Handle());
    while (callers_.size() > at) {
        Caller* last = callers_.back().get();
        last->Call(PROPSHEETUI_REASON_DESTROY, 0);
        std::erase_if(pages_, [&](const Entry& entry) { return entry.owner == last; });
        {
            std::lock_guard guard(LiveLock());
            Live().erase(last);
        }
        callers_.pop_back();
    }
    return 0;
}

LONG_PTR CommonSheet::AddPage(Caller& owner, const PROPSHEETPAGEW* record)
{
    Entry entry{&owner, record ? PropertyPage::Copy(*record, sizeof(PSPINFO)) : nullptr, nullptr};
    if (!entry.page)
        return 0;
    PropertyPage& page = *entry.page;
    *static_cast<PSPINFO*>(page.Trailer()) = {sizeof(PSPINFO), 0, owner.Handle(), page.Handle(), &Function};
    pages_.push_back(std::move(entry));
    return reinterpret_cast<LONG_PTR>(page.Handle());
}

LONG_PTR CommonSheet::Insert(Caller& owner, const INSERTPSUIPAGE_INFO* insert)
{
    if (!insert || insert->cbSize < sizeof(INSERTPSUIPAGE_INFO) || insert->Type != PSUIPAGEINSERT_PCOMPROPSHEETUI ||
        insert->Mode != INSPSUIPAGE_MODE_LAST_CHILD || !insert->dwData1)
        return 0;
    Entry entry{&owner, nullptr, nullptr};
    // compstui reports an option page applied for it.
    entry.options = OptionPage::Make(*reinterpret_cast<COMPROPSHEETUI*>(insert->dwData1), [this, &owner](OptionPage& page) {
        SetResult(owner, page.Page().Handle(), CPSUI_OK);
    });
    if (!entry.options)
        return 0;
    pages_.push_back(std::move(entry));
    return reinterpret_cast<LONG_PTR>(pages_.back().Page().Handle());
}

// The owner of the page learns its result, and a function that was added passes its own
// result on to the one that added it.
LONG_PTR CommonSheet::SetResult(Caller& owner, HANDLE source, LRESULT result)
{
    SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, source, result};
    owner.Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
    if (owner.parent)
        SetResult(*owner.parent, owner.Handle(), static_cast<LRESULT>(owner.info.Result));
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
        auto& caller = *reinterpret_cast<Caller*>(handle);
        CommonSheet& sheet = *caller.sheet;
        switch (function) {
        case CPSFUNC_ADD_PROPSHEETPAGEW:
            return sheet.AddPage(caller, reinterpret_cast<const PROPSHEETPAGEW*>(first));
        case CPSFUNC_ADD_PFNPROPSHEETUIW:
            return sheet.AddFunction(caller, reinterpret_cast<PFNPROPSHEETUI>(first), second);
        case CPSFUNC_INSERT_PSUIPAGEW:
            return sheet.Insert(caller, reinterpret_cast<const INSERTPSUIPAGE_INFO*>(second));
        case CPSFUNC_SET_RESULT: {
            const auto page = reinterpret_cast<HANDLE>(first);
            const auto entry = std::ranges::find_if(sheet.pages_, [&](Entry& e) { return e.Page().Handle() == page; });
            return entry != sheet.pages_.end() ? sheet.SetResult(*entry->owner, page, second) : 0;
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
