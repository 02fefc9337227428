// Paper rows, bins, custom-size limits and the user's custom rows in the paper table.
#include <algorithm>
#include <cstring>

#include "capdb/custom_paper_store.h"
#include "capdb/resolution.h"
#include "capdb/vp_cap_internal.h"
#include "inc/jvx_error.h"
#include "platform/win/last_error.h"

using namespace qx::capdb;

namespace {

// Looks up paper rows, scales the custom-size limits to a resolution and appends the user's papers
// to the loaded table. LoadCustomPaper writes its rows behind the others and raises
// header_->papers.wCount, after which FindPaper sees them like any other row. appendedCount_ keeps
// the number added, so that the next load can take them off first. FindPaper takes no lock itself;
// GetNumRPLScale holds tables_ around it.
constexpr int kCustomRangeLine = 2034;
constexpr WORD kDefaultRenderListScale = 10;
constexpr WORD kNoScale = 0xFFFC;

} // namespace

const PAPERENTRY* VPCapabilities::FindPaper(WORD paperId) const
{
    if (papers_) {
        for (WORD row = 0; row < header_->papers.wCount; ++row) {
            if (static_cast<WORD>(papers_[row].sPaperId) == paperId)
                return &papers_[row];
        }
    }
    // The template answers for its own id only while custom sizes are enabled, and a table row
    // with the same id wins.
    if (CustomSizesEnabled() && customTemplate_ && static_cast<WORD>(customTemplate_->sPaperId) == paperId)
        return customTemplate_.get();
    return nullptr;
}

LONG VPCapabilities::GetPaperBinInfo(PAPERBININFO* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    std::memcpy(out, &device_->paperBins, sizeof(PAPERBININFO));
    return 0;
}

LONG VPCapabilities::GetCustomPaperRange(PAPERRANGE* out, WORD xResolution, WORD yResolution)
{
    return qx::CatchToLastError(kMissing, [&] {
        if (!device_ || out == nullptr)
            return kMissing;
        const std::optional<int> x = ResolutionCode(xResolution);
        const std::optional<int> y = ResolutionCode(yResolution);
        // Both codes are checked before anything is written, so an unknown resolution leaves *out
        // untouched.
        if (!x || !y) {
            JvxLogInternalError(kBadResolution, kSourceName, kCustomRangeLine);
            return kBadResolution;
        }
        const DEVICEINFO& device = *device_;
        out->wMinWidth = static_cast<WORD>(ScaleFrom300(device.wCustomMinWidth / kStoredUnitsPer300, *x));
        out->wMaxWidth = static_cast<WORD>(ScaleFrom300(device.wCustomMaxWidth / kStoredUnitsPer300, *x));
        out->wMinHeight = static_cast<WORD>(ScaleFrom300(device.dwCustomMinHeight / kStoredUnitsPer300, *y));
        out->dwMaxHeight = static_cast<DWORD>(ScaleFrom300(device.dwCustomMaxHeight / kStoredUnitsPer300, *y));
        return LONG{0};
    });
}

WORD VPCapabilities::GetNumRPLScale(WORD paperId)
{
    return qx::CatchToLastError(kNoScale, [&] {
        const std::scoped_lock lock(tables_);
        // A table that cannot be loaded gives 0xFFFC, while a paper not found in a loaded one
        // gives 10.
        if (LoadTable(kPaperTable) != 0)
            return kNoScale;
        const PAPERENTRY* paper = FindPaper(paperId);
        return paper ? paper->wRenderListScale : kDefaultRenderListScale;
    });
}

WORD VPCapabilities::GetCustomPaperNumber()
{
    return qx::CatchToLastError<WORD>(0, [&] { return static_cast<WORD>(CustomPaperStore(friendlyName_).Count()); });
}

void VPCapabilities::LoadCustomPaper()
{
    qx::CatchToLastError(0, [&] {
        const std::scoped_lock lock(tables_);
        if (LoadTable(kPaperTable) != 0 || !papers_ || !customTemplate_)
            return 0;
        const CustomPaperStore store(friendlyName_);
        const DWORD stored = std::min(store.Count(), custpaper::kMaxUserPapers);
        // Without this step each call would append the papers again. With wCount 40, of which 2
        // were appended earlier, and 3 papers stored, the count drops to 38, rows 38 to 40 are
        // written and it ends at 41.
        header_->papers.wCount = static_cast<WORD>(header_->papers.wCount - appendedCount_);
        customCount_ = static_cast<WORD>(stored);
        for (DWORD index = 0; index < stored; ++index) {
            const std::optional<CustomPaper> paper = store.Paper(index);
            const size_t row = header_->papers.wCount + index;
            // One unreadable paper or a lack of room drops all custom rows: with customCount_ at
            // 0, rows already written lie beyond wCount.
            if (!paper || row >= paperCapacity_) {
                customCount_ = 0;
                break;
            }
            const WORD code = paper->record.wCustomCode;
            // The copy supplies the fields that are not set below; the three ids all derive from
            // the stored code.
            PAPERENTRY entry = *customTemplate_;
            entry.sPaperId = static_cast<SHORT>(code - kCustomCodeToPaperId);
            entry.sDevModePaper = static_cast<SHORT>(code + kCustomCodeToDevMode);
            entry.sStringId = static_cast<SHORT>(code + kCustomCodeToStringId);
            papers_[row] = entry;
        }
        header_->papers.wCount = static_cast<WORD>(header_->papers.wCount + customCount_);
        appendedCount_ = customCount_;
        return 0;
    });
}
