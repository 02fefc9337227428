// The flat page-scan functions of the back end and the encapsulator.
#include <new>

#include "engine/winnt/spoolfil.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace {
// The same value that GetNextKArea returns for its own null checks.
constexpr int32_t kBadArgument = -4;
constexpr int32_t kNoMemory = -3;
} // namespace

extern "C" int32_t PSICreate(DeviceContext* dc, PUBLICPAGEDATA* page, PageScanInfo** out)
{
    if (out == nullptr)
        return kBadArgument;
    *out = nullptr;
    if (dc == nullptr || page == nullptr)
        return kBadArgument;
    auto* psi = new (std::nothrow) PageScanInfo;
    if (psi == nullptr)
        return kNoMemory;
    *out = psi;
    // The object is handed out before this call, so a failure here still leaves it with the
    // caller, who must release it through PSIDestroy. It keeps the colour summaries even without
    // maps.
    return psi->Create(*dc, *page);
}

extern "C" int32_t PSIDestroy(DeviceContext* dc, PageScanInfo* psi)
{
    // The context is only checked, not used, yet a null one means the object is not deleted.
    if (dc == nullptr || psi == nullptr)
        return kBadArgument;
    delete psi;
    return 0;
}

extern "C" int32_t PSIRegisterObject(PageScanInfo* psi, PSIAREA* area, DeviceContext* /*reserved*/,
                                     PUBLICPAGEDATA* page)
{
    // The page must be given although its contents are not read here.
    if (psi == nullptr || area == nullptr || page == nullptr)
        return kBadArgument;
    psi->RegisterObject(*area);
    return 0;
}

extern "C" int32_t PSIGetAreaInfo(PageScanInfo* psi, PSIAREA* area, DeviceContext* /*reserved*/, PUBLICPAGEDATA* page)
{
    if (psi == nullptr || area == nullptr || page == nullptr)
        return kBadArgument;
    // Coordinates are taken as they stand; mirroring is decided only in GetNextKArea.
    psi->GetAreaInfo(*area, false);
    return 0;
}

extern "C" int32_t PSIGetNextKArea(PageScanInfo* psi, PUBLICPAGEDATA* page, WORD start, WORD* first, WORD* last,
                                   WORD resolution)
{
    if (psi == nullptr)
        return kBadArgument;
    // The remaining pointers are checked by the method itself.
    return psi->GetNextKArea(page, start, first, last, resolution);
}

extern "C" DWORD PSIIsColorOnPage(PageScanInfo* psi)
{
    return psi != nullptr ? psi->IsColorOnPage() : 0;
}

extern "C" DWORD PSIIsMonochromePage(PageScanInfo* psi)
{
    // A null object answers 0 here and in PSIIsColorOnPage, so it counts as neither monochrome nor
    // colour.
    return psi != nullptr ? psi->IsMonochromePage() : 0;
}

extern "C" int32_t PSISpoolPSInfo(PageScanInfo* psi, DeviceContext* /*reserved*/, SpoolFile* sf, DWORD* written)
{
    if (psi == nullptr || sf == nullptr)
        return kBadArgument;
    // The byte count may be null. It is added to and not reset, so the caller sets its starting
    // value; the same holds for `read` below.
    return psi->Spool(*sf, written);
}

extern "C" int32_t PSIUnspoolPSInfo(PageScanInfo* psi, DeviceContext* dc, PUBLICPAGEDATA* page, SpoolFile* sf,
                                    DWORD* read)
{
    if (psi == nullptr || dc == nullptr || page == nullptr || sf == nullptr)
        return kBadArgument;
    return psi->Unspool(*page, *sf, read);
}
