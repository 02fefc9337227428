// PNG files as they land on disk: the mode a new file of the person's gets, and nothing left
// behind when one cannot be written.
#include "platform/window/png_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/machine_root.h"

namespace {

// The creation mask belongs to the whole process, so the fixture puts back the one it found;
// otherwise a mask set here would carry over into later tests.
class PngFileTest : public testing::Test {
protected:
    void TearDown() override { ::umask(previous_); }

    // A picture of 4 by 2 pixels in RGB. One white row of 12 bytes serves both lines, because the
    // row source ignores its y.
    void Write(const std::filesystem::path& path)
    {
        const std::vector<uint8_t> row(4 * 3, 0xFF);
        qx::window::WritePngFile(path, 4, 2, 3, [&row](uint32_t) { return row.data(); });
    }

    static mode_t ModeOf(const std::filesystem::path& path)
    {
        struct stat entry {};
        EXPECT_EQ(::stat(path.c_str(), &entry), 0) << path;
        // The file type bits of st_mode are masked off, leaving the permissions to compare.
        return entry.st_mode & 0777;
    }

    qx::test::ScopedMachineRoot root_;
    // umask can be read only by setting it, so this one call both puts 022 in force and keeps the
    // old value for TearDown.
    mode_t previous_ = ::umask(022);
};

TEST_F(PngFileTest, EachFileTakesTheCreationMaskInForceWhenItIsWritten)
{
    // The expected mode is 0666 less the bits of the mask: 0666 without 027 is 0640.
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        ::umask(c.mask);
        const auto path = root_.path() / ("mask" + std::to_string(c.mask) + ".png");
        Write(path);
        EXPECT_EQ(ModeOf(path), c.mode) << std::oct << c.mask;
        // Setting the same mask again returns the one in force without changing it.
        EXPECT_EQ(::umask(c.mask), c.mask) << "the mask is left as it was";
    }
}

TEST_F(PngFileTest, AFileThatCannotBeMadeIsReportedAndLeavesNothing)
{
    const auto directory = root_.path() / "pictures";
    std::filesystem::create_directory(directory);
    EXPECT_THROW(Write(directory / "missing" / "page.png"), qx::window::PngWriteError);
    Write(directory / "page.png");
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"page.png"}) << "no temporary stays beside the file";
}

// The picture is made, renamed and removed in the folder it was begun in, whatever becomes of
// the folder's name meanwhile: renamed, and a link to elsewhere put in its place.
TEST_F(PngFileTest, AFolderRenamedMidPictureKeepsThePicture)
{
    const auto folder = root_.path() / "pictures";
    const auto moved = root_.path() / "moved";
    const auto elsewhere = root_.path() / "elsewhere";
    const std::vector<uint8_t> row(4 * 3, 0xFF);
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "dropped");
        // The round before left a full "moved" and a link named "pictures". remove_all takes away
        // the link itself, not the folder it points to.
        for (const auto& path : {folder, moved, elsewhere})
            std::filesystem::remove_all(path);
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(elsewhere);
        {
            // The inner scope ends the file's life before the folder is listed, so in the dropped
            // round the destructor has already removed the temporary.
            qx::window::PngFile file(folder / "page.png", 4, 1, 3, 8, qx::window::PngPacking::Fast);
            file.Row(row.data());
            std::filesystem::rename(folder, moved);
            std::filesystem::create_directory_symlink(elsewhere, folder);
            if (committed) {
                EXPECT_NO_THROW(file.Commit());
            }
        }
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(moved))
            left.push_back(entry.path().filename());
        const std::vector<std::filesystem::path> kept = {"page.png"};
        EXPECT_EQ(left, committed ? kept : std::vector<std::filesystem::path>{});
        // The old path now leads here, so a writer that went by the path again would have left its
        // file in this folder.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    }
}

} // namespace
