// Printer bytes read back by the test decoder: whatever the bytes, the decoder gives a job
// or a decode error, and every decoded plane row has the width asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/support/pcl_job_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr size_t kRowBytes[] = {16, 8};
    try {
        const auto job = qx::test::DecodeJob({data, size}, kRowBytes);
        for (const auto& page : job.pages) {
            for (size_t p = 0; p < page.planes.size(); ++p) {
                const size_t width = kRowBytes[p == 0 ? 0 : 1];
                if (page.planes[p].rows.size() != page.rowCount)
                    std::abort();
                for (const auto& row : page.planes[p].rows) {
                    if (row.size() != width)
                        std::abort();
                }
            }
        }
    } catch (const qx::test::JobDecodeError&) {
    }
    return 0;
}
