/*
 * Wires a device context, spool-job state, job and page together by hand so that drawing groups
 * can be run without a real printer. The constructor installs a recorder that counts outputs and
 * images, then fills in the page and creates its scan. Group points the state at the caller's
 * chunks, after which an unpacker can be called with the context. The parts hold plain pointers to
 * one another, so the destructor takes them down in a set order.
 */
#pragma once
// A job with one page of two render planes for fuzz targets and benchmarks: the drawing calls
// run through the real unpackers, mapping and marking into a recorder that drops everything.
#include <cstdlib>
#include <memory>
#include <vector>

#include "ddi/ddi_job.h"
#include "ddi/ddi_page.h"
#include "ddi/draw/plane_recorder.h"
#include "inc/page_scan.h"

namespace ddi::draw::testing {

class NoPlanes final : public PlaneRecorder {
public:
    WORD Output(void*, DeviceContext*, WORD, WORD, const KVPOINT*, void*, void*, const DRAWMODE*, const KVRECT*,
                const _tagKVPENSTYLE*, const void*, void*) override
    {
        ++outputs;
        return 1;
    }
    WORD StretchDIBits(void*, DeviceContext*, INT, SHORT, SHORT, WORD, WORD, WORD, WORD, WORD srcWidth,
                       WORD srcHeight, const void* bits, const BITMAPINFO*, INT*, DWORD, void*, const DRAWMODE*,
                       const KVRECT*, void*, INT) override
    {
        ++images;
        lastBits = bits;
        // Answers with the source's row count, as a complete StretchDIBits does; a source of width
        // 0 gets 1.
        return srcWidth != 0 ? srcHeight : 1;
    }
    DWORD RealizeObject(void*, DeviceContext*, SHORT, void*, void*) override { return 16; }
    int32_t NTTextOut(void*, DeviceContext*, const BYTE*, Res_2d, const WCHAR*, const KVRECT*) override { return 1; }

    size_t outputs = 0;
    size_t images = 0;
    // Only the address is kept: compare it, but do not read through it once the caller's bits are
    // gone.
    const void* lastBits = nullptr;
};

class TestJob {
public:
    explicit TestJob(WORD blackRes = 600, WORD colourRes = 300)
    {
        SetPlaneRecorder(&planes);
        dc.wValid = 1;
        dc.wSize = kDeviceContextSize;
        dc.pSpoolJobState = state.get();
        dc.pJobData = &job;
        dc.dwPageScanMode = kScanBandsFromPrintMode;
        state->brushList = &brushes;
        PUBLICPAGEDATA& pd = page.pageData;
        pd.pfSheet.dwWidth = 2400;
        pd.pfSheet.dwHeight = 3200;
        pd.pfPage = pd.pfSheet;
        pd.xGdiRes = pd.yGdiRes = 300;
        pd.xDeviceRes = pd.yDeviceRes = blackRes;
        pd.xResB = pd.yResB = colourRes;
        // The scan is created from the page data, so the sheet size and resolutions are filled in
        // before this call.
        PSICreate(&dc, &pd, &page.pageScan);
        page.black.kind = blackRes == 600 ? 8 : 0;
        page.black.device = std::make_unique<BYTE[]>(1);
        page.colour.kind = 1;
        page.colour.device = std::make_unique<BYTE[]>(1);
        job.currentPage = &page;
        job.passCounter = 1;
        job.blackPlaneCode = 1;
        job.colourPlaneCode = 2;
        dc.pCurrentPage = &page;
        dc.pPageData = &page.pageData;
    }
    ~TestJob()
    {
        // The drawing state goes while the context, page and recorder still exist. The brushes
        // need std::free because PackBrush gets each one as a single calloc block. The recorder is
        // a member, so it is unhooked before it is destroyed.
        job.drawing.reset();
        PSIDestroy(&dc, page.pageScan);
        while (void* brush = brushes.GetHead())
            std::free(brush);
        SetPlaneRecorder(nullptr);
    }
    TestJob(const TestJob&) = delete;
    TestJob& operator=(const TestJob&) = delete;

    // The group's chunks (which must outlive the call that reads them), the reader at its start.
    void Group(const std::vector<std::vector<BYTE>>& chunks)
    {
        state->chunkCount = static_cast<WORD>(chunks.size());
        for (size_t i = 0; i < chunks.size(); ++i) {
            // The state wants mutable bytes, and the text calls do write into a packet while they
            // run, so the chunks must be writable memory.
            state->chunks[i] = const_cast<BYTE*>(chunks[i].data());
            state->chunkSizes[i] = static_cast<DWORD>(chunks[i].size());
        }
        state->readIndex = 0;
        state->readPos = chunks.empty() ? nullptr : chunks[0].data();
    }

    NoPlanes planes;
    std::unique_ptr<DDISpoolJobState> state = std::make_unique<DDISpoolJobState>();
    DDIJobData job;
    List brushes;
    DeviceContext dc{};
    DDIPage page{nullptr, 0, nullptr, nullptr};
};

} // namespace ddi::draw::testing
