// The render pipeline's use of the black-area filter: the page's filter mode, the filter's
// configuration from the output layout, the black rows carried from one band to the next
// for the row the filter holds back, and the flush that prints that row.
#include <algorithm>
#include <cstring>

#include "common/c32/percis.h"
#include "engine/engine_log.h"
#include "engine/kfilter/kf_filter.h"
#include "engine/render/vp_renderer.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"

namespace {

constexpr char16_t kSource[] = u"vp_rend";
constexpr BYTE kPageFlagTint = 0x8;
constexpr DWORD kFilterMergeBeforeFilter = 2;

bool DelaysBlackMerge(DWORD mode)
{
    return mode == 1 || mode == 3 || mode == 4;
}

} // namespace

DWORD VPRenderer::PageFilterMode(PUBLICPAGEDATA& pd)
{
    if (((pd.abPrivate.wMediaId >> 8) & kPageFlagTint) != 0) {
        PerPrinterErr error = PerPrinterOK;
        PerMachine machine(error);
        if (error == PerPrinterOK && machine.RetrieveOrStoreWord(u"OptimizedKF", 1) == 0)
            pd.printMode.dwBlackFilterMode = kFilterMergeBeforeFilter;
    }
    return pd.printMode.dwBlackFilterMode;
}

void VPRenderer::SetBandFlags()
{
    const DWORD mode = printMode.dwBlackFilterMode;
    bMergeDelay = bFilterActive != 0 && DelaysBlackMerge(mode);
    bMergeBeforeFilter = bFilterActive != 0 && mode == kFilterMergeBeforeFilter;
}

// The filter works on the K, C, M, Y raster the library hands back. A page whose layout it
// cannot take (one plane, C M Y only) or whose filter cannot be set up prints unfiltered:
// the filter only adds an underprint, and "OptimizedKF" = 0 switches it on for every page
// on such media, black-only pages included. It stays off for the rest of the page, so the
// page's underprint does not stop and start again from band to band, and the black merge
// stops waiting for a row the filter no longer holds.
void VPRenderer::ConfigureBlackFilter()
{
    if (bFilterActive == 0)
        return;
    const bool kcmy = wPlaneCount == 4 && sBlackIndex == 0 && sColourIndex == 1;
    const KFConfiguration configuration{
        planeDescs.data(),
        wPlaneCount,
        wHalftonePrintMode,
        pCaps->GetMediaCooldotID(pPage->abPrivate.wMediaId),
        kcmy ? rowDescs[planeLayout[0].firstBitRow].length : 0u,
        kcmy ? rowDescs[planeLayout[1].firstBitRow].length : 0u,
    };
    const int32_t configured = kcmy ? pFilter->Configure(configuration) : kKFRefused;
    if (configured < 0) {
        qx::engine::LogError(configured, kSource, __LINE__);
        bFilterActive = 0;
        SetBandFlags();
    }
}

// The filter's configuration follows the band geometry; a band of another geometry would
// replace the filter's context, so the row it holds goes out first, in the old layout.
int32_t VPRenderer::FlushOnNewGeometry()
{
    const BITMAP_OBJ* source = pBlackSource != nullptr ? pBlackSource : pColourBand;
    const DWORD geometry = DWORD{pColourBand->pDesc->bmWidth} << 16 | source->pDesc->bmWidth;
    const int32_t status = geometry != dwFilterGeometry ? FlushBlackFilter() : 0;
    dwFilterGeometry = geometry;
    return status;
}

WORD VPRenderer::BlackGroupRows() const
{
    return std::min<WORD>(wBlackRowsPerOutputRow, 2);
}

void VPRenderer::Carry(BITMAP_OBJ* source, CarriedRows& carry)
{
    carry.count = 0;
    const WORD group = BlackGroupRows();
    if (source == nullptr || group == 0 || source->pDesc->bmHeight < group)
        return;
    const BITMAP_DESC& desc = *source->pDesc;
    carry.rowBytes = desc.bmWidthBytes;
    carry.rows.resize(size_t{group} * carry.rowBytes);
    for (WORD r = 0; r < group; ++r)
        std::memcpy(carry.rows.data() + size_t{r} * carry.rowBytes, SourceRow(source, desc.bmHeight - group + r),
                    carry.rowBytes);
    carry.count = group;
}

void VPRenderer::KeepCarryRows()
{
    Carry(bMergeDelay != 0 ? BlackBandSource() : nullptr, bandCarry);
    Carry(bMergeDelay != 0 ? pSecondMask.get() : nullptr, secondMaskCarry);
}

// The held row is the last row the filter took in; it goes out unfiltered (there is no row
// below it), with its black merged when the merge waits for the filter.
int32_t VPRenderer::FlushBlackFilter()
{
    if (bFilterActive == 0 || !pFilter->Pending())
        return 0;
    KVRaster* out = nullptr;
    PrepareOutputRaster(&out);
    int32_t produced = 0;
    int32_t status = pFilter->Flush(out, &produced);
    if (status >= 0 && produced != 0) {
        if (bMergeDelay != 0) {
            MergeBlack(TakeBlackRows(nullptr, bandCarry, -static_cast<int>(bandCarry.count), true));
            MergeBlack(TakeBlackRows(nullptr, secondMaskCarry, -static_cast<int>(secondMaskCarry.count), false));
        }
        imageProfile.CapturePreEncapsulate(raster);
        status = SendRowBlock();
    }
    rowBuffer.clear();
    return status;
}
