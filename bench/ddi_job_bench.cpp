// The graphics back end's job flow: packets per second through reassembly and dispatch, and a
// spool-mode job of N pages x 3 collated copies written, replayed and printed, with the time
// per printed page and the process's peak memory (flat when the page count grows).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "bench/bench_root.h"
#include "ddi/ddi_job.h"
#include "ddi/packet_gather.h"
#include "ddi/winnt/spooler_entry.h"
#include "inc/km_packets.h"
#include "kmd/default_record.h"
#include "platform/spool/spool_admin.h"

namespace {

using kmdtest::Bytes;

// Makes a packet of size bytes in all: the type word, then zeros. The size must be at least 4,
// since size - 4 is unsigned and would wrap; a size of exactly 4 gives a bare type word.
std::vector<BYTE> Chunk(DWORD type, size_t size)
{
    std::vector<BYTE> chunk = Bytes().U32(type).Zeros(size - 4).Data();
    return chunk;
}

// A small drawing group (a line and its clip) and a bulk group (a blit and its bits in
// pieces), on a job whose drawing packets go to the back end's unmapped drawing.
void BM_PacketReassemblyAndDispatch(benchmark::State& state)
{
    HANDLE job = ddi::KVDrvSplStartDoc(nullptr, 1, 1);
    auto* dc = static_cast<DeviceContext*>(job);
    // No KM_STARTDOC packet is sent in this benchmark, so the size field is filled in by hand; it
    // is set to 0 again before the job is closed.
    dc->wSize = kDeviceContextSize;
    // The line packet lacks the group-complete flag and the clip packet carries it, so the two
    // writes form one group. The blit and surface packets pair up the same way.
    std::vector<BYTE> line = Chunk(KM_LINETO, 56);
    std::vector<BYTE> clip = Chunk(KM_CLIP | kKMGroupComplete, 33);
    std::vector<BYTE> blit = Chunk(KM_BITBLT, 88);
    const DWORD bits = 4 * 0x10000;
    // A 42-byte packet that announces the bit count, 262144, at offset 12. The bits themselves
    // follow in separate writes.
    std::vector<BYTE> surface = Bytes().U32(KM_SURFACE | kKMGroupComplete).Zeros(8).U32(bits).Zeros(22).U32(4).Data();
    std::vector<BYTE> piece(bits / 4, 0x5A);
    DWORD written = 0;
    uint64_t packets = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            ddi::DrvSplWritePrinter(job, line.data(), static_cast<DWORD>(line.size()), &written);
            ddi::DrvSplWritePrinter(job, clip.data(), static_cast<DWORD>(clip.size()), &written);
        }
        ddi::DrvSplWritePrinter(job, blit.data(), static_cast<DWORD>(blit.size()), &written);
        ddi::DrvSplWritePrinter(job, surface.data(), static_cast<DWORD>(surface.size()), &written);
        // The pieces carry no type word, so their sizes must add up to the announced count: 4 *
        // 65536 = 262144.
        for (int i = 0; i < 4; ++i)
            ddi::DrvSplWritePrinter(job, piece.data(), static_cast<DWORD>(piece.size()), &written);
        // Counts writes, not groups: 128 for the lines and clips, then the blit, the surface and
        // four pieces, 134 per pass.
        packets += 64 * 2 + 6;
    }
    state.SetItemsProcessed(static_cast<int64_t>(packets));
    dc->wSize = 0;
    ddi::DrvSplClose(job);
}
BENCHMARK(BM_PacketReassemblyAndDispatch);

constexpr char16_t kPrinter[] = u"QX7 bench";

