// The page pictures beside the files of the person and of others: a picture never replaces
// the job's own file, another user's file, a link or a folder, and never goes into a folder
// other than the one the job took.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tests/support/creation_mask.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/output/page_pictures.h"
#include "tools/qxprint/output/printed_sheet.h"

namespace {

namespace fs = std::filesystem;
using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::RunHost;

constexpr uid_t kOtherUser = 65534;

class HostPictureFiles : public testing::Test {
protected:
    // Prints the text with pictures into `pages`; the job goes to `port`.
    HostRun PrintWithPictures(const std::string& port, const fs::path& pages, const std::string& text = "1\n")
    {
        const std::string file = dir_.File("text.txt", text);
        return RunHost({"--paper", "A6 Card", "--quality", "draft", "--port", port, "--png-pages", pages.string(), file});
    }

    // A job of `pages` pages in job.prn, without pictures.
    std::string Job(int pages)
    {
        const std::string job = (dir_ / "job.prn").string();
        std::string text = "1\n";
        for (int page = 2; page <= pages; ++page)
            text += "\f" + std::to_string(page) + "\n";
        const HostRun run = RunHost({"--paper", "A6 Card", "--quality", "draft", "--port", job, dir_.File("job.txt", text)});
        EXPECT_EQ(run.status, 0) << run.err;
        return job;
    }

    // The sheet a job of `record` prints on, which its pictures show.
    static PAPERFORMAT SheetOf(const PRIVDEVMODE& record)
    {
        const auto sheet = qx::print::PrintedSheet(qx::print::EnsurePrinter(qx::print::Model::Qx7), record,
                                                   static_cast<WORD>(record.dm.dmPaperSize));
        EXPECT_TRUE(sheet);
        return sheet.value_or(PAPERFORMAT{});
    }

    // The bytes of every file in the folder, by name.
    static std::map<std::string, std::vector<uint8_t>> Contents(const fs::path& folder)
    {
        std::map<std::string, std::vector<uint8_t>> contents;
        for (const std::string& name : FileNamesIn(folder))
            contents[name] = fs::is_regular_file(fs::symlink_status(folder / name)) ? FileBytes(folder / name)
                                                                                   : std::vector<uint8_t>{};
        return contents;
    }

    qx::e2e::HostDirectory dir_{"picture-files"};
};

// A port file in the pictures' folder under a picture's name, new or the person's own, as
// named or through a link, and whatever page it would be: refused before anything prints, and
// the folder left as it was.
TEST_F(HostPictureFiles, APortFileUnderAPicturesNameIsRefusedBeforePrinting)
{
    const fs::path pages = dir_ / "pages";
    fs::create_directories(pages);
    dir_.File("pages/page1.png", "mine\n");
    dir_.File("pages/page3.png", "mine too\n");
    fs::create_symlink(pages / "page2-magenta.png", dir_ / "linked.prn");
    const auto before = Contents(pages);
    const struct {
        std::string port;
        std::string replaced;
    } cases[] = {
        {(pages / "page1.png").string(), "page1.png"},
        {(pages / "page1-cyan.png").string(), "page1-cyan.png"},
        {(pages / "page3.png").string(), "page3.png"},
        {(dir_ / "linked.prn").string(), "page2-magenta.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const HostRun run = PrintWithPictures(c.port, pages);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qxprint: the page pictures would replace " + (pages / c.replaced).string() +
                               ", the file the job is written to: give --png-pages another folder, or --port another "
                               "file\n");
        EXPECT_EQ(Contents(pages), before);
    }
}

// As root, in a folder everyone may write (sticky, as /tmp is), another user's file under a
// picture's name: refused before anything prints, naming the file, whatever page it is, and
// the file left as it was.
TEST_F(HostPictureFiles, AnotherUsersFileUnderAPicturesNameIsRefusedBeforePrinting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a file to another user";
    const fs::path shared = dir_ / "shared";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    for (const std::string name : {"page1.png", "page1-yellow.png", "page7.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::chown(dir_.File("shared/" + name, "theirs\n").c_str(), kOtherUser, kOtherUser), 0);
        const auto before = Contents(shared);
        const HostRun run = PrintWithPictures((dir_ / "job.prn").string(), shared);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qxprint: the page pictures would replace " + (shared / name).string() +
                               ", a file of another user: give --png-pages another folder\n");
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
        EXPECT_EQ(Contents(shared), before);
        fs::remove(shared / name);
    }
}

// A link or a folder of the person's under a picture's name is no earlier picture: it is
// neither swept nor replaced, and the job is refused before it prints.
TEST_F(HostPictureFiles, ALinkOrAFolderUnderAPicturesNameIsRefusedBeforePrinting)
{
    const fs::path pages = dir_ / "pages";
    fs::create_directories(pages);
    dir_.File("kept.txt", "kept\n");
    const struct {
        std::string name;
        const char* what;
    } cases[] = {{"page1.png", "a link"}, {"page2-black.png", "a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.what) == "a link")
            fs::create_symlink(dir_ / "kept.txt", pages / c.name);
        else
            fs::create_directory(pages / c.name);
        const HostRun run = PrintWithPictures((dir_ / "job.prn").string(), pages);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qxprint: the page pictures would replace " + (pages / c.name).string() + ", " + c.what +
                               ": give --png-pages another folder\n");
        EXPECT_EQ(FileNamesIn(pages), std::set<std::string>{c.name});
        fs::remove(pages / c.name);
    }
    EXPECT_EQ(FileBytes(dir_ / "kept.txt"), (std::vector<uint8_t>{'k', 'e', 'p', 't', '\n'}));
}

// A file that takes a picture's name after the folder was taken (another user's, where the
// host runs as root) is never replaced: that picture fails, naming the file, and is not listed.
TEST_F(HostPictureFiles, AFileThatTakesAPicturesNameMeanwhileIsNeverReplaced)
{
    const std::string job = Job(1);
    const auto record = qx::e2e::PreparedRecord({"--paper", "A6 Card", "--quality", "draft"});
    ASSERT_TRUE(record);
    const fs::path pages = dir_ / "pages";
    const qx::print::PictureFolder folder(pages, {});
    const std::string theirs = dir_.File("pages/page1-cyan.png", "theirs\n");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    }
    std::set<std::string> listed;
    try {
        qx::print::WritePagePictures(FileBytes(job), *record, SheetOf(*record), folder,
                                     [&](const fs::path& path) { listed.insert(path.filename().string()); });
        ADD_FAILURE() << "the pictures were all written";
    } catch (const qx::print::PictureError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + theirs +
                                                 ": another file took its name while it was written, and is left as it "
                                                 "is: move that file away and write it again");
    }
    EXPECT_EQ(listed, (std::set<std::string>{"page1.png", "page1-black.png"}));
    EXPECT_EQ(FileNamesIn(pages), (std::set<std::string>{"page1.png", "page1-black.png", "page1-cyan.png"}));
    EXPECT_EQ(FileBytes(theirs), (std::vector<uint8_t>{'t', 'h', 'e', 'i', 'r', 's', '\n'}));
}

