// The page pictures beside the files of the person and of others: a picture never replaces
// the job's own file, another user's file, a link or a folder, and never goes into a folder
// other than the one the job took.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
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

// Why a file of a picture's name that is no earlier picture of the person's keeps the pictures
// out of the folder, between what it is and what to do.
const std::string kOnlyEarlierPictures =
    ": page pictures are written only where every file of such a name is a picture of an earlier job, which the job "
    "removes: ";

// A page picture's bytes without the text chunk that marks it, as the host wrote its pictures
// before it marked them.
std::vector<uint8_t> WithoutMark(const std::vector<uint8_t>& picture)
{
    std::vector<uint8_t> unmarked(picture.begin(), picture.begin() + 8);
    for (size_t at = 8; at + 8 <= picture.size();) {
        const size_t length = size_t{picture[at]} << 24 | size_t{picture[at + 1]} << 16 | size_t{picture[at + 2]} << 8 |
                              picture[at + 3];
        const size_t end = std::min(picture.size(), at + 12 + length);
        if (std::string(picture.begin() + at + 4, picture.begin() + at + 8) != "tEXt")
            unmarked.insert(unmarked.end(), picture.begin() + at, picture.begin() + end);
        at = end;
    }
    return unmarked;
}

// Removes the folder `name` of `parent` with all it holds, each level through the descriptor
// of the one above it: a name past the longest path is never used whole.
void RemoveTree(int parent, const std::string& name)
{
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (DIR* listing = folder >= 0 ? ::fdopendir(folder) : nullptr) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string inside = entry->d_name;
            if (inside != "." && inside != ".." && ::unlinkat(folder, inside.c_str(), 0) != 0)
                RemoveTree(folder, inside);
        }
        ::closedir(listing);
    }
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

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

    // The bytes of every file in the folder, by name; of a file too large to read, its size.
    static std::map<std::string, std::vector<uint8_t>> Contents(const fs::path& folder)
    {
        std::map<std::string, std::vector<uint8_t>> contents;
        for (const std::string& name : FileNamesIn(folder)) {
            const fs::path file = folder / name;
            if (!fs::is_regular_file(fs::symlink_status(file)))
                contents[name] = {};
            else if (const std::string size = std::to_string(fs::file_size(file)); fs::file_size(file) > (1u << 20))
                contents[name].assign(size.begin(), size.end());
            else
                contents[name] = FileBytes(file);
        }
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
        EXPECT_EQ(run.err, "qxprint: " + (shared / name).string() +
                               " has a page picture's name, and is a file of another user" + kOnlyEarlierPictures +
                               "give --png-pages another folder\n");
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
        EXPECT_EQ(run.err, "qxprint: " + (pages / c.name).string() + " has a page picture's name, and is " + c.what +
                               kOnlyEarlierPictures + "give --png-pages another folder\n");
        EXPECT_EQ(FileNamesIn(pages), std::set<std::string>{c.name});
        fs::remove(pages / c.name);
    }
    EXPECT_EQ(FileBytes(dir_ / "kept.txt"), (std::vector<uint8_t>{'k', 'e', 'p', 't', '\n'}));
}

