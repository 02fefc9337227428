// WritePrinter as the output path calls it: one 16,384-byte buffer per call into an
// open job, to a job file in the spool directory and to a character device. Each call
// also looks up whether the job is being deleted, so this is the spooler's cost per
// buffer of printer bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_root.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace {

constexpr DWORD kBufferBytes = 16384;

void WriteBuffers(benchmark::State& state, const char16_t* port)
{
    qx::bench::BenchRoot root;
    qx::spool::DriverInstall driver;
    driver.name = u"QX7";
    driver.driverPath = u"libqeltakmd.so";
    if (qx::spool::InstallDriver(driver) != ERROR_SUCCESS ||
        qx::spool::AddPrinter(u"QX7 Series", u"QX7", port, PRINTER_ATTRIBUTE_LOCAL) != ERROR_SUCCESS) {
        state.SkipWithError("spooler set-up failed");
        return;
    }
    HANDLE printer = nullptr;
    OpenPrinterW(u"QX7 Series", &printer, nullptr);
    qx::bench::StartRawDocument(printer, u"Bench");
    std::vector<BYTE> buffer(kBufferBytes, 0x5A);
    for (auto _ : state) {
        DWORD written = 0;
        benchmark::DoNotOptimize(WritePrinter(printer, buffer.data(), kBufferBytes, &written));
    }
    AbortPrinter(printer);
    ClosePrinter(printer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferBytes);
}

void BM_WritePrinterToJobFile(benchmark::State& state) { WriteBuffers(state, u"LPT1:"); }
void BM_WritePrinterToDevice(benchmark::State& state) { WriteBuffers(state, u"/dev/null"); }

BENCHMARK(BM_WritePrinterToJobFile);
BENCHMARK(BM_WritePrinterToDevice);

} // namespace
