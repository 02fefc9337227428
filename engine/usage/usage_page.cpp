/*
 * Gathers what the usage log wants to know about one printed page and appends it to the log of
 * that printer's driver. UsageLogWriteJob tests its pointers first, because PageFacts and
 * ApplicationName follow them unchecked. The facts are then turned into bytes by UsagePageRecord
 * and go to the file that UsageLogOpen gives for the driver name. The result is 1 or 0, and a
 * record left out for lack of room still counts as 1.
 */
#include <string>

#include "common/c32/csosinfo.h"
#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "engine/dc_devmode.h"
#include "engine/usage/usage_log.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

namespace {

using namespace qx::engine;

constexpr DWORD kDriverNameItem = 1;
constexpr size_t kAppModuleChars = 32;

std::string ApplicationName(const DeviceContext& dc)
{
    // One more character than the field holds, so a name filling all 32 still ends in a zero for
    // the length search below.
    std::u16string name(kAppModuleChars + 1, u'\0');
    // The field's offset counts from the start of the devmode, while abDevmode begins at
    // kDevmodeCopyFirst, hence the subtraction.
    std::memcpy(name.data(), dc.abDevmode + (kDmAppModule - kDevmodeCopyFirst), kAppModuleChars * sizeof(char16_t));
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    CharUpperW(name.data());
    return qx::Utf16ToCp1252(name, '?', nullptr);
}

qx::usage::UsagePageFacts PageFacts(const DeviceContext& dc, const PUBLICPAGEDATA& page, bool firstPage)
{
    qx::usage::UsagePageFacts f;
    f.firstPageOfJob = firstPage;
    f.application = ApplicationName(dc);
    f.osVersion = static_cast<WORD>(CSGetOSVersion());
    f.windows98 = CSIsVersion98() != FALSE;
    f.nt5 = CSIsVersionNT5() != FALSE;
    f.source = page.wSource;
    f.portType = CSGetPrinterPortType(*dc.pPrinter);
    f.layout = Layout(dc);
    f.nupCode = NupCode(dc);
    f.jobFlags = JobFlags(dc);
    f.duplex = dc.wDuplex;
    f.posterFactor = DevmodeField<BYTE>(dc, kDmPosterSize);
    f.privateSetting = page.abPrivate.wPrivate5;
    f.colorMode = page.abPrivate.wColorMode;
    f.orientation = page.wOrientation;
    f.paperSize = page.wPaperSize;
    f.mediaId = page.abPrivate.wMediaId;
    f.toneSetting = page.abPrivate.wToneSetting;
    f.colorAdjust = DevmodeField<WORD>(dc, kDmColorAdjust);
    f.pageKind = page.wPageKind;
    f.quality = page.abPrivate.wQuality;
    // Reads f.jobFlags, so it must come after the flags are filled in above.
    f.report6x6 = VPCapabilities::Is_Report6x6(page.abPrivate.wMediaId, page.abPrivate.wQuality,
                                               (f.jobFlags & 0x100) != 0) != 0;
    GetSystemTime(&f.utc);
    return f;
}

} // namespace

int UsageLogWriteJob(DeviceContext* dc, bool firstPage, const qx::usage::UsageDotCounts* counts)
{
    if (dc == nullptr || dc->pPageData == nullptr || dc->pCapabilities == nullptr || dc->pPrinter == nullptr) {
        return 0;
    }
    const LPCWSTR stored = dc->pPrinter->GetCStr(kDriverNameItem);
    const std::u16string driverName = stored != nullptr && stored[0] != u'\0' ? stored : u"UnknownPrinter";
    const auto file = qx::usage::UsageLogOpen(driverName);
    if (!file) {
        return 0;
    }
    const std::vector<BYTE> record = qx::usage::UsagePageRecord(PageFacts(*dc, *dc->pPageData, firstPage), counts);
    // A full log drops the record quietly; a record that could not be written is a failure.
    if (file->Limit() != 0 && file->Size() + record.size() < file->Limit() && !file->Append(record)) {
        return 0;
    }
    return 1;
}
