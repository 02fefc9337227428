#include "tools/qxprint/job/job_sheets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/job/print_job.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

constexpr uint32_t kWidestPaperInches = 17;

// A two-sided job whose copies take one side each prints in one pass, a side to a sheet; any
// other is printed in two passes of as many sides each, the second on the backs of the first.
JobSheets AsPrinted(size_t sides, const PRIVDEVMODE& record)
{
    constexpr WORD kOneSided = 1;
    const bool twoSided = record.pdmLayout == kLayoutBooklet || record.pdmDuplex > kOneSided;
    const size_t copies = record.dm.dmCopies > 1 ? static_cast<size_t>(record.dm.dmCopies) : 1;
    const bool bothSides = twoSided && sides > copies;
    return {sides, bothSides ? (sides + 1) / 2 : sides, bothSides};
}

} // namespace

size_t JobFileReader::Read(std::span<uint8_t> into)
{
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t count = ::pread(file_, into.data() + got, into.size() - got, offset_);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            failed_ = failed_ || count < 0;
            break;
        }
        got += static_cast<size_t>(count);
        offset_ += count;
    }
    return got;
}

std::optional<std::vector<uint8_t>> JobFileBytes(const qx::spool::WrittenFile& jobFile)
{
    struct stat info {};
    if (::fstat(jobFile.Descriptor(), &info) != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    JobFileReader reader(jobFile);
    if (reader.Read(bytes) != bytes.size())
        return std::nullopt;
    return bytes;
}

JobSheets SheetsInJob(const qx::spool::WrittenFile& jobFile, const PRIVDEVMODE& record)
{
    JobFileReader reader(jobFile);
    const qx::test::JobSource source = [&reader](std::span<uint8_t> into) { return reader.Read(into); };
    // Rows are read as wide as the widest paper of either model: a sheet may be larger than
    // the job's page (a booklet's, a half-page's). A job that never configures its raster
    // holds no page, whatever else it holds.
    bool configured = false;
    const auto rowBytesOf = [&](std::span<const uint8_t> configuration) {
        const auto components = qx::test::ComponentsOf(configuration);
        configured = configured || !components.empty();
        return qx::test::PlaneRowBytes(components, kWidestPaperInches * record.pdmXRes, record.pdmXRes);
    };
    size_t sides = 0;
    try {
        sides = qx::test::CountPages(source, rowBytesOf);
    } catch (const qx::test::JobDecodeError& error) {
        if (configured && !reader.Failed())
            throw JobError(std::string("the job's bytes do not read back: ") + error.what());
    }
    if (reader.Failed())
        throw JobError("cannot read the job back from " + Quoted(jobFile.Path()));
    return AsPrinted(configured ? sides : 0, record);
}

} // namespace qx::print
