// Page-scan analysis on a Letter page at 300 dpi (printable 2400 x 3115, 8-pixel cells):
// registering drawn areas as the back end does for every primitive, and the black-only
// search the encapsulator makes per band.
#include <benchmark/benchmark.h>

#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace {

PUBLICPAGEDATA LetterPage()
{
    PUBLICPAGEDATA page{};
    page.pfSheet = PAPERFORMAT{2550, 3300, 75, 75, 35, 150, 75, 75, 35, 150, 0, 90};
    page.wOrientation = 1;
    page.xGdiRes = page.yGdiRes = 300;
    return page;
}

void BM_RegisterObject(benchmark::State& state)
{
    DeviceContext dc{};
    PUBLICPAGEDATA page = LetterPage();
    PageScanInfo* psi = nullptr;
    PSICreate(&dc, &page, &psi);
    const SHORT extent = static_cast<SHORT>(state.range(0));
    SHORT y = 0;
    for (auto _ : state) {
        PSIAREA area{100, y, static_cast<SHORT>(100 + extent), static_cast<SHORT>(y + extent), {1, 0, 0, 0, 0, 0}};
        PSIRegisterObject(psi, &area, &dc, &page);
        y = static_cast<SHORT>((y + 37) % 3000);
    }
    PSIDestroy(&dc, psi);
}
BENCHMARK(BM_RegisterObject)->Arg(16)->Arg(400)->Arg(2400);

// A page of text lines: black stretches of 40 pixels, every 100 pixels, with a colour
// picture in the middle; each call finds the next stretch from a band's start.
void BM_NextBlackArea(benchmark::State& state)
{
    DeviceContext dc{};
    PUBLICPAGEDATA page = LetterPage();
    PageScanInfo* psi = nullptr;
    PSICreate(&dc, &page, &psi);
    for (SHORT y = 0; y < 3100; y = static_cast<SHORT>(y + 100)) {
        PSIAREA line{0, y, 2399, static_cast<SHORT>(y + 40), {1, 0, 0, 0, 0, 0}};
        PSIRegisterObject(psi, &line, &dc, &page);
    }
    PSIAREA picture{600, 1200, 1800, 1900, {0, 1, 0, 0, 0, 0}};
    PSIRegisterObject(psi, &picture, &dc, &page);
    WORD start = 0;
    for (auto _ : state) {
        WORD first = 0, last = 0;
        PSIGetNextKArea(psi, &page, start, &first, &last, 300);
        benchmark::DoNotOptimize(first);
        start = static_cast<WORD>((start + 64) % 3100);
    }
    PSIDestroy(&dc, psi);
}
BENCHMARK(BM_NextBlackArea);

} // namespace
