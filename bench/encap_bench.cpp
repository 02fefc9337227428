// A full A4 page at 300 dpi in four single-bit planes through the encapsulator into a spool
// job: the cost of commands, compression and the output path per page, with the bytes the
// page costs on the wire.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_root.h"
#include "common/c32/csperprinter.h"
#include "engine/encap/pcldencp.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/spool_job_state.h"
#include "inc/vp_cap.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace {

// The same name is used to add the printer, to build the CSPerPrinter and to open the handle, so
// all three reach one printer.
constexpr char16_t kPrinterName[] = u"Bench QX7";
constexpr char16_t kModel[] = u"KV QX7 Series Printer";
// One bit per dot, so 2480 / 8 = 310 bytes. The width and the 3508 rows are A4 at 300 dpi, and
// have to change together with the resolution passed in SendPage.
constexpr size_t kRowBytes = 310;  // 2480 dots
constexpr int kRows = 3508;
constexpr WORD kPlanes = 4;

// Unlike a set-up that tolerates leftovers, this one fails when the printer already exists, so it
// relies on the fresh root made by its caller. The && keeps the printer from being added without
// its driver.
bool InstallQx7()
{
    qx::spool::DriverInstall driver;
    driver.name = kModel;
    const std::string directory = QX_BENCH_DRIVER_DIR;
    driver.directory = std::u16string(directory.begin(), directory.end());
    driver.driverPath = u"libqeltakmd.so";
    driver.dataFile = u"libqeltamon.so";
    driver.configFile = u"libqeltagui.so";
    return qx::spool::InstallDriver(driver) == ERROR_SUCCESS &&
           qx::spool::AddPrinter(kPrinterName, kModel, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL) == ERROR_SUCCESS;
}

// Text-like rows: short runs of ink with blank bands between lines of text.
std::vector<std::vector<BYTE>> PageRows()
{
    // The fixed seed gives the same page in every run, which keeps times and wire sizes
    // comparable.
    std::mt19937 random(7);
    std::vector<std::vector<BYTE>> rows(kRows * kPlanes, std::vector<BYTE>(kRowBytes));
    for (int y = 0; y < kRows; ++y) {
        // Rows 40 to 59 of every 60 stay zero in all planes, so a third of each such block is
        // blank: row 45 is empty, row 60 has ink again.
        if (y % 60 >= 40) {
            continue;
        }
        for (WORD p = 0; p < kPlanes; ++p) {
            // Planes of one row lie next to each other: row 2, plane 1 is entry 2 * 4 + 1 = 9.
            // SendPage uses the same index.
            auto& row = rows[static_cast<size_t>(y) * kPlanes + p];
            for (size_t x = 0; x < kRowBytes; ++x) {
                row[x] = (random() % 8 == 0) ? static_cast<BYTE>(random()) : 0;
            }
        }
    }
    return rows;
}

// Sends one page in the order the encapsulator is driven here: page log, page, raster, then for
// each row a row block followed by its planes from 0 to 3. The page is ended before its log.
void SendPage(Encapsulator& encap, DeviceContext& dc, PUBLICPAGEDATA& page, std::vector<std::vector<BYTE>>& rows)
{
    encap.StartPageLog(&dc, &page);
    encap.StartPage(&dc, &page, 0, 0, 300);
    RASTERMODE mode{kPlanes, {{300, 300, 1}, {300, 300, 1}}};
    encap.BeginRaster(&dc, &page, &mode, 0);
    for (int y = 0; y < kRows; ++y) {
        SHORT last = kPlanes - 1;
        encap.StartRowBlock(&dc, kPlanes, 1, &last, 0);
        for (WORD p = 0; p < kPlanes; ++p) {
            auto& row = rows[static_cast<size_t>(y) * kPlanes + p];
            encap.SendPlaneRow(&dc, row.data(), static_cast<int>(kRowBytes), 1, p);
        }
    }
    encap.EndPage(&dc);
    encap.EndPageLog(&dc);
}

// Installation, capabilities, encapsulator and page data are made once; each timed pass is a whole
// spool job of one page, from opening the printer to closing it.
void BM_EncapsulateA4Page(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    if (!InstallQx7()) {
        state.SkipWithError("printer not installed");
        return;
    }
    PerPrinterErr error = PerPrinterOK;
    CSPerPrinter printer(error, nullptr, kPrinterName);
    VPCapabilities* caps = nullptr;
    Encapsulator* made = nullptr;
    // The order matters: the printer's error is tested before the capabilities are asked for, and
    // these must be there before the encapsulator is created from them.
    if (error != PerPrinterOK || VPCapabilities::VPCapGetPointer(caps, printer) != 0 ||
        CreateEncapsulator(&made, caps, printer) != 0) {
        state.SkipWithError("no encapsulator");
        return;
    }
    // Takes ownership of the encapsulator. Declared after printer, it is destroyed first, while
    // the printer it was created from still exists.
    std::unique_ptr<Encapsulator> encap(made);
    auto rows = PageRows();
    PUBLICPAGEDATA page{};
    page.abPrivate.wQuality = 1;
    page.abPrivate.wMediaId = 0x0C00;
    page.wPaperSize = 9;
    page.wSource = 7;
    page.printMode.wPlaneCount = kPlanes;
    for (WORD p = 0; p < kPlanes; ++p) {
        page.printMode.planes[p] = {2, 300, 300, 1};
    }
    uintmax_t wireBytes = 0;
    for (auto _ : state) {
        // Job state and device context start from zero in every pass, so nothing carries over
        // between jobs except the encapsulator, the page data and the rows.
        SpoolJobState head{};
        OpenPrinterW(kPrinterName, &head.hPrinter, nullptr);
        DeviceContext dc{};
        dc.pPrinter = &printer;
        dc.pCapabilities = caps;
        dc.pSpoolJobState = &head;
        dc.dwSpoolerByName = 1;
        // Needs the handle opened above; the job id is also what finds the job file after the job
        // has ended.
        dc.dwJobId = qx::bench::StartRawDocument(head.hPrinter, u"bench");
        dc.wCopies = 1;
        dc.pPageData = &page;
        encap->StartJob(&dc);
        SendPage(*encap, dc, page, rows);
        encap->EndJob(&dc, 0);
        EndDocPrinter(head.hPrinter);
        ClosePrinter(head.hPrinter);
        // Measuring and deleting the file are kept out of the timing, and wait until the document
        // is ended and the printer closed.
        state.PauseTiming();
        if (const auto path = qx::spool::JobFilePath(dc.dwJobId))
            wireBytes = qx::bench::RemoveJobFile(*path);
        state.ResumeTiming();
    }
    // Throughput counts the uncompressed planes, 3508 * 4 * 310 = 4,349,920 bytes a page. The wire
    // size is a separate counter, taken from the last job; a job holds one page, so it needs no
    // division.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRows * kPlanes * kRowBytes));
    state.counters["wire_bytes_per_page"] = static_cast<double>(wireBytes);
}
BENCHMARK(BM_EncapsulateA4Page)->Unit(benchmark::kMillisecond);

} // namespace
