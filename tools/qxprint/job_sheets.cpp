#include "tools/qxprint/job_sheets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/print_job.h"

namespace qx::print {

size_t SheetsInJob(const std::filesystem::path& jobFile, const PRIVDEVMODE& record)
{
    std::ifstream in(jobFile, std::ios::binary);
    if (!in.is_open())
        throw JobError("cannot read the job back from " + jobFile.string());
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto components = qx::test::RasterComponents(bytes);
    const uint32_t bound = std::max(record.pdmPageWidth, record.pdmPageHeight);
    const std::vector<size_t> rowBytes = qx::test::PlaneRowBytes(components, bound, record.pdmXRes);
    if (rowBytes.empty())
        return 0;
    try {
        return qx::test::DecodeJob(bytes, rowBytes).pages.size();
    } catch (const qx::test::JobDecodeError& error) {
        throw JobError(std::string("the job's bytes do not read back: ") + error.what());
    }
}

} // namespace qx::print
