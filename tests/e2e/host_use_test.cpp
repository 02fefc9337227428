// The print host as a person uses it, through the real driver: output places refused before
// anything prints, jobs piped on and a reader that goes away, files told by their bytes, the
// netpbm formats, transparency, black-only printing, text margins and the sample document on
// small papers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/print_host.h"

namespace {

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::Ink;
using qx::e2e::InkOf;
using qx::e2e::kSmallPage;
using qx::e2e::RunHost;
using qx::e2e::WithoutClock;
using qx::print::RgbImage;

std::vector<std::string_view> SmallPage(std::initializer_list<std::string_view> more)
{
    std::vector<std::string_view> arguments(std::begin(kSmallPage), std::end(kSmallPage));
    arguments.insert(arguments.end(), more);
    return arguments;
}

double ColourInk(const Ink& ink)
{
    return ink.amount[1] + ink.amount[2] + ink.amount[3];
}

// w x h of one colour with a square of another in the middle third.
RgbImage Framed(uint32_t w, uint32_t h, std::array<uint8_t, 3> outside, std::array<uint8_t, 3> inside)
{
    RgbImage image{w, h, std::vector<uint8_t>(size_t{w} * h * 3)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const bool in = x >= w / 3 && x < 2 * w / 3 && y >= h / 3 && y < 2 * h / 3;
            std::copy_n((in ? inside : outside).begin(), 3, image.rgb.begin() + (size_t{y} * w + x) * 3);
        }
    return image;
}

class HostUse : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    // Prints into out/job.prn; the job's bytes.
    std::vector<uint8_t> Printed(std::vector<std::string_view> arguments)
    {
        std::filesystem::create_directories(dir_ / "out");
        const std::string port = (dir_ / "out" / "job.prn").string();
        arguments.insert(arguments.end(), {"--port", port});
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.status == 0 ? FileBytes(port) : std::vector<uint8_t>{};
    }

    // The record the host prepares for these options, and its printable width in colour dots.
    static PRIVDEVMODE RecordFor(std::vector<std::string_view> arguments)
    {
        const auto record = qx::e2e::PreparedRecord(std::move(arguments));
        EXPECT_TRUE(record);
        return record.value_or(PRIVDEVMODE{});
    }
    static uint32_t PrintableWidth(const PRIVDEVMODE& record)
    {
        return static_cast<uint32_t>(uint64_t{record.pdmPrintableWidth} * 300 / std::max<WORD>(record.pdmXRes, 1));
    }

    qx::e2e::HostDirectory dir_{"use"};
};

// Every output place that cannot take the job or its pictures is refused before anything is
// printed, in one line naming the place: nothing in the spool, nothing at the port.
TEST_F(HostUse, OutputPlacesAreRefusedBeforeAnythingPrints)
{
    const std::string text = dir_.File("note.txt", "note\n");
    const std::string file = dir_.File("taken", "a file");
    const std::string missing = (dir_ / "missing").string();
    const std::string pages = (dir_ / "pages").string();
    const std::string port = (dir_ / "job.prn").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string names;
    };
    const Case cases[] = {
        {{"--png-pages", file, "--port", port}, file},
        {{"--png-pages", "/proc/qxprint/pages", "--port", port}, "/proc"},
        {{"--png-pages", pages, "--port", "/dev/null"}, "/dev/null"},
        {{"--png-pages", pages, "--port", "-"}, "standard output"},
        {{"--port", missing + "/job.prn"}, missing},
        {{"--port", "/proc"}, "/proc"},
        {{"--port", "/proc/qxprint.prn"}, "/proc"},
        {{"--port", (dir_ / "not\xFFtext.prn").string()}, (dir_ / "not\xFFtext.prn").string()},
    };
    const auto spooled = FileNamesIn(qx::e2e::SpoolJobs());
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = SmallPage({text});
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("error "), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(port));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "pages"));
        EXPECT_EQ(FileNamesIn(qx::e2e::SpoolJobs()), spooled);
    }
    EXPECT_EQ(FileNamesIn(dir_.Path()), (std::set<std::string>{"note.txt", "taken"}));
}