// The driver goes in before the printer that names it. A printer that already exists counts as
// success, so a repeated set-up in the same root still passes.
bool InstallPrinter()
{
    qx::spool::DriverInstall driver;
    driver.name = u"KV QX7 Series Printer";
    driver.directory = QX_BENCH_DRIVER_DIR;
    driver.driverPath = u"libqeltakmd.so";
    driver.dataFile = u"libqeltamon.so";
    driver.configFile = u"libqeltagui.so";
    if (qx::spool::InstallDriver(driver) != ERROR_SUCCESS)
        return false;
    const LONG status = qx::spool::AddPrinter(kPrinter, driver.name, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    return status == ERROR_SUCCESS || status == ERROR_PRINTER_ALREADY_EXISTS;
}

// Takes the chunk by value so that callers can pass a temporary and the write still gets a
// non-const pointer. The count in written matters to the caller, which reads an answer from it.
BOOL Send(HANDLE job, std::vector<BYTE> chunk, DWORD& written)
{
    return ddi::DrvSplWritePrinter(job, chunk.data(), static_cast<DWORD>(chunk.size()), &written);
}

// One job of `pages` pages in spool mode, 3 collated copies; false when a write fails.
bool PrintSpooledJob(HANDLE printer, int pages)
{
    const DWORD jobId = qx::bench::StartRawDocument(printer, u"bench");
    PRIVDEVMODE record = kmdtest::LetterRecord();
    record.pdmFlags |= 0x01;
    record.dm.dmCopies = 3;
    record.dm.dmCollate = 1;
    HANDLE job = ddi::KVDrvSplStartDoc(printer, jobId, 1);
    DWORD written = 0;
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    // The start packet is the type word, the whole devmode record and a zero DWORD.
    bool ok = Send(job, Bytes().U32(KM_STARTDOC | kKMGroupComplete).Append(std::vector<BYTE>(bytes, bytes + sizeof record)).U32(0).Data(),
                   written) != FALSE;
    for (int page = 0; page < pages && ok; ++page) {
        ok = Send(job, Chunk(KM_STARTPAGE | kKMGroupComplete, 4), written) != FALSE;
        ok = ok && Send(job, Chunk(KM_STARTBANDING | kKMGroupComplete, 4), written) != FALSE;
        // The count left by the KM_STARTBANDING write serves as its answer: 1 means a single band
        // pass, any other value two. It must be read here, before the KM_NEXTBAND writes overwrite
        // it.
        const int passes = written == 1 ? 1 : 2;
        for (int pass = 0; pass < passes && ok; ++pass)
            ok = Send(job, Chunk(KM_NEXTBAND | kKMGroupComplete, 4), written) != FALSE;
    }
    // DrvSplEndDoc stands on the left of the && so that it runs even after a failed write; the
    // close calls and the file removal below are not conditional on ok either.
    ok = ddi::DrvSplEndDoc(job) != FALSE && ok;
    ddi::DrvSplClose(job);
    EndDocPrinter(printer);
    if (const auto path = qx::spool::JobFilePath(jobId))
        qx::bench::RemoveJobFile(*path);
    return ok;
}

// The value is the high-water mark of the whole process, in kilobytes on Linux. It never falls, so
// a run also shows the peak of the benchmarks that ran before it.
long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_SpoolModeJobWrittenAndReplayed(benchmark::State& state)
{
    // Must come before InstallPrinter, so that the driver and printer are set up under this run's
    // own root.
    qx::bench::BenchRoot root;
    HANDLE printer = nullptr;
    if (!InstallPrinter() || !OpenPrinterW(kPrinter, &printer, nullptr)) {
        state.SkipWithError("no printer");
        return;
    }
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Leaves the loop with break instead of return, so that the printer handle is still closed
        // below.
        if (!PrintSpooledJob(printer, pages)) {
            state.SkipWithError("the job failed");
            break;
        }
    }
    ClosePrinter(printer);
    state.SetItemsProcessed(state.iterations() * pages * 3);
    // Rate and invert together give seconds per printed page: 10 pages in 3 copies taking 0.6 s
    // are 50 pages per second, shown as 0.02.
    state.counters["page_time_s"] = benchmark::Counter(static_cast<double>(state.iterations() * pages * 3),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}
BENCHMARK(BM_SpoolModeJobWrittenAndReplayed)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
