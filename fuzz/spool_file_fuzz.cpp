// A front-end spool file from outside, read back the way the replay reads it: the page's
// data image, its page-scan form and the device-context image at the end. Damaged bytes must
// give errors, never a crash, and whatever is accepted must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"
#include "inc/spool_file.h"
#include "fuzz/spool_input.h"

namespace {

const qx::fuzz::SpoolInput* g_input = nullptr;

void ReadPage(SpoolFile* sf, DeviceContext& dc)
{
    std::vector<BYTE> image(kPageDataImageSize);
    if (SFReadBytes(sf, 0, static_cast<WORD>(image.size()), image.data()) != static_cast<int32_t>(image.size()))
        return;
    PUBLICPAGEDATA page{};
    if (PDReadImage(image.data(), kPageDataImageSize, &page) != 0)
        return;
    if (page.dwPageDataSet != 1 || page.xGdiRes == 0 || page.pPageScanInfo != nullptr)
        std::abort();
    PageScanInfo* psi = nullptr;
    PSICreate(&dc, &page, &psi);
    DWORD read = 0;
    if (PSIUnspoolPSInfo(psi, &dc, &page, sf, &read) == 0) {
        WORD first = 0, last = 0;
        PSIGetNextKArea(psi, &page, 0, &first, &last, page.yGdiRes);
    }
    PSIDestroy(&dc, psi);
}

void ReadContext(SpoolFile* sf)
{
    const int32_t size = SFGetSize(sf);
    if (size < kDeviceContextSize)
        return;
    std::vector<BYTE> image(kDeviceContextSize);
    if (SFReadBytes(sf, size - kDeviceContextSize, kDeviceContextSize, image.data()) != kDeviceContextSize)
        return;
    DeviceContext dc{};
    if (DCReadImage(image.data(), kDeviceContextSize, &dc) == 0 &&
        (dc.wSize != kDeviceContextSize || dc.pPrinter != nullptr || dc.pVirtualPrinter != nullptr))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_input = new qx::fuzz::SpoolInput("qx-spool-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SpoolFile* sf = g_input->Open(data, size);
    DeviceContext dc{};
    ReadPage(sf, dc);
    SFSkipBytes(sf, static_cast<WORD>(size & 0xFFFF));
    ReadContext(sf);
    SFCloseSpoolFile(sf);
    return 0;
}
