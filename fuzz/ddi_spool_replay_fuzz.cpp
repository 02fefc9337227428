// A front-end spool file from outside, read back as the replay reads it: the trailer, then each
// page's fields, lists and page-scan information. Damaged files must give errors, never a
// crash, and nothing may be read outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ddi/ddi_page.h"
#include "ddi/job_end.h"
#include "inc/spool_file.h"
#include "inc/temp_file.h"
#include "fuzz/spool_input.h"

namespace {

const qx::fuzz::SpoolInput* g_input = nullptr;

void ReadPages(SpoolFile* file, const ddi::SpoolTrailer& trailer)
{
    DeviceContext dc{};
    dc.dwFlags = kDCReplay;
    for (const SpoolPageRecord& record : trailer.records) {
        int32_t status = 0;
        DDIPage page(&dc, record.pageNumber, nullptr, &status);
        page.UnspoolPage(file, &dc, record.start, record.length);
        page.ClosePage(&dc, 0);
    }
    delete dc.pSwapFile;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_input = new qx::fuzz::SpoolInput("qx-ddi-replay-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SpoolFile* file = g_input->Open(data, size);
    ddi::SpoolTrailer trailer;
    if (ddi::ReadSpoolTrailer(file, trailer) == 0)
        ReadPages(file, trailer);
    SFCloseSpoolFile(file);
    return 0;
}
