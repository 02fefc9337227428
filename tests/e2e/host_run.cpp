/*
 * Gives the end-to-end tests a folder to work in, input files to print, and ways to run the print
 * host and read back what it made. A HostDirectory writes files and returns their paths, which go
 * into the arguments that RunHost passes to the host inside the test's own process. PagesOf and
 * ReadPicture decode a job's bytes and its pictures, while PreparedRecord goes only as far as the
 * job record.
 */
#include "tests/e2e/host_run.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/c32/percis.h"
#include "platform/win/machine_root.h"
#include "platform/win/shared_folder.h"
#include "platform/window/png_file.h"
#include "tests/e2e/host_process.h"
#include "tools/qxprint/document/images/image_reading.h"
#include "tools/qxprint/job/job_record.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/output/picture_mark.h"
#include "tools/qxprint/print_host.h"
#include "tools/qxprint/print_options.h"

namespace qx::e2e {

HostDirectory::HostDirectory(const std::string& name) : folder_("qxprint-" + name + "-")
{
    OwnFolder(Path());
}

HostDirectory::~HostDirectory()
{
    // The body runs before folder_ is destroyed, so Path() is still valid here.
    DisownFolder(Path());
}

// The umask belongs to the whole process, so other threads' files are affected too. Nested objects
// must end in reverse order for the first mask to come back; the folder's own mode stays 0755.
OpenToOthers::OpenToOthers(const HostDirectory& folder) : mask_(::umask(022))
{
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
}

OpenToOthers::~OpenToOthers()
{
    ::umask(mask_);
}

std::string HostDirectory::File(const std::string& name, std::string_view bytes) const
{
    std::ofstream(Path() / name, std::ios::binary) << bytes;
    return (Path() / name).string();
}

std::string HostDirectory::Png(const std::string& name, const qx::print::RgbImage& image) const
{
    qx::print::WritePng(Path() / name, image.width, image.height, 3, image.rgb);
    return (Path() / name).string();
}

qx::print::RgbImage NoisePhoto(uint32_t width, uint32_t height)
{
    qx::print::RgbImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    // The same size gives the same bytes on every run: the samples begin 0, 247, 238, 230, as 2 *
    // 7919 >> 5 is 494, which the cast cuts to 238.
    for (size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = static_cast<uint8_t>((i * 7919) >> 5);
    return image;
}

void WriteRgbaPng(const std::filesystem::path& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    // The rgba bytes must number width * height * 4; with a width of 3, row 2 starts at byte 24.
    qx::window::WritePngFile(path, width, height, 4, [&](uint32_t y) { return rgba.data() + size_t{y} * width * 4; });
}

void WriteEarlierPicture(const std::filesystem::path& path)
{
    const qx::FolderTakenAlone folder(path.parent_path());
    // Declared after the folder's hold, so it is destroyed first, while that hold still stands.
    qx::window::PngFile picture(folder, path, 1, 1, 1, 8, qx::window::PngPacking::Fast, qx::print::PagePictureMark());
    const uint8_t paper = 255;
    picture.Row(&paper);
    picture.Commit();
}

std::vector<std::string> Small(std::vector<std::string> arguments)
{
    // The small page's options come first, and the host refuses a setting given twice, so callers
    // must not pass --quality again.
    arguments.insert(arguments.begin(), std::begin(kSmallPage), std::end(kSmallPage));
    return arguments;
}

HostRun RunHost(const std::vector<std::string_view>& arguments, FILE* progress)
{
    std::ostringstream out;
    std::ostringstream err;
    HostRun run;
    run.status = qx::print::RunPrintHost(arguments, out, err, progress);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::optional<PRIVDEVMODE> PreparedRecord(std::vector<std::string_view> arguments)
{
    arguments.push_back("x.txt");
    const qx::print::HostOptions options = qx::print::ParseArguments(arguments);
    const std::u16string printer = qx::print::EnsurePrinter(options.job.model);
    // The choices are looked up by the name EnsurePrinter returns, so the printer comes first.
    const auto choices = qx::print::LoadModelChoices(printer);
    if (!choices)
        return std::nullopt;
    return qx::print::PrepareJobRecord(printer, qx::print::RecordChoicesFor(options.job, *choices));
}

std::vector<qx::test::InkLevels> PagesOf(const std::vector<uint8_t>& job)
{
    // Rows are read at most this wide: wider than any sheet here at 300 dots an inch.
    constexpr uint32_t kRowBound = 5100;
    std::vector<qx::test::InkLevels> pages;
    qx::test::DecodeEachPage(
        job,
        [](std::span<const uint8_t> configuration) {
            // 5100 dots at 300 an inch make 17 inches.
            return qx::test::PlaneRowBytes(qx::test::ComponentsOf(configuration), kRowBound, 300);
        },
        [&](qx::test::DecodedPage&& page, std::span<const size_t> rowBytes) { pages.emplace_back(std::move(page), rowBytes); });
    return pages;
}

namespace {

// Start must come before Row, whose offsets depend on the width it stores: at a width of 10, row 2
// begins at byte 60.
class SizedRows final : public qx::print::reading::PngRows {
public:
    explicit SizedRows(qx::print::RgbImage& image) : image_(image) {}

    void Start(uint32_t width, uint32_t height, bool) override
    {
        image_.width = width;
        image_.height = height;
        image_.rgb.resize(size_t{width} * 3 * height);
    }
    uint8_t* Row(uint32_t y) override { return image_.rgb.data() + size_t{image_.width} * 3 * y; }

private:
    qx::print::RgbImage& image_;
};

} // namespace

qx::print::RgbImage ReadPicture(const std::filesystem::path& path)
{
    qx::print::RgbImage image;
    SizedRows rows(image);
    qx::print::reading::ReadPng(path, rows, qx::print::reading::ByteOrder::Rgb);
    return image;
}

void DrawTextAsGlyphs()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // On failure this leaves only this function, before the store is written; the caller goes on.
    ASSERT_EQ(error, PerPrinterOK);
    store.StoreWord(u"UserModeText", 0);
}

std::filesystem::path SpoolJobs()
{
    return qx::MachineDirectory("spool/jobs");
}

} // namespace qx::e2e
