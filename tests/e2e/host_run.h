#pragma once
// The print host's program run as a person runs it, in a directory of its own: what it
// printed, what it said, and the job's pages read back.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inc/privdevmode.h"
#include "tests/support/ink_levels.h"
#include "tests/support/private_folder.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::e2e {

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A6 cards at draft quality: quick to print.
inline constexpr std::string_view kSmallPage[] = {"--paper", "A6 Card", "--quality", "draft"};

// The arguments after the small page's.
std::vector<std::string> Small(std::vector<std::string> arguments);

// A private folder of the test's own (qx::test::PrivateFolder) named for what it holds, where
// the programs the test runs keep their files.
class HostDirectory {
public:
    explicit HostDirectory(const std::string& name);
    ~HostDirectory();
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;

    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }

    // Writes a file of these bytes; returns its path.
    std::string File(const std::string& name, std::string_view bytes) const;
    std::string Png(const std::string& name, const qx::print::RgbImage& image) const;

private:
    qx::test::PrivateFolder folder_;
};

// While it lives, the folder is open to others and what the test makes is made as under a
// umask of 022, whatever the person's: a test whose runs as another user must reach what it
// made is then refused only what each case closes to that user.
class OpenToOthers {
public:
    explicit OpenToOthers(const HostDirectory& folder);
    ~OpenToOthers();
    OpenToOthers(const OpenToOthers&) = delete;
    OpenToOthers& operator=(const OpenToOthers&) = delete;

private:
    unsigned mask_;
};

// A photograph of noise: its PNG and its job are about as large as its pixels, whatever the
// compression.
qx::print::RgbImage NoisePhoto(uint32_t width, uint32_t height);

// An 8-bit RGBA PNG.
void WriteRgbaPng(const std::filesystem::path& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

// Runs the host in this process; its progress goes to `progress` when that is a terminal.
HostRun RunHost(const std::vector<std::string_view>& arguments, FILE* progress = nullptr);

// The job record the host prepares for these options (a text file to print is added), or
// nothing when the driver refuses them.
std::optional<PRIVDEVMODE> PreparedRecord(std::vector<std::string_view> arguments);

// The job's pages as ink levels at the colour resolution, each with its own raster settings.
std::vector<qx::test::InkLevels> PagesOf(const std::vector<uint8_t>& job);

// A picture the host wrote, read into an image sized once from its header: the host's own
// pictures are trusted to hold the rows their header promises, where ReadImage grows the
// image row by row against a header that lies.
qx::print::RgbImage ReadPicture(const std::filesystem::path& path);

// Writes a page picture as a job of the host leaves one, carrying the pictures' mark: a
// small one, of white paper. The name must be free.
void WriteEarlierPicture(const std::filesystem::path& path);

// Text goes to the driver as glyph images: the per-machine switch that would let it use the
// printer's own fonts is off. For a fixture's SetUpTestSuite.
void DrawTextAsGlyphs();

using qx::test::Ink;
using qx::test::InkOf;

// The spool's job directory, where jobs without a port go.
std::filesystem::path SpoolJobs();

} // namespace qx::e2e
