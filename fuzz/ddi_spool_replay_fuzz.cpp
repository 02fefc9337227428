// A front-end spool file from outside, read back as the replay reads it: the trailer, then each
// page's fields, lists and page-scan information. Damaged files must give errors, never a
// crash, and nothing may be read outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "ddi/ddi_page.h"
#include "ddi/job_end.h"
#include "inc/spool_file.h"
#include "inc/temp_file.h"
#include "platform/win/code_page.h"

namespace {

std::string g_path;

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
    char root[] = "/tmp/qx-ddi-replay-fuzz-XXXXXX";
    if (mkdtemp(root) == nullptr)
        std::abort();
    setenv("QX_ROOT", root, 1);
    g_path = std::string(root) + "/input.spf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SpoolFile* file = nullptr;
    const std::u16string name = qx::Utf8ToUtf16(g_path);
    if (SFCreateBackEndSpoolFile(&file, name.c_str()) != 0)
        std::abort();
    ddi::SpoolTrailer trailer;
    if (ddi::ReadSpoolTrailer(file, trailer) == 0)
        ReadPages(file, trailer);
    SFCloseSpoolFile(file);
    return 0;
}
