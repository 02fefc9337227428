// Dry-time blocks: how long the printer holds a sheet before it drops it on the last one, by
// media and quality, or one fixed value for every page.
#include "common/c32/percis.h"
#include "engine/encap/pcl_commands.h"
#include "engine/encap/pcldencp.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace {

constexpr DWORD kFlagDryTimeTransparency = 0x1000;
constexpr DWORD kFlagDryTime = 0x4000;
constexpr WORD kMediaPlain = 0x0C00;
constexpr WORD kMediaTransparency = 0x1111;
constexpr WORD kNoFixedDryTime = 0xFFFF;

using DryTimes = BYTE[5];
constexpr DryTimes kNone{0, 0, 0, 0, 0};
constexpr DryTimes kGraded{0, 15, 22, 30, 45};
constexpr DryTimes kLong{120, 120, 120, 120, 120};

} // namespace

bool PCLEncapsulator::DryTimeApplies(const DeviceContext& dc, const PUBLICPAGEDATA& page) const
{
    const WORD media = page.abPrivate.wMediaId;
    const bool plain = (dc.dwOptions & kDCOptionNoDryTime) != 0 && media == kMediaPlain;
    const bool transparency = (encap.dwDeviceFlags & kFlagDryTimeTransparency) != 0 && media == kMediaTransparency;
    return (encap.dwDeviceFlags & kFlagDryTime) != 0 && (plain || transparency);
}

// kind 0 none, 1 by the page, 2 `value` for all five times.
LONG PCLEncapsulator::SetDryTime(DeviceContext* dc, const PUBLICPAGEDATA& page, int kind, WORD value)
{
    const BYTE fixed = static_cast<BYTE>(value);
    const DryTimes fixedTimes{fixed, fixed, fixed, fixed, fixed};
    const DryTimes* times = &kNone;
    const WORD quality = page.abPrivate.wQuality;
    const WORD media = page.abPrivate.wMediaId;
    if (kind == 2) {
        times = &fixedTimes;
    } else if (kind == 1 && (dc->dwOptions & kDCOptionNoDryTime) != 0 && media == kMediaPlain) {
        times = quality == 2 ? &kNone : &kGraded;
    } else if (kind == 1 && (encap.dwDeviceFlags & kFlagDryTimeTransparency) != 0 && media == kMediaTransparency) {
        if (quality == 0) {
            times = &kLong;
        } else if (quality <= 2) {
            // A light page (no area fill, no image) dries in the shorter time.
            const bool light = PageBackEndOf(page).lightPage != 0;
            times = !light && PSIIsColorOnPage(page.pPageScanInfo) != 0 ? &kLong : &kGraded;
        }
    }
    const auto block = qx::encap::DryTimeBlock(*times);
    return Write(dc, block.data(), block.size());
}

// At page start: no dry time where the rule applies, then the fixed time for all pages when
// one is set per machine.
void PCLEncapsulator::StartPageDryTime(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    if (DryTimeApplies(*dc, page)) {
        SetDryTime(dc, page, 0, 0);
    }
    if ((encap.dwDeviceFlags & kFlagDryTime) == 0) {
        return;
    }
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    const WORD forAll =
        error == PerPrinterOK ? machine.RetrieveOrStoreWord(u"SetDryTimeForAll", kNoFixedDryTime) : kNoFixedDryTime;
    if (forAll != kNoFixedDryTime) {
        SetDryTime(dc, page, 2, forAll);
    }
}
