// The job of the render buffer's tests, apart from the fake engine, so that tests of the real
// engine can have it too.
#include "common/csmemcollection.h"
#include "inc/spool_file.h"
#include "render/memory/rb_services.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {

RenderJob::RenderJob(DWORD recordCeiling, bool spool)
{
    dc.wValid = 1;
    dc.wSize = kDeviceContextSize;
    dc.pMemA = new CSMemCollection();
    dc.pMemB = new CSMemCollection(recordCeiling);
    dc.pCurrentPage = &page;
    dc.dwSpoolMode = spool ? 1 : 0;
    RBCreateSwapFile(&dc);
    if (spool)
        SFCreateFrontEndSpoolFile(&dc, &spoolFile, 0);
    dc.pSpoolFile = spoolFile;
}

RenderJob::~RenderJob()
{
    RBDeleteSwapFile(&dc);
    if (spoolFile != nullptr) {
        SFDeleteSpoolFile(spoolFile);
        SFCloseSpoolFile(spoolFile);
    }
    delete dc.pMemA;
    delete dc.pMemB;
}

} // namespace qx::render::test