// Files of pictures' names that no job of the host marked as its pictures: the person's scans
// (as converters name them), a picture the host wrote before it marked its pictures, a
// damaged PNG, a huge file, an empty one, a FIFO. The job is refused before it prints, in
// words that say how to clear them, and nothing in the folder is removed or changed, an
// earlier job's own pictures beside them included; once they are gone, the earlier pictures
// are swept as ever.
TEST_F(HostPictureFiles, FilesNotMarkedAsPicturesAreKeptAndTheJobRefused)
{
    const fs::path earlier = dir_ / "earlier";
    ASSERT_EQ(PrintWithPictures((dir_ / "earlier.prn").string(), earlier).status, 0);
    const std::set<std::string> earlierNames = FileNamesIn(earlier);
    ASSERT_EQ(earlierNames.size(), 5u);
    const std::vector<uint8_t> picture = FileBytes(earlier / "page1.png");
    const std::vector<uint8_t> unmarked = WithoutMark(picture);
    ASSERT_LT(unmarked.size(), picture.size());
    const std::string scan = dir_.Png("scan.png", qx::print::RgbImage{16, 8, std::vector<uint8_t>(16 * 8 * 3, 90)});
    const auto notMarked = [](const fs::path& file, const char* more) {
        return "qxprint: " + file.string() +
               " has a page picture's name, and is a file qxprint did not mark as its page picture (yours, such as a "
               "scan, or a picture of an earlier qxprint, which marked none)" +
               more;
    };
    const std::string itAlone = kOnlyEarlierPictures + "move it elsewhere or remove it, or give --png-pages another folder\n";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string words; // after the file's name
    } cases[] = {
        {"twelve scans",
         [&](const fs::path& pages) {
             for (int page = 1; page <= 12; ++page)
                 fs::copy_file(scan, pages / ("page" + std::to_string(page) + ".png"));
         },
         ", and 11 more files of pictures' names there" + kOnlyEarlierPictures +
             "move them elsewhere or remove them, or give --png-pages another folder\n"},
        {"an unmarked picture of the host",
         [&](const fs::path& pages) { dir_.File(fs::relative(pages / "page2.png", dir_.Path()).string(),
                                                std::string(unmarked.begin(), unmarked.end())); },
         itAlone},
        {"a damaged PNG",
         [&](const fs::path& pages) {
             std::string damaged(picture.begin(), picture.begin() + 8);
             damaged += std::string("\xff\xff\xff\xf0IHDR", 8) + std::string(64, '\0');
             dir_.File(fs::relative(pages / "page2.png", dir_.Path()).string(), damaged);
         },
         itAlone},
        {"a huge file",
         [&](const fs::path& pages) {
             std::ofstream(pages / "page2.png").write(reinterpret_cast<const char*>(picture.data()), 8);
             fs::resize_file(pages / "page2.png", uintmax_t{1} << 34);
         },
         itAlone},
        {"an empty file", [&](const fs::path& pages) { std::ofstream(pages / "page2.png").flush(); }, itAlone},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path pages = dir_ / ("pages" + std::to_string(++n));
        fs::create_directories(pages);
        if (std::string(c.what) != "twelve scans")
            for (const std::string& name : earlierNames)
                fs::copy_file(earlier / name, pages / name);
        c.make(pages);
        const auto before = Contents(pages);
        const std::string port = (dir_ / "job.prn").string();
        const HostRun run = PrintWithPictures(port, pages);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const fs::path named = pages / (std::string(c.what) == "twelve scans" ? "page1.png" : "page2.png");
        EXPECT_EQ(run.err, notMarked(named, "") + c.words);
        EXPECT_FALSE(fs::exists(port)) << "printed all the same";
        EXPECT_EQ(Contents(pages), before);
    }
    const fs::path pages = dir_ / "pages2";
    fs::remove(pages / "page2.png");
    const HostRun swept = PrintWithPictures((dir_ / "job.prn").string(), pages, "2\f3\n");
    EXPECT_EQ(swept.status, 0) << swept.err;
    EXPECT_NE(swept.err.find("removed 5 page pictures of an earlier job"), std::string::npos) << swept.err;
    EXPECT_EQ(FileNamesIn(pages).size(), 10u);
    EXPECT_NE(FileBytes(pages / "page1.png"), picture) << "still the earlier picture";
}

// A FIFO under a picture's name is no picture and is never opened: the job is refused at once.
TEST_F(HostPictureFiles, AFifoUnderAPicturesNameIsRefusedWithoutWaiting)
{
    const fs::path pages = dir_ / "pages";
    fs::create_directories(pages);
    ASSERT_EQ(::mkfifo((pages / "page1.png").c_str(), 0600), 0);
    const HostRun run = PrintWithPictures((dir_ / "job.prn").string(), pages);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qxprint: " + (pages / "page1.png").string() +
                           " has a page picture's name, and is neither a file nor a folder" + kOnlyEarlierPictures +
                           "give --png-pages another folder\n");
    EXPECT_TRUE(fs::is_fifo(pages / "page1.png"));
}

