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
    std::ifstream in(jobFile, std::ios::binary);
    if (!in.is_open())
        throw JobError("cannot read the job back from " + jobFile.string());
    const qx::test::JobSource source = [&in](std::span<uint8_t> into) {
        in.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        return static_cast<size_t>(in.gcount());
    };
    // Rows are read as wide as the widest paper of either model: a sheet may be larger than
    // the job's page (a booklet's, a half-page's). A job that never configures its raster
    // holds no page, whatever else it holds.
    bool configured = false;
    const auto rowBytesOf = [&](std::span<const uint8_t> configuration) {
        const auto components = qx::test::ComponentsOf(configuration);
        configured = configured || !components.empty();
        return qx::test::PlaneRowBytes(components, kWidestPaperInches * record.pdmXRes, record.pdmXRes);
    };
    size_t sheets = 0;
    try {
        sheets = qx::test::CountPages(source, rowBytesOf);
    } catch (const qx::test::JobDecodeError& error) {
        if (configured)
            throw JobError(std::string("the job's bytes do not read back: ") + error.what());
    }
    if (in.bad())
        throw JobError("cannot read the job back from " + jobFile.string());
    return configured ? sheets : 0;
}

} // namespace qx::print
