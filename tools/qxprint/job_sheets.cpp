#include "tools/qxprint/job_sheets.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/print_job.h"

namespace qx::print {
namespace {

constexpr uint32_t kWidestPaperInches = 17;

} // namespace

size_t SheetsInJob(const std::filesystem::path& jobFile, const PRIVDEVMODE& record)
{
    std::ifstream in(jobFile, std::ios::binary);
    if (!in.is_open())
        throw JobError("cannot read the job back from " + jobFile.string());
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (qx::test::RasterComponents(bytes).empty())
        return 0;
    // Rows are read as wide as the widest paper of either model: a sheet may be larger than
    // the job's page (a booklet's, a half-page's). Pages are only counted, never kept.
    size_t sheets = 0;
    try {
        qx::test::DecodeEachPage(
            bytes,
            [&](std::span<const uint8_t> configuration) {
                return qx::test::PlaneRowBytes(qx::test::ComponentsOf(configuration),
                                               kWidestPaperInches * record.pdmXRes, record.pdmXRes);
            },
            [&](qx::test::DecodedPage&&, std::span<const size_t>) { ++sheets; });
    } catch (const qx::test::JobDecodeError& error) {
        throw JobError(std::string("the job's bytes do not read back: ") + error.what());
    }
    return sheets;
}

} // namespace qx::print