// A pictures folder whose name is longer than the system takes whole: walked a part at a
// time, it takes its pictures, lists them, and sweeps them for the next job.
TEST_F(HostPictureFiles, AFolderPastTheLongestPathTakesItsPictures)
{
    const std::string part(200, 'd');
    fs::path pages = dir_.Path();
    int folder = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < 25 && folder >= 0; ++level) {
        ASSERT_EQ(::mkdirat(folder, part.c_str(), 0700), 0);
        const int next = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
        pages /= part;
    }
    ASSERT_GE(folder, 0);
    pages /= "pages";
    ASSERT_GT(pages.string().size(), size_t{PATH_MAX});
    for (const char* removed : {"", "removed 5 page pictures"}) {
        const HostRun run = PrintWithPictures((dir_ / "job.prn").string(), pages);
        EXPECT_EQ(run.status, 0) << run.err.substr(0, 300);
        EXPECT_NE(run.err.find(removed), std::string::npos) << run.err.substr(0, 300);
        for (const char* name : {"page1.png", "page1-black.png", "page1-cyan.png", "page1-magenta.png", "page1-yellow.png"}) {
            EXPECT_NE(run.out.find("Page picture: " + (pages / name).string() + "\n"), std::string::npos) << name;
            struct stat info {};
            EXPECT_EQ(::fstatat(folder, ("pages/" + std::string(name)).c_str(), &info, 0), 0) << name;
        }
    }
    ::close(folder);
    const int top = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    RemoveTree(top, part);
    ::close(top);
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
// its place, before any picture is listed or once the first page's are: no picture goes
// anywhere but into the folder taken, none is listed where it is not, and the person is told
// in words of what was listed.
TEST_F(HostPictureFiles, PicturesGoOnlyIntoTheFolderTaken)
{
    const std::string job = Job(2);
    const auto record = qx::e2e::PreparedRecord({"--paper", "A6 Card", "--quality", "draft"});
    ASSERT_TRUE(record);
    const fs::path pages = dir_ / "pics";
    const fs::path moved = dir_ / "pics.old";
    const fs::path other = dir_ / "other";
    const std::set<std::string> firstPage = {"page1.png", "page1-black.png", "page1-cyan.png", "page1-magenta.png",
                                             "page1-yellow.png"};
    for (const bool linked : {true, false}) {
        for (const bool afterFirstPage : {false, true}) {
            SCOPED_TRACE(std::string(linked ? "a link in its place" : "nothing in its place") +
                         (afterFirstPage ? ", once the first page's pictures are listed" : ""));
            for (const fs::path& folder : {pages, moved, other})
                fs::remove_all(folder);
            fs::create_directories(other);
            const qx::print::PictureFolder folder(pages, {});
            const auto move = [&] {
                fs::rename(pages, moved);
                if (linked)
                    fs::create_directory_symlink(other, pages);
            };
            if (!afterFirstPage)
                move();
            std::set<std::string> listed;
            try {
                qx::print::WritePagePictures(FileBytes(job), *record, SheetOf(*record), folder, [&](const fs::path& path) {
                    listed.insert(path.filename().string());
                    if (afterFirstPage && listed == firstPage)
                        move();
                });
                ADD_FAILURE() << "the pictures were written";
            } catch (const qx::print::PictureError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "the folder " + pages.string() +
                              " was moved or replaced while the page pictures were written: those written went with "
                              "it, and " +
                              (afterFirstPage ? "no more are listed" : "none is listed") +
                              "; print again, and leave the folder in place until the job is done");
            }
            EXPECT_EQ(listed, afterFirstPage ? firstPage : std::set<std::string>{});
            EXPECT_EQ(FileNamesIn(moved), listed);
            EXPECT_EQ(FileNamesIn(other), std::set<std::string>{});
            fs::remove(pages);
        }
    }
}

} // namespace