// A new job file and its new pictures are the person's output: they get one mode, the one the
// person's creation mask gives new files, whatever the mask. A port file printed over keeps
// its own mode; its new pictures still get the mask's.
TEST_F(HostPictureFiles, ANewJobFileAndItsPicturesGetTheModeTheMaskGives)
{
    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    const std::string kept = dir_.File("kept.prn", "an earlier job");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const qx::test::ScopedCreationMask masked(mask);
        const mode_t given = 0666 & ~mask;
        for (const std::string& port : {(dir_ / ("new" + std::to_string(mask) + ".prn")).string(), kept}) {
            SCOPED_TRACE(port);
            const fs::path pages = dir_ / ("pages" + std::to_string(mask));
            const HostRun run = PrintWithPictures(port, pages);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(modeOf(port), port == kept ? 0640u : given);
            ASSERT_EQ(FileNamesIn(pages).size(), 5u);
            for (const std::string& picture : FileNamesIn(pages))
                EXPECT_EQ(modeOf(pages / picture), given) << picture;
        }
    }
}

// The folder taken, then renamed, and a link of its name put to another folder, or nothing in
// its place: no picture goes anywhere but into the folder taken, none is listed where it is
// not, and the person is told in words.
TEST_F(HostPictureFiles, PicturesGoOnlyIntoTheFolderTaken)
{
    const std::string job = Job(2);
    const auto record = qx::e2e::PreparedRecord({"--paper", "A6 Card", "--quality", "draft"});
    ASSERT_TRUE(record);
    const fs::path pages = dir_ / "pics";
    const fs::path moved = dir_ / "pics.old";
    const fs::path other = dir_ / "other";
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "a link in its place" : "nothing in its place");
        for (const fs::path& folder : {pages, moved, other})
            fs::remove_all(folder);
        fs::create_directories(other);
        const qx::print::PictureFolder folder(pages, {});
        fs::rename(pages, moved);
        if (linked)
            fs::create_directory_symlink(other, pages);
        std::vector<fs::path> listed;
        try {
            qx::print::WritePagePictures(FileBytes(job), *record, SheetOf(*record), folder,
                                         [&](const fs::path& path) { listed.push_back(path); });
            ADD_FAILURE() << "the pictures were written";
        } catch (const qx::print::PictureError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the folder " + pages.string() +
                          " was moved or replaced while the page pictures were written: those written went with it, "
                          "and none is listed; print again, and leave the folder in place until the job is done");
        }
        EXPECT_EQ(listed, std::vector<fs::path>{});
        EXPECT_EQ(FileNamesIn(other), std::set<std::string>{});
        fs::remove(pages);
    }
}

} // namespace
