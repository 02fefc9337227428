#include "tools/qxprint/job_sheets.h"

#include <fstream>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/print_job.h"

namespace qx::print {
namespace {

constexpr uint32_t kWidestPaperInches = 17;

} // namespace

std::optional<std::vector<uint8_t>> JobFileBytes(const std::filesystem::path& jobFile)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(jobFile, error);
    if (error)
        return std::nullopt;
    std::ifstream in(jobFile, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return bytes;
}

size_t SheetsInJob(const std::filesystem::path& jobFile, const PRIVDEVMODE& record)
{
    const std::optional<std::vector<uint8_t>> bytes = JobFileBytes(jobFile);
    if (!bytes)
        throw JobError("cannot read the job back from " + jobFile.string());
    if (qx::test::RasterComponents(*bytes).empty())
        return 0;
    // Rows are read as wide as the widest paper of either model: a sheet may be larger than
    // the job's page (a booklet's, a half-page's). Every row is decoded, none kept.
    try {
        return qx::test::CountPages(*bytes, [&](std::span<const uint8_t> configuration) {
            return qx::test::PlaneRowBytes(qx::test::ComponentsOf(configuration), kWidestPaperInches * record.pdmXRes,
                                           record.pdmXRes);
        });
    } catch (const qx::test::JobDecodeError& error) {
        throw JobError(std::string("the job's bytes do not read back: ") + error.what());
    }
}

} // namespace qx::print