// A job replacing a file gives it the whole job under the file's own mode and owner.
TEST_F(HostUse, AReplacedPortFileKeepsItsModeAndOwner)
{
    const std::string text = dir_.File("note.txt", "note\n");
    const std::string port = dir_.File("job.prn", "an earlier job");
    ASSERT_EQ(::chmod(port.c_str(), 0644), 0);
    // Only root may give a file to another user.
    const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
    ASSERT_EQ(::chown(port.c_str(), owner, static_cast<gid_t>(-1)), 0);
    const HostRun run = RunHost(SmallPage({text, "--port", port}));
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(port.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_GT(info.st_size, 1000);
}

// A chain of folders made a part at a time below `top`, whose whole name is longer than the
// system takes in one call; removed with what is in its last folder.
class DeepFolder {
public:
    DeepFolder(const std::filesystem::path& top, int depth) : path_(top)
    {
        folders_.push_back(::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; level < depth; ++level) {
            EXPECT_EQ(::mkdirat(folders_.back(), kPart.c_str(), 0755), 0);
            folders_.push_back(::openat(folders_.back(), kPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            path_ /= kPart;
        }
    }
    ~DeepFolder()
    {
        for (const std::string& name : Names())
            ::unlinkat(folders_.back(), name.c_str(), 0);
        for (size_t level = folders_.size() - 1; level > 0; --level) {
            ::close(folders_[level]);
            ::unlinkat(folders_[level - 1], kPart.c_str(), AT_REMOVEDIR);
        }
        ::close(folders_.front());
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    void Write(const std::string& name, std::string_view bytes) const
    {
        const int file = ::openat(folders_.back(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(file);
    }

    // The file's size; -1 when it is not there.
    off_t SizeOf(const std::string& name) const
    {
        struct stat info {};
        return ::fstatat(folders_.back(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_size : -1;
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        DIR* listing = ::fdopendir(::openat(folders_.back(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (const dirent* entry = listing ? ::readdir(listing) : nullptr)
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.insert(entry->d_name);
        if (listing)
            ::closedir(listing);
        return names;
    }

private:
    inline static const std::string kPart = std::string(200, 'd');
    std::filesystem::path path_;
    std::vector<int> folders_;
};

// A port in a folder whose name is past the system's limit for a whole name: the walk reaches
// it a part at a time, and so does all that the host checks and says after it. A file there is
// replaced, a new one made, and a job put in the folder itself, each said where it is.
TEST_F(HostUse, APortPastTheLongestWholeNamePrints)
{
    const std::string text = dir_.File("note.txt", "deep\n");
    const DeepFolder deep(dir_.Path(), 25);
    ASSERT_GT(deep.Path().native().size(), size_t{PATH_MAX});
    deep.Write("kept.prn", "an earlier job");
    for (const std::string name : {"kept.prn", "new.prn", ""}) {
        SCOPED_TRACE(name.empty() ? "the folder" : name);
        const std::filesystem::path port = name.empty() ? deep.Path() : deep.Path() / name;
        const HostRun run = RunHost(SmallPage({text, "--port", port.string()}));
        ASSERT_EQ(run.status, 0) << run.err;
        const size_t said = run.out.find("Job file: ");
        ASSERT_NE(said, std::string::npos) << run.out;
        const size_t at = said + std::string_view("Job file: ").size();
        const std::filesystem::path file = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_EQ(file.parent_path(), deep.Path());
        EXPECT_TRUE(name.empty() || file.filename() == name) << file;
        EXPECT_GT(deep.SizeOf(file.filename().string()), 1000);
    }
    EXPECT_EQ(deep.Names().size(), 3u);
}

// A port that is a link gets the job in the file it names, replaced whole as a plain port file
// is; the link stays a link.
TEST_F(HostUse, APortThatIsALinkGetsTheJobInWhatItNames)
{
    const std::string text = dir_.File("note.txt", "linked\n");
    const auto job = WithoutClock(Printed(SmallPage({text})));
    ASSERT_FALSE(job.empty());
    const std::string target = dir_.File("target.prn", "an earlier job");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::filesystem::path link = dir_ / "link.prn";
    std::filesystem::create_symlink("target.prn", link);
    const HostRun run = RunHost(SmallPage({text, "--port", link.string()}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "target.prn");
    EXPECT_EQ(WithoutClock(FileBytes(target)), job);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A port that is one of the files to print, by whatever name, is refused before anything
// prints: the file stays as it was.
TEST_F(HostUse, APortThatIsAFileToPrintIsRefused)
{
    const std::string text = dir_.File("victim.txt", "the only copy\n");
    std::filesystem::create_symlink("victim.txt", dir_ / "soft.prn");
    std::filesystem::create_hard_link(text, dir_ / "hard.prn");
    const auto spooled = FileNamesIn(qx::e2e::SpoolJobs());
    const std::string names[] = {text, (dir_ / "." / "victim.txt").string(), (dir_ / "soft.prn").string(),
                                 (dir_ / "hard.prn").string()};
    for (const std::string& port : names) {
        SCOPED_TRACE(port);
        const HostRun run = RunHost(SmallPage({text, "--port", port}));
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("victim.txt, one of the files to print"), std::string::npos) << run.err;
        const std::vector<uint8_t> bytes = FileBytes(text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the only copy\n");
        EXPECT_EQ(FileNamesIn(qx::e2e::SpoolJobs()), spooled);
    }
    EXPECT_EQ(FileNamesIn(dir_.Path()), (std::set<std::string>{"hard.prn", "soft.prn", "victim.txt"}));
}

// A job can be piped on: into a FIFO another program reads, or onto standard output with the
// host's words on standard error. Both carry the bytes a job file gets.
TEST_F(HostUse, JobsGoIntoAFifoAndOntoStandardOutput)
{
    const std::string text = dir_.File("note.txt", "piped\n");
    const auto file = WithoutClock(Printed(SmallPage({text})));
    ASSERT_FALSE(file.empty());

    const std::string fifo = (dir_ / "job.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there first with room for the whole job, as a program reading the pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 20), static_cast<int>(file.size() * 2));
    const HostRun piped = RunHost(SmallPage({text, "--port", fifo}));
    std::vector<uint8_t> read(1 << 20);
    const ssize_t got = ::read(reader, read.data(), read.size());
    ::close(reader);
    read.resize(got > 0 ? static_cast<size_t>(got) : 0);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(WithoutClock(read), file);

    const auto spooled = FileNamesIn(qx::e2e::SpoolJobs());
    const HostRun out = RunHost(SmallPage({text, "--port", "-"}));
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(WithoutClock({out.out.begin(), out.out.end()}), file);
    EXPECT_TRUE(out.err.starts_with("Printed 1 page on the ")) << out.err;
    EXPECT_NE(out.err.find("standard output"), std::string::npos) << out.err;
    EXPECT_EQ(FileNamesIn(qx::e2e::SpoolJobs()), spooled) << "no copy stays in the spool";
}

// A reader of standard output that is gone before the job comes: the host, run as a person
// runs it, says so in words and ends with its failure status, leaving no job in the spool.
TEST_F(HostUse, AReaderThatGoesAwayIsToldAndLeavesNoJob)
{
    const std::string text = dir_.File("note.txt", "nobody reads\n");
    const auto spooled = FileNamesIn(qx::e2e::SpoolJobs());
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    ASSERT_EQ(::pipe(out.data()), 0);
    ASSERT_EQ(::pipe(err.data()), 0);
    ::close(out[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execl(QX_PRINT_HOST, "qxprint", "--paper", "A6 Card", "--quality", "draft", text.c_str(), "--port", "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string told;
    {
        const qx::e2e::Deadline deadline(child, "the end of qxprint, its reader gone");
        std::array<char, 4096> buffer{};
        for (ssize_t got; (got = ::read(err[0], buffer.data(), buffer.size())) > 0;)
            told.append(buffer.data(), static_cast<size_t>(got));
        siginfo_t ended{};
        ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT);
    }
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), qx::print::kFailed);
    EXPECT_NE(told.find("the program reading standard output went away before the job was whole"), std::string::npos)
        << told;
    EXPECT_EQ(FileNamesIn(qx::e2e::SpoolJobs()), spooled);
}

// Files are told by their bytes and known formats by their names too; each refusal is one
// line in words, and nothing is printed.
TEST_F(HostUse, FilesAreToldByTheirBytesAndRefusedInWords)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"empty.png", "", "nothing to print"},
        {"empty.txt", "", "nothing to print"},
        {"photo.txt", "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", "JPEG is not supported; convert it to PNG"},
        {"photo.jpg", "not really a photo", "JPEG is not supported"},
        {"anim", "GIF89a\x01\x00\x01\x00", "GIF is not supported"},
        {"paper.pdf", "%PDF-1.7\n", "PDF is not supported"},
        {"drawing.xml", "<?xml version=\"1.0\"?>\n<svg width=\"10\" height=\"10\"/>\n",
         "SVG is not supported; convert it to PNG"},
        {"scan.tif", std::string("II*\0\x08\0\0\0", 8), "TIFF is not supported"},
        {"noise", std::string("\x13\x9a\xfe\x01\xc7\x80\x80\x02", 8),
         "neither UTF-8 text nor a PNG, PPM or PGM image: print it from the program that made it"},
        {"fake.png", "just some words\n", "is not a PNG image"},
        {"fake.ppm", "just some words\n", "is not a PPM or PGM image"},
        {"short.pgm", "P5\n4 4\n255\nab", "cut short"},
        {"big.ppm", "P3\n2 1\n7\n1 2 3 4 5 9\n", "greater than the maximum value"},
    };
    const auto spooled = FileNamesIn(qx::e2e::SpoolJobs());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = RunHost(SmallPage({dir_.File(c.name, c.bytes), "--port", (dir_ / "job.prn").string()}));
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "job.prn"));
        EXPECT_EQ(FileNamesIn(qx::e2e::SpoolJobs()), spooled);
    }
}

// Text that does not print as it reads still prints, with a word on standard error: a
// character past 16 bits prints as two empty boxes, though a font has it (DejaVu Sans has
// U+1F600); right-to-left text prints left to right as stored, and the scripts whose signs
// are placed around their letters or joined print letter by letter as stored.
TEST_F(HostUse, TextThatDoesNotPrintAsItReadsIsToldOf)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string_view> more;
        std::string says;
    };
    const std::string emoji = dir_.File("emoji.txt", "smile \xF0\x9F\x98\x80\n");
    const std::string hebrew = dir_.File("hebrew.txt", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D\n");
    const std::string plain = dir_.File("plain.txt", "plain\n");
    const std::string hindi = dir_.File("hindi.txt", "\u0915\u093F \u0939\u093F\u0928\u094D\u0926\u0940\n");
    const std::string shaped = " text, which prints letter by letter in the order it is stored rather than as the "
                               "script is written: vowel signs stand after their letter, letters that join stand "
                               "apart, and marks that stack overlap\n";
    const Case cases[] = {
        {"an emoji", emoji, {},
         "this character of " + emoji + " prints as two empty boxes: the printer's driver cannot draw characters "
         "beyond the basic range of Unicode (past U+FFFF, such as emoji), whatever fonts are installed: U+1F600\n"},
        {"Hebrew", hebrew, {}, hebrew + " has Hebrew text, which is written right to left but prints left to right"},
        {"an Arabic watermark", plain, {"--watermark", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
         "the watermark has Arabic text, which is written right to left"},
        {"Devanagari", hindi, {}, hindi + " has Devanagari" + shaped},
        {"a Bengali watermark beside Hebrew text", hebrew, {"--watermark", "\u0995\u09BF"},
         "the watermark has Bengali" + shaped},
        {"Thai marks stacked on a letter", plain, {"--watermark", "\u0E19\u0E35\u0E49"},
         "the watermark has Thai" + shaped},
        {"a Lao tone mark over SARA AM's circle", plain, {"--watermark", "\u0E99\u0EC9\u0EB3"},
         "the watermark has Lao" + shaped},
    };
    const std::string port = (dir_ / "job.prn").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> arguments = SmallPage({c.file, "--port", port});
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("qxprint: warning: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

std::string Plain(const RgbImage& image, bool grey)
{
    std::string text = std::string(grey ? "P2" : "P3") + "\n# plain\n" + std::to_string(image.width) + " " +
                       std::to_string(image.height) + "\n255\n";
    for (size_t i = 0; i < image.rgb.size(); i += grey ? 3 : 1)
        text += std::to_string(image.rgb[i]) + ((i / 3 + 1) % 7 == 0 ? "\n" : " ");
    return text;
}

std::string Binary(const RgbImage& image, bool grey)
{
    std::string bytes = std::string(grey ? "P5" : "P6") + "\n" + std::to_string(image.width) + " " +
                        std::to_string(image.height) + "\n255\n";
    for (size_t i = 0; i < image.rgb.size(); i += grey ? 3 : 1)
        bytes += static_cast<char>(image.rgb[i]);
    return bytes;
}

// Plain and binary PPM and PGM of one picture print the same job as its PNG; a PGM is grey.
TEST_F(HostUse, PlainAndBinaryPpmAndPgmPrintAsTheirPng)
{
    const RgbImage colour = Framed(60, 40, {200, 30, 30}, {20, 20, 160});
    const RgbImage grey = Framed(60, 40, {90, 90, 90}, {200, 200, 200});
    for (const bool isGrey : {false, true}) {
        SCOPED_TRACE(isGrey ? "grey" : "colour");
        const RgbImage& image = isGrey ? grey : colour;
        const auto png = WithoutClock(Printed(SmallPage({dir_.Png("image.png", image)})));
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(WithoutClock(Printed(SmallPage({dir_.File("plain.pnm", Plain(image, isGrey))}))), png);
        EXPECT_EQ(WithoutClock(Printed(SmallPage({dir_.File("binary.pnm", Binary(image, isGrey))}))), png);
    }
}

// Transparent pixels print as the paper: a logo of a black square on a transparent black
// background prints as the same square on white.
TEST_F(HostUse, TransparentPixelsPrintAsThePaper)
{
    constexpr uint32_t kSide = 60;
    std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4, 0);
    for (uint32_t y = kSide / 3; y < 2 * kSide / 3; ++y)
        for (uint32_t x = kSide / 3; x < 2 * kSide / 3; ++x)
            rgba[(size_t{y} * kSide + x) * 4 + 3] = 255;
    const std::string logo = (dir_ / "logo.png").string();
    qx::e2e::WriteRgbaPng(logo, kSide, kSide, rgba);
    const auto transparent = WithoutClock(Printed(SmallPage({logo})));
    const auto white = WithoutClock(Printed(SmallPage({dir_.Png("white.png", Framed(kSide, kSide, {255, 255, 255}, {0, 0, 0}))})));
    ASSERT_FALSE(white.empty());
    EXPECT_EQ(transparent, white);
}

// --grey prints a red picture as neutral grey, --colour as red: cyan as strong as magenta
// and yellow (or black alone), against magenta and yellow without cyan. Photo paper, as
// plain paper at normal quality keeps colour planes in its print mode.
TEST_F(HostUse, GreyPrintsNeutralAndColourPrintsColour)
{
    const std::string image = dir_.Png("red.png", Framed(60, 40, {220, 30, 30}, {220, 30, 30}));
    for (const auto& [option, grey] : {std::pair{"--grey", true}, std::pair{"--colour", false}}) {
        SCOPED_TRACE(option);
        const auto pages = qx::e2e::PagesOf(Printed({"--paper", "A6 Card", "--media", "Photo Paper", option, image}));
        ASSERT_EQ(pages.size(), 1u);
        const Ink ink = InkOf(pages[0]);
        ASSERT_GT(ink.amount[0] + ColourInk(ink), 1000);
        const double cyan = ink.amount[1], magenta = ink.amount[2], yellow = ink.amount[3];
        if (grey) {
            EXPECT_GT(cyan + ink.amount[0], 0.6 * magenta);
            EXPECT_GT(cyan + ink.amount[0], 0.6 * yellow);
        } else {
            EXPECT_LT(cyan, 0.2 * magenta);
            EXPECT_LT(cyan, 0.2 * yellow);
        }
    }
}

// More than one page with --poster: the host says before printing that the first is printed.
TEST_F(HostUse, APosterOfSeveralPagesIsToldItPrintsTheFirst)
{
    const std::string two = dir_.File("two.txt", "one\ftwo\n");
    const HostRun run = RunHost({"--poster", "2", two, "--port", (dir_ / "poster.prn").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("--poster prints the first page only"), std::string::npos) << run.err;
    const HostRun one = RunHost({"--poster", "2", dir_.File("one.txt", "one\n"), "--port", (dir_ / "poster.prn").string()});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(one.err.empty()) << one.err;
}

// Text sits in a block centred on the printable area: as much paper left of the longest line
// as right of it, and a top margin above the first.
TEST_F(HostUse, TextIsCentredOnThePageWithMargins)
{
    const std::string line(200, 'x');
    const auto pages = qx::e2e::PagesOf(Printed(SmallPage({dir_.File("wide.txt", line + "\n")}))) ;
    ASSERT_EQ(pages.size(), 1u);
    const Ink ink = InkOf(pages[0]);
    ASSERT_GT(ink.right, ink.left);
    const uint32_t width = PrintableWidth(RecordFor(SmallPage({})));
    EXPECT_GT(ink.left, 60u) << "a margin inside the printable area";
    EXPECT_NEAR(double(ink.left), double(width - ink.right), 30.0) << "printable width " << width;
    EXPECT_GT(ink.top, 60u);
}

// The sample document's text page fits small papers and large: no line runs into the right
// edge of the printable area, and on a large paper the text keeps its size.
TEST_F(HostUse, TheSampleDocumentFitsSmallPapersAndLarge)
{
    uint32_t letterWidth = 0;
    for (const char* paper : {"A6 Card", "Letter"}) {
        SCOPED_TRACE(paper);
        const auto pages = qx::e2e::PagesOf(Printed({"--paper", paper, "--quality", "draft"}));
        ASSERT_EQ(pages.size(), 3u);
        const Ink text = InkOf(pages[1]);
        ASSERT_GT(text.amount[0], 0);
        const uint32_t width = PrintableWidth(RecordFor({"--paper", paper}));
        EXPECT_LE(text.right + 2, width);
        EXPECT_GT(text.right, width / 2);
        letterWidth = text.right - text.left;
    }
    EXPECT_GT(letterWidth, 1500u) << "the 24-point lines at their size on Letter";
}

} // namespace
