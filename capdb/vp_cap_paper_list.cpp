// The paper list of a layout class: which capability paper ids a model offers for a selector.
#include <span>

#include "capdb/vp_cap_internal.h"
#include "platform/win/last_error.h"

namespace {

// Fills a PAPERLIST with the paper ids that match the wSelector its caller has set. Selectors
// 0x0001 and 0x0020 work on fixed pairs and list one id of a pair, the second when 0x8000 is also
// set. Class selectors keep the papers whose ClassMask holds all their bits, 0x0300 leaves out ids
// 29 and 30, and other values take every row that fits. GetPaperList loads the table, and the
// custom papers if enabled, before PaperListBuilder reads the rows.
struct PaperPair {
    DWORD first;
    DWORD second;
};

constexpr PaperPair kSheetPairs[] = {{0, 20}, {3, 21}, {5, 22}, {22, 3}};
constexpr PaperPair kSmallSheetPairs[] = {{27, 0}, {4, 3}, {5, 22}, {0, 20}, {3, 21}};

constexpr WORD kSecondOfPair = 0x8000;
constexpr WORD kSheetSelector = 0x0001;
constexpr WORD kSmallSheetSelector = 0x0020;
constexpr WORD kNoLargeSheetsSelector = 0x0300;
constexpr WORD kClassSelectors[] = {2, 4, 8, 16, 256, 512, 1024, 0x8002, 0x8008, 0x8010};
constexpr WORD kLayoutClassNeedingFlag = 4;

constexpr DWORD kTabloid = 20;
constexpr DWORD kA3 = 21;
constexpr DWORD kCSizeSheet = 29;
constexpr DWORD kA2 = 30;

// Selector 4 occurs only in 0x871E, so it can list ids 0, 3, 20 and 21. Selector 0x8002 needs both
// bits, so 29 and 30 fail it although 0x031A contains 0x0002. A mask of 0 keeps a paper out of the
// class lists.
WORD ClassMask(DWORD paperId)
{
    switch (paperId) {
    case 0: case 3: case 20: case 21:
        return 0x871E;
    case 1: case 2: case 4: case 5: case 22: case 23: case 24: case 27:
        return 0x871A;
    case 13:
        return 0x8402;
    case 10: case 11: case 12:
        return 0x0400;
    case 29: case 30:
        return 0x031A;
    default:
        return paperId >= 35 && paperId <= 50 ? 0x0400 : 0;
    }
}

bool IsClassSelector(WORD selector)
{
    for (WORD known : kClassSelectors) {
        if (known == selector)
            return true;
    }
    return false;
}

class PaperListBuilder {
public:
    PaperListBuilder(PAPERLIST& list, std::span<const PAPERENTRY> papers) : list_(list), papers_(papers) {}

    void Add(DWORD paperId)
    {
        // Ids beyond kPaperListMaxIds are dropped silently, so earlier rows win.
        if (list_.wCount < kPaperListMaxIds)
            list_.dwPaperIds[list_.wCount++] = paperId;
    }

    bool Holds(DWORD paperId) const
    {
        for (const PAPERENTRY& paper : papers_) {
            // The cast to WORD keeps a negative sPaperId from being sign-extended to 32 bits,
            // where it would not equal a 16-bit id.
            if (static_cast<WORD>(paper.sPaperId) == paperId)
                return true;
        }
        return false;
    }

    void AddPairs(std::span<const PaperPair> pairs, bool second)
    {
        for (const PaperPair& pair : pairs) {
            // Either half is enough, and the id added may be the absent one: a table with 20 but
            // not 0 yields 0 for selector 0x0001 and 20 for 0x8001.
            if (Holds(pair.first) || Holds(pair.second))
                Add(second ? pair.second : pair.first);
        }
    }

    template <class Wanted>
    void AddEach(Wanted wanted)
    {
        for (const PAPERENTRY& paper : papers_) {
            const DWORD paperId = static_cast<WORD>(paper.sPaperId);
            if (wanted(paperId))
                Add(paperId);
        }
    }

private:
    PAPERLIST& list_;
    std::span<const PAPERENTRY> papers_;
};

} // namespace

using namespace qx::capdb;

LONG VPCapabilities::GetPaperList(PAPERLIST* list)
{
    return qx::CatchToLastError(kMissing, [&] {
        const std::scoped_lock lock(tables_);
        if (!header_ || list == nullptr || LoadTable(kPaperTable) != 0)
            return kMissing;
        // LoadCustomPaper locks tables_ again while it is held here, so the mutex must let one
        // thread lock it twice. The call comes before the span is made because it changes wCount.
        if (CustomSizesEnabled())
            LoadCustomPaper();
        // Saved because clearing the list would wipe the request.
        const WORD selector = list->wSelector;
        *list = PAPERLIST{};
        list->wSelector = selector;
        PaperListBuilder builder(*list, std::span(papers_.get(), papers_ ? header_->papers.wCount : 0));
        const WORD pairKind = static_cast<WORD>(selector & ~kSecondOfPair);
        const bool second = (selector & kSecondOfPair) != 0;
        if (pairKind == kSheetSelector) {
            builder.AddPairs(kSheetPairs, second);
        } else if (pairKind == kSmallSheetSelector) {
            builder.AddPairs(kSmallSheetPairs, second);
        } else if (IsClassSelector(selector)) {
            const bool largeSheets = (uiSettings_->dwUIFlags & kUILargeLayoutPapers) != 0;
            builder.AddEach([&](DWORD paperId) {
                // Without the large-paper flag, selector 4 is left with ids 0 and 3.
                if (selector == kLayoutClassNeedingFlag && !largeSheets && (paperId == kTabloid || paperId == kA3))
                    return false;
                return (ClassMask(paperId) & selector) == selector;
            });
        } else if (selector == kNoLargeSheetsSelector) {
            builder.AddEach([](DWORD paperId) { return paperId != kCSizeSheet && paperId != kA2; });
        } else {
            builder.AddEach([](DWORD) { return true; });
        }
        return LONG{0};
    });
}
