// The print host's program and the tools beside it run as a person runs them, each in a
// process of its own with a machine root of its own: what reaches standard output and error,
// what is left behind when a job is interrupted, and the words of every failure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/user_name.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/program_for_others.h"
#include "tools/qxprint/output/file_attributes.h"
#include "tools/qxprint/output/refused_path.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::AwaitHeld;
using qx::e2e::Command;
using qx::e2e::FileNamesIn;
using qx::e2e::FilesUnder;
using qx::e2e::HoldWhenNamed;
using qx::e2e::HoldWhenWritten;
using qx::e2e::Input;
using qx::e2e::kStoppingSignals;
using qx::e2e::Launch;
using qx::e2e::NamesWith;
using qx::e2e::Read;
using qx::e2e::RunProcess;
using qx::e2e::Small;
using qx::e2e::Stream;
using qx::e2e::Temporaries;

// How a run ended: its status, or the signal that ended it.
using Ended = qx::e2e::ProcessRun;

// A PNG of its header, which claims this size, and one data chunk of these compressed pixels.
std::string PngOf(uint32_t width, uint32_t height, const std::string& pixels)
{
    const auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFF;
        for (const unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
        }
        return ~c;
    };
    const auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::string ihdr = "IHDR" + be(width) + be(height) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string idat = "IDAT" + pixels;
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc(ihdr)) +
           be(static_cast<uint32_t>(pixels.size())) + idat + be(crc(idat)) + be(0) + "IEND" + be(crc("IEND"));
}

// A PNG of its header, which claims this size, and one empty data chunk.
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    return PngOf(width, height, std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
}

// The bytes with the one at `at` changed.
std::string Changed(std::string bytes, size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

class HostRuns : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        fs::create_directories(dir_ / "elsewhere");
    }

    Launch Host(std::vector<std::string> arguments)
    {
        return Command(QX_PRINT_HOST, std::move(arguments), dir_.Path(), root_);
    }
    // What the lock files hold: nothing ever meant for a stream.
    std::string LockBytes() const
    {
        std::string bytes;
        for (const std::string& file : FilesUnder(root_ / "locks"))
            bytes += Read(root_ / "locks" / file);
        return bytes;
    }
    // The first half of a photograph's PNG: its header whole, its pixels cut short.
    std::string HalfAPhoto()
    {
        const std::string whole = Read(dir_.Png("whole.png", qx::e2e::NoisePhoto(64, 64)));
        return whole.substr(0, whole.size() / 2);
    }
    // A text of many pages, each made with a swap file of its own.
    std::string ManyPages(int pages = 300)
    {
        std::string text;
        for (int page = 1; page <= pages; ++page)
            text += "page " + std::to_string(page) + "\n\f";
        return dir_.File("many.txt", text);
    }
    // A job long enough to be interrupted: a large photograph at the best quality.
    std::string LargePhoto()
    {
        return dir_.Png("photo.png", qx::e2e::NoisePhoto(1600, 2000));
    }

    qx::e2e::HostDirectory dir_{"runs"};
    fs::path root_ = dir_ / "root";
};

// What a person reads on a failure: one line on standard error that says what and why.
struct Says {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    const char* words;
};

TEST_F(HostRuns, EveryFailureIsOneLineInWords)
{
    const std::string deep = std::string("P6\n1 1\n65535\n") + std::string(6, '\0');
    const Says cases[] = {
        {"a bad netpbm header names its file", {"bad.ppm"}, {{"bad.ppm", "P6\nx 2\n255\n"}}, 1,
         "bad.ppm: bad PPM header"},
        {"a bad PGM header is named as a PGM's", {"bad.pgm"}, {{"bad.pgm", "P5\n4 x\n255\n"}}, 1,
         "bad.pgm: bad PGM header: its width, height and maximum value must be whole numbers"},
        {"cut short names its file", {"short.pgm"}, {{"short.pgm", "P5\n4 4\n255\nab"}}, 1,
         "short.pgm: the PGM file is cut short: it ends before the last of the pixels its header gives"},
        {"a PPM cut short is named as a PPM", {"short.ppm"}, {{"short.ppm", "P3\n2 2\n255\n1 2 3\n"}}, 1,
         "short.ppm: the PPM file is cut short"},
        {"a folder", {"."}, {}, 1, "cannot print .: it is a folder: name the files in it to print"},
        {"standard input by a name", {"/dev/stdin"}, {}, 1,
         "cannot print /dev/stdin: it is standard input, and files are not read from standard input"},
        {"an SVG under another name, a long comment before its root", {"drawing.txt"},
         {{"drawing.txt", "<?xml version=\"1.0\"?>\n<!-- " + std::string(3000, 'x') +
                              " -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"}},
         1, "drawing.txt: SVG is not supported; convert it to PNG"},
        {"an SVG under another name, its root's name prefixed", {"drawing.xml"},
         {{"drawing.xml", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:rect/></s:svg>\n"}}, 1,
         "drawing.xml: SVG is not supported; convert it to PNG"},
        {"a booklet on one-sided media, uncollated", {"--booklet", "--media", "Greeting Card Paper", "--copies", "2",
                                                      "--no-collate", "two.txt"},
         {{"two.txt", "one\n\ftwo\n"}}, 2,
         "--booklet prints on both sides of its folded sheets, and two-sided printing takes Plain Paper or Photo Paper "
         "on the QX7, not Greeting Card Paper"},
        {"a file of a picture's name that this job would not write", {"--port", "job.prn", "--png-pages", "pages", "one.txt"},
         {{"one.txt", "one page\n"}, {"pages/page5.png", "a scan"}}, 1,
         "pages/page5.png has a page picture's name, and is a file qxprint did not mark as its page picture (yours, "
         "such as a scan, or a picture of an earlier qxprint, which marked none): page pictures are written only where "
         "every file of such a name is a picture of an earlier job, which the job removes: move it elsewhere or remove "
         "it, or give --png-pages another folder"},
        {"16-bit netpbm", {"deep.ppm"}, {{"deep.ppm", deep}}, 1, "deep.ppm: 16-bit PPM and PGM images are not read"},
        {"a plain sample past the maximum names its file", {"big.ppm"}, {{"big.ppm", "P3\n2 1\n7\n1 2 3 4 5 9\n"}}, 1,
         "big.ppm: netpbm sample greater than the maximum value"},
        {"a picture past the limits names them", {"huge.png"}, {{"huge.png", PngHeaderOnly(16384, 16384)}}, 1,
         "huge.png: the image is too large: at most 20000 pixels a side and 100 million pixels in all"},
        {"a PNG wider than the limit", {"wide.png"}, {{"wide.png", PngHeaderOnly(20001, 1)}}, 1,
         "wide.png: the image is too large: at most 20000 pixels a side"},
        {"a PNG taller than the limit", {"tall.png"}, {{"tall.png", PngHeaderOnly(1, 20001)}}, 1,
         "tall.png: the image is too large: at most 20000 pixels a side"},
        {"a PNG of no pixels", {"none.png"}, {{"none.png", PngHeaderOnly(0, 0)}}, 1, "none.png: the image is empty"},
        {"a PNG cut short in its header", {"cut.png"}, {{"cut.png", PngHeaderOnly(8, 8).substr(0, 30)}}, 1,
         "cut.png: the PNG is cut short"},
        {"a PNG cut short in its pixels", {"half.png"}, {{"half.png", HalfAPhoto()}}, 1, "half.png: the PNG is cut short"},
        {"a damaged PNG", {"crc.png"}, {{"crc.png", Changed(PngHeaderOnly(8, 8), 30)}}, 1,
         "crc.png: the PNG data is damaged"},
        {"a PNG whose pixels cannot be unpacked", {"stream.png"},
         {{"stream.png", PngOf(8, 8, std::string("\x88\x1c\x03\x00\x00\x00\x00\x01", 8))}}, 1,
         "stream.png: the PNG data is damaged: its compressed pixels cannot be unpacked; save the image again or "
         "convert it, then print the new file"},
        {"standard input", {"-"}, {}, 2, "files are not read from standard input"},
        {"a short option it does not know", {"-x"}, {}, 2, "unknown option -x"},
        {"a missing file", {"gone.txt"}, {}, 1, "cannot read gone.txt: no such file"},
        {"pictures without a folder", {"--png-pages", ""}, {}, 2,
         "--png-pages needs the path of a folder for the page pictures"},
        {"Latin-1 text", {"latin.txt"}, {{"latin.txt", "caf\xE9 cr\xE8me br\xFBl\xE9" "e\n"}}, 1,
         "latin.txt is not UTF-8 text, and text is printed from UTF-8: it is probably Latin-1 (Western European) "
         "text; convert it, as with iconv -f latin1 -t utf-8 latin.txt > latin-utf8.txt, and print the new file"},
        {"Windows text with its curly quotes", {"my notes.txt"}, {{"my notes.txt", "\x93quoted\x94 \x80 5\r\n"}}, 1,
         "it is probably Windows-1252 (Western European) text; convert it, as with iconv -f windows-1252 -t utf-8 "
         "'my notes.txt' > 'my notes-utf8.txt', and print the new file"},
        {"UTF-16 text", {"wide.txt"}, {{"wide.txt", std::string("\xFF\xFEh\0i\0\n\0", 8)}}, 1,
         "wide.txt is UTF-16 text (it begins with UTF-16's byte-order mark), and text is printed from UTF-8: convert "
         "it, as with iconv -f utf-16 -t utf-8 wide.txt > wide-utf8.txt, and print the new file"},
        {"UTF-16 text without its byte-order mark", {"bare.txt"}, {{"bare.txt", std::string("h\0i\0\n\0", 6)}}, 1,
         "bare.txt is not UTF-8 text, and text is printed from UTF-8: it is probably UTF-16 (little-endian) text "
         "without a byte-order mark; convert it, as with iconv -f utf-16le -t utf-8 bare.txt > bare-utf8.txt, and "
         "print the new file"},
        {"Latin-1 text beside an earlier conversion", {"kept.txt"},
         {{"kept.txt", "caf\xE9 cr\xE8me br\xFBl\xE9" "e\n"}, {"kept-utf8.txt", "edited\n"}}, 1,
         "convert it, as with iconv -f latin1 -t utf-8 kept.txt > kept-utf8-2.txt, and print the new file"},
        {"UTF-16 text of one word", {"word.txt"},
         {{"word.txt", "\x14\x04\x3E\x04\x31\x04\x40\x04\x4B\x04\x39\x04"}}, 1,
         "word.txt is not UTF-8 text, and text is printed from UTF-8: it may be UTF-16 (little-endian) text without a "
         "byte-order mark, with no space or line break to tell for sure; if it is, convert it, as with iconv -f "
         "utf-16le -t utf-8 word.txt > word-utf8.txt, and print the new file"},
        {"Russian in Windows-1251", {"ru.txt"}, {{"ru.txt", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\n"}}, 1,
         "ru.txt is not UTF-8 text, and text is printed from UTF-8: its encoding is not known (its bytes do not tell "
         "which it is; the program that made it can say); once known, convert it, as with iconv -f ENCODING -t utf-8 "
         "ru.txt > ru-utf8.txt (iconv -l lists the names of encodings), and print the new file"},
        {"UTF-8 with a stray byte", {"stray.txt"},
         {{"stray.txt", "Z\xC3\xBCrich, Stra\xC3\x9F" "e\nPrice: 5 \xA3\n"}}, 1,
         "stray.txt is UTF-8 text but for a byte that is not (at line 2, character 10): correct it in an editor, or "
         "save the text as UTF-8 again from the program that made it, and print it again"},
        {"a value forgotten before the next option", {"--duplex", "--port", "job.prn", "one.txt"},
         {{"one.txt", "one page\n"}}, 2, "qxprint: --duplex needs a value: long-edge or short-edge\n"},
        {"a number forgotten", {"--copies", "--grey", "one.txt"}, {{"one.txt", "one page\n"}}, 2,
         "qxprint: --copies needs a value: a number from 1 to 999\n"},
        {"a text forgotten", {"--watermark", "--watermark-first-page", "one.txt"}, {{"one.txt", "one page\n"}}, 2,
         "qxprint: --watermark needs a value: one line of text (a text that begins with -- goes after =, as in "
         "--watermark=--DRAFT--)\n"},
        {"a value forgotten at the end", {"one.txt", "--orientation"}, {{"one.txt", "one page\n"}}, 2,
         "qxprint: --orientation needs a value: portrait or landscape\n"},
    };
    for (const Says& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, bytes] : c.files) {
            fs::create_directories((dir_ / name).parent_path());
            dir_.File(name, bytes);
        }
        const Ended run = RunProcess(Host(Small(c.arguments)));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.find("libpng"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The help, its columns read as running text: which depths are read, what comes of standard
// input, the rules for names and repeats, what grey prints with, the order of collated
// copies, what a watermark's characters count as, who turns the stack of a two-sided job, and
// where a job goes with and without --port.
TEST_F(HostRuns, HelpSaysWhatEachChoiceDoes)
{
    const Ended run = RunProcess(Host({"--help"}));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string text;
    for (const char c : run.out)
        if (!(std::isspace(static_cast<unsigned char>(c)) && (text.empty() || text.back() == ' ')))
            text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    for (const char* says : {"16-bit PNG is read (at 8 bits); 16-bit PPM and PGM are refused",
                             "Files are not read from standard input: a document piped in is refused",
                             "Names (of models, papers, media types and the words below) are taken in any case",
                             "Each setting is given once: an option given twice, or two that choose the same setting",
                             "shades of grey, or colour. Grey is a neutral mix: black text in black ink alone, "
                             "photographs in all four inks (black alone at draft on some media and at normal on Plain "
                             "Paper)",
                             "copies collated, each last page first (3 2 1 3 2 1), or each page's copies together",
                             "one line of 1 to 44 characters; an emoji takes the room of two",
                             "the printer prints the first sides and waits while you turn the stack over",
                             "or - for standard output; without --port, a new file in the spool's job directory"})
        EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << run.out;
    EXPECT_EQ(text.find("the printer turns the stack"), std::string::npos) << run.out;
    EXPECT_EQ(text.find("black ink only"), std::string::npos) << run.out;
}

// Without files the sample document prints, and only where standard input brings nothing:
// /dev/null, a pipe closed empty, a file at its end. A document piped or redirected in is
// refused rather than lost behind it, and so is a pipe still open and silent when the
// second's wait ends (its document would come later): never the sample, never a wait without
// end, and words that say how to print the sample.
TEST_F(HostRuns, AnythingOnStandardInputIsRefusedNotLostBehindTheSample)
{
    const std::string letter = "Dear reader,\nthis letter came through a pipe.\n";
    // The program named as it was started, which starts it again from where it was run.
    const std::string sample = "to print the sample document, give qxprint no input (" +
                               qx::print::ShellWord(QX_PRINT_HOST) + " </dev/null)\n";
    const std::pair<Input, std::string> refused[] = {
        {Input::Pipe, "qxprint: a document came on standard input, which is not read: save it to a file and name "
                      "that; " + sample},
        {Input::File, "qxprint: a document came on standard input, which is not read: save it to a file and name "
                      "that; " + sample},
        {Input::SilentPipe, "qxprint: standard input is open and brought nothing in a second, and it is not read: to "
                            "print a document, save it to a file and name that; " + sample}};
    for (const auto& [in, says] : refused) {
        SCOPED_TRACE(says);
        Launch launch = Host(Small({"--port", "job.prn"}));
        launch.in = in;
        launch.input = in == Input::SilentPipe ? "" : letter;
        const Ended run = RunProcess(launch);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, says);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    }
    for (const Input in : {Input::Null, Input::Pipe, Input::File}) {
        SCOPED_TRACE(static_cast<int>(in));
        Launch launch = Host(Small({"--port", "job.prn"}));
        launch.in = in;
        const Ended run = RunProcess(launch);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.starts_with("Printed 3 pages")) << run.out;
    }
    // A file named is printed, and standard input is not looked at.
    dir_.File("notes.txt", "named\n");
    Launch named = Host(Small({"--port", "job.prn", "notes.txt"}));
    named.in = Input::Pipe;
    named.input = letter;
    const Ended run = RunProcess(named);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Printed 1 page")) << run.out;
}

// Names are taken in any case; a setting given twice is refused in words that name it, and
// a watermark is taken as a text file's text is: UTF-8, and here one line that fits its room.
TEST_F(HostRuns, OptionsAreTakenByOneRuleAndRefusedInWords)
{
    dir_.File("notes.txt", "text\n");
    const Ended typed = RunProcess(Host({"--model", "qx5", "--paper", "a6 card", "--media", "PLAIN PAPER", "--quality",
                                         "Draft", "--orientation", "Landscape", "--duplex", "Long-Edge", "--port",
                                         "typed.prn", "notes.txt"}));
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_NE(typed.out.find("Printed 1 page on the QX5"), std::string::npos) << typed.out;
    const std::string emoji = "\xF0\x9F\x96\xA8";
    std::string emoji23;
    for (int i = 0; i < 23; ++i)
        emoji23 += emoji;
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--duplex", "long-edge", "--duplex", "short-edge"}, "qxprint: --duplex is given twice: give it once\n"},
        {{"--collate", "--no-collate"},
         "qxprint: --collate and --no-collate both choose the collation: give one of them\n"},
        {{"--grey", "--grey"}, "qxprint: --grey is given twice: give it once\n"},
        {{"--quality", "best"}, "qxprint: --quality is given twice: give it once\n"},
        {{"--watermark", emoji23}, "qxprint: --watermark has room for 44 characters, where an emoji or another character "
                                   "past U+FFFF takes the room of two: this text needs the room of 46\n"},
        {{"--watermark", std::string(45, 'W')}, "qxprint: --watermark takes a text of 1 to 44 characters, not 45\n"},
        {{"--watermark", "DRAFT \xA9 2026"}, "qxprint: --watermark takes UTF-8 text, and this text has bytes that are "
                                             "not UTF-8\n"},
        {{"--watermark", "TOP\tSECRET"}, "qxprint: --watermark takes one line of text, without tabs, line breaks or "
                                         "other control characters\n"},
        {{"--watermark", "TOP\nSECRET"}, "qxprint: --watermark takes one line of text, without tabs, line breaks or "
                                         "other control characters\n"},
    };
    for (const auto& [arguments, says] : refused) {
        SCOPED_TRACE(says);
        std::vector<std::string> line = Small(arguments);
        line.insert(line.end(), {"--port", "job.prn", "notes.txt"});
        const Ended run = RunProcess(Host(line));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, says);
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    }
    std::string emoji22 = emoji23.substr(emoji.size());
    const Ended fits = RunProcess(Host(Small({"--watermark", emoji22, "--port", "job.prn", "notes.txt"})));
    EXPECT_EQ(fits.status, 0) << fits.err;
}

TEST_F(HostRuns, DoubleDashEndsOptions)
{
    dir_.File("-odd.txt", "a file named like an option\n");
    const Ended run = RunProcess(Host(Small({"--port", "job.prn", "--", "-odd.txt"})));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "job.prn"));
}

TEST_F(HostRuns, APosterSaysItPrintedOnePage)
{
    dir_.File("three.txt", "one\fTwo\fThree\n");
    const Ended run = RunProcess(Host(Small({"--poster", "2", "--port", "job.prn", "three.txt"})));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("--poster prints the first page only"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Printed page 1 as a poster of 2 x 2 sheets"), std::string::npos) << run.out;
}

TEST_F(HostRuns, AnUnreadableFileSaysWhy)
{
    if (::geteuid() == 65534)
        GTEST_SKIP() << "needs a user other than the file's";
    const std::string secret = dir_.File("secret.txt", "not for you\n");
    ::chmod(secret.c_str(), 0);
    Launch launch = Host(Small({"secret.txt"}));
    if (::geteuid() == 0) {
        // Root reads every file: the run is made as nobody, with a machine root of its own.
        if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
            GTEST_SKIP() << host.whyNot;
        qx::e2e::AsNobody(launch, QX_PRINT_HOST);
        ::chmod(dir_.Path().c_str(), 0755);
        ASSERT_EQ(::chown(root_.c_str(), 65534, 65534), 0);
    }
    const Ended run = RunProcess(launch);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot read secret.txt: you are not allowed to read it"), std::string::npos) << run.err;
}

// A machine root that cannot be used: one line in the host's name that names QX_ROOT (bytes
// that are not UTF-8 shown as replacement marks) and says which of the reasons it is.
TEST_F(HostRuns, ABadMachineRootSaysWhy)
{
    dir_.File("notes.txt", "text\n");
    fs::create_directories(dir_ / "open");
    fs::permissions(dir_ / "open", fs::perms::all);
    fs::create_directory_symlink(root_, dir_ / "open" / "linked");
    const std::string latin1 = (dir_ / "caf\xE9").string();
    struct Root {
        std::string root;
        std::string shown;
        std::string why;
    };
    const Root roots[] = {
        {dir_.File("not-a-directory", "x"), "", "it is not a directory"},
        {(dir_ / "open" / "linked").string(), "", "it is a symbolic link in a folder other users may write in"},
        {(dir_ / "open").string(), "", "it may be written in by other users"},
        {latin1, (dir_ / "caf\uFFFD").string(),
         "it has a path that is not UTF-8 text, which the driver's file names need"},
    };
    for (const auto& [root, shown, why] : roots) {
        SCOPED_TRACE(shown.empty() ? root : shown);
        Launch launch = Host(Small({"notes.txt"}));
        launch.root = root;
        const Ended run = RunProcess(launch);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("qxprint: cannot keep the machine's files in QX_ROOT, \"" +
                                        (shown.empty() ? root : shown) + "\": " + why +
                                        "; set QX_ROOT to a directory of your own\n"))
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A machine root that is the person's link to another user's link: refused in words that name
// that link and its owner, though it leads to a folder of the person's, and nothing is made
// there, for the other user could have it lead anywhere.
TEST_F(HostRuns, AMachineRootThroughAnotherUsersLinkNamesTheLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give links to other users, and run as nobody";
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    constexpr uid_t kThird = 1;
    dir_.File("notes.txt", "text\n");
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    const fs::path theirs = dir_ / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), kThird, kThird), 0);
    ASSERT_EQ(::chmod((dir_ / "elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(::chown((dir_ / "elsewhere").c_str(), qx::e2e::kNobody, qx::e2e::kNobody), 0);
    fs::create_directory_symlink(dir_ / "elsewhere", theirs / "link");
    ASSERT_EQ(::lchown((theirs / "link").c_str(), kThird, kThird), 0);
    const fs::path root = dir_ / "linked-root";
    fs::create_directory_symlink("theirs/link", root);
    ASSERT_EQ(::lchown(root.c_str(), qx::e2e::kNobody, qx::e2e::kNobody), 0);
    Launch launch = Host(Small({"--port", "job.prn", "notes.txt"}));
    launch.root = root;
    qx::e2e::AsNobody(launch, QX_PRINT_HOST);
    const Ended run = RunProcess(launch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qxprint: cannot keep the machine's files in QX_ROOT, \"" + root.string() +
                           "\": it is a symbolic link that leads through \"" + (theirs / "link").string() +
                           "\", which is a symbolic link of another user, " + qx::UserInWords(kThird) +
                           "; set QX_ROOT to a directory of your own\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

// A machine root whose level of temporary files or spool cannot be used: refused as a bad root
// is, before anything is printed, and nothing lands where the link leads. The spool is
// refused so whatever the port, for every job sweeps it and installs its printer's driver
// there: the one line says which folder and why, and nothing follows it.
TEST_F(HostRuns, ARefusedTemporaryOrSpoolLevelRefusesTheJob)
{
    dir_.File("notes.txt", "text\n");
    const fs::path linked = dir_ / "linked-temp";
    fs::create_directories(linked);
    fs::create_directory_symlink(dir_ / "elsewhere", linked / "temp");
    fs::permissions(dir_ / "elsewhere", fs::perms::all);
    for (const char* open : {"open-temp/temp", "open-spool/spool"}) {
        fs::create_directories(dir_ / open);
        fs::permissions(dir_ / open, fs::perms::all);
    }
    struct Case {
        fs::path root;
        const char* level;
        const char* why;
        std::vector<std::string> port;
    } const cases[] = {
        {linked, "temp", "is a symbolic link to a directory other users may write in", {"--port", "job.prn"}},
        {dir_ / "open-temp", "temp", "may be written in by other users", {"--port", "job.prn"}},
        {dir_ / "open-spool", "spool", "may be written in by other users", {"--port", "job.prn"}},
        {dir_ / "open-spool", "spool", "may be written in by other users", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.string() + (c.port.empty() ? " to the spool" : " to a port"));
        std::vector<std::string> arguments = c.port;
        arguments.push_back("notes.txt");
        Launch launch = Host(Small(arguments));
        launch.root = c.root;
        const Ended run = RunProcess(launch);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qxprint: cannot keep the machine's files in QX_ROOT, \"" + c.root.string() + "\": \"" +
                               (c.root / c.level).string() + "\" " + c.why +
                               "; set QX_ROOT to a directory of your own\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
        EXPECT_EQ(FilesUnder(dir_ / "elsewhere"), std::vector<std::string>{});
    }
}

// A link at a folder the job makes below the machine root's levels (the spool's folders of jobs
// and of drivers), or at its locks, is judged as a level is: another user's is refused in the
// one line that refuses a level, whatever the port, and nothing lands where it leads, for that
// user could have it lead anywhere; the person's own is followed, as at a level.
TEST_F(HostRuns, ALinkBelowTheMachineRootsLevelsIsJudgedAsALevelIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a link to another user";
    dir_.File("notes.txt", "text\n");
    struct Case {
        const char* folder;
        uid_t linkOwner;
        bool toPort;
        // What the job leaves where the link leads, when it is followed.
        const char* landed;
    } const cases[] = {
        {"spool/jobs", qx::e2e::kNobody, false, nullptr},
        {"spool/jobs", qx::e2e::kNobody, true, nullptr},
        {"spool/drivers", qx::e2e::kNobody, true, nullptr},
        {"spool/drivers/x64", qx::e2e::kNobody, true, nullptr},
        {"locks", qx::e2e::kNobody, true, nullptr},
        {"spool/jobs", 0, false, "job1.prn"},
        {"spool/drivers", 0, true, "x64"},
    };
    const std::string other = qx::UserInWords(qx::e2e::kNobody);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.linkOwner == 0 ? ", the person's own link" : ", another user's link") +
                     (c.toPort ? ", to a port" : ", to the spool"));
        const std::string id = std::to_string(n++);
        const fs::path root = dir_ / ("root" + id);
        const fs::path leadsTo = dir_ / ("leads-to" + id);
        const fs::path link = root / c.folder;
        fs::create_directories(link.parent_path());
        fs::create_directories(leadsTo);
        fs::create_directory_symlink(leadsTo, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const fs::path port = dir_ / ("job" + id + ".prn");
        Launch launch = Host(Small(c.toPort ? std::vector<std::string>{"--port", port.string(), "notes.txt"}
                                            : std::vector<std::string>{"notes.txt"}));
        launch.root = root;
        const Ended run = RunProcess(launch);
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.landed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(fs::exists(leadsTo / c.landed));
            continue;
        }
        // The link and its owner named as at a level.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qxprint: cannot keep the machine's files in QX_ROOT, \"" + root.string() + "\": \"" +
                               link.string() + "\" is a symbolic link of another user, " + other +
                               "; set QX_ROOT to a directory of your own\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(port));
        EXPECT_TRUE(fs::is_empty(leadsTo));
    }
}

// A store cut short (a disk that failed, a copy broken off) is named, under the machine root
// in use, with how to start it afresh; the driver directory, which is sound, is not blamed.
TEST_F(HostRuns, ADamagedStoreIsNamedWithTheWayToStartItAfresh)
{
    dir_.File("notes.txt", "text\n");
    ASSERT_EQ(RunProcess(Host(Small({"--port", "job.prn", "notes.txt"}))).status, 0);
    const fs::path store = root_ / "store" / "machine.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fs::resize_file(store, fs::file_size(store) / 2);
    fs::remove(dir_ / "job.prn");
    const Ended run = RunProcess(Host(Small({"--port", "job.prn", "notes.txt"})));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qxprint: the machine's store \"" + store.string() + "\" is damaged (cut short or overwritten), "
                       "so the printers cannot be set up: remove its folder (rm -r \"" + (root_ / "store").string() +
                       "\") and print again; the printers are then set up afresh, and the settings kept for them are "
                       "forgotten\n");
    EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    fs::remove_all(root_ / "store");
    EXPECT_EQ(RunProcess(Host(Small({"--port", "job.prn", "notes.txt"}))).status, 0);
}

// A machine root on a disk that is full before the job, and one that fills as the job is made:
// a small file system of its own, mounted in a user namespace where the system lets one be made.
TEST_F(HostRuns, AFullDiskIsNamed)
{
    if (RunProcess(Command({"unshare", "-rm", "true"}, dir_.Path(), root_)).status != 0)
        GTEST_SKIP() << "no user namespaces here";
    dir_.File("notes.txt", "text\n");
    const std::string photo = LargePhoto();
    fs::create_directories(dir_ / "small");
    const std::string mount = "mount -t tmpfs -o size=3m tmpfs small && export QX_ROOT=$PWD/small/root && ";
    const std::string fullBefore = mount + "head -c 4000000 /dev/zero >small/fill 2>/dev/null; exec \"$@\" notes.txt";
    const std::string fullDuring =
        mount + "\"$@\" --paper 'A6 Card' notes.txt >/dev/null && exec \"$@\" --quality best " + photo;
    for (const std::string& script : {fullBefore, fullDuring}) {
        SCOPED_TRACE(script);
        const Ended run =
            RunProcess(Command({"unshare", "-rm", "sh", "-c", script, "sh", QX_PRINT_HOST}, dir_.Path(), root_));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("/small/root\", has too little room for the job ("), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// On a disk with little room left (a small file system of its own, as above), a job that
// fails for another cause says that cause: a port file another program holds is told as held,
// and a store overwritten once the printers were set up as damaged.
TEST_F(HostRuns, AFailureOnASmallDiskSaysItsOwnCause)
{
    if (RunProcess(Command({"unshare", "-rm", "true"}, dir_.Path(), root_)).status != 0)
        GTEST_SKIP() << "no user namespaces here";
    dir_.File("notes.txt", "text\n");
    fs::create_directories(dir_ / "small");
    const std::string mount = "mount -t tmpfs -o size=16m tmpfs small && export QX_ROOT=$PWD/small/root && ";
    const fs::path held = dir_ / "small" / "held.prn";
    const fs::path store = dir_ / "small" / "root" / "store";
    const std::string storeFile = "small/root/store/machine.db";
    const struct {
        const char* what;
        std::string script;
        std::string says;
    } cases[] = {
        // The shell holds the port file locked, and its job does not.
        {"a port file held",
         mount + "echo earlier >small/held.prn && exec 9<small/held.prn && flock 9 && "
                 "\"$@\" --port small/held.prn notes.txt 9<&-",
         "the job failed: another program holds the port \"" + held.string() +
             "\" locked and has not let go: try again when it has, or print to another place"},
        // The store is overwritten, and its log gone, after a job has set the printers up.
        {"a damaged store",
         mount + "\"$@\" --port /dev/null notes.txt >/dev/null && yes overwritten | head -c 8192 >" + storeFile +
                 " && rm -f " + storeFile + "-wal " + storeFile + "-shm && exec \"$@\" --port /dev/null notes.txt",
         "the machine's store \"" + (store / "machine.db").string() +
             "\" is damaged (cut short or overwritten), so the printers cannot be set up: remove its folder (rm -r \"" +
             store.string() + "\") and print again; the printers are then set up afresh, and the settings kept for "
                              "them are forgotten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch = Command({"unshare", "-rm", "sh", "-c", c.script, "sh", QX_PRINT_HOST}, dir_.Path(), root_);
        launch.environment = {{"QX_FOLDER_WAIT_MS", "200"}};
        const Ended run = RunProcess(launch);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qxprint: " + c.says + "\n");
    }
}

// A place that would keep no job file is refused before anything prints, in words that name
// why, and is left as it was: a folder that takes new files but lets none be renamed or removed
// (append-only, which root alone may make one), where a job's file and its pictures are put in
// place by a rename or a link, a folder where no file may be made (immutable), a port file that
// may be added to but not replaced (append-only too), and a file system that makes files but
// keeps no bytes in them (a message-queue mount, in a namespace of the test's own where the
// system lets one be made).
TEST_F(HostRuns, APlaceThatWouldKeepNoJobFileSaysWhy)
{
    dir_.File("notes.txt", "text\n");
    const fs::path appending = dir_ / "appending";
    fs::create_directories(appending);
    const fs::path appended = dir_.File("appended.prn", "an earlier job");
    const bool appendOnly = RunProcess(Command({"chattr", "+a", appending.string(), appended.string()}, dir_.Path(),
                                               root_)).status == 0;
    const fs::path frozen = dir_ / "frozen";
    fs::create_directories(frozen);
    const bool immutable = RunProcess(Command({"chattr", "+i", frozen.string()}, dir_.Path(), root_)).status == 0;
    const bool queues = RunProcess(Command({"unshare", "-rim", "true"}, dir_.Path(), root_)).status == 0;
    if (!appendOnly && !queues)
        GTEST_SKIP() << "neither an append-only folder nor a message-queue mount can be made here";
    const std::string inAppending = "in \"" + appending.string() +
                                    "\": the folder is append-only (chattr +a), so a file made there can be neither "
                                    "renamed nor removed";
    const std::string inFrozen = "in \"" + frozen.string() +
                                 "\": the folder is immutable (chattr +i), so no file may be made in it, by root "
                                 "neither: clear the attribute (chattr -i " + frozen.string() + "), or give ";
    const std::string noBytes = "cannot write the job in \"" + (dir_ / "queues").string() +
                                "\": its file system is one of the system's own that keeps no files' bytes (as a "
                                "message-queue mount is): give --port another place";
    const struct {
        bool possible;
        std::vector<std::string> arguments;
        std::string words;
    } cases[] = {
        {appendOnly, {"--port", "appending/new.prn"}, "cannot write the job " + inAppending},
        {appendOnly, {"--port", "appending"}, "cannot write the job " + inAppending},
        {appendOnly, {"--port", "job.prn", "--png-pages", "appending"}, "cannot write page pictures " + inAppending},
        {appendOnly, {"--port", "appended.prn"},
         "the port \"" + appended.string() + "\" is append-only (chattr +a), so it may be added to but never replaced, "
         "and the job replaces its port file whole: clear the attribute (chattr -a " + appended.string() + "), or give "
         "--port another place"},
        {immutable, {"--port", "frozen/new.prn"}, "cannot write the job " + inFrozen + "--port another place"},
        {immutable, {"--port", "frozen"}, "cannot write the job " + inFrozen + "--port another place"},
        {immutable, {"--port", "job.prn", "--png-pages", "frozen"},
         "cannot write page pictures " + inFrozen + "--png-pages another folder"},
        {queues, {"--port", "queues/new.prn"}, noBytes},
        {queues, {"--port", "queues"}, noBytes},
    };
    fs::create_directories(dir_ / "queues");
    for (const auto& c : cases) {
        if (!c.possible)
            continue;
        SCOPED_TRACE(c.arguments[1]);
        std::vector<std::string> arguments = Small(c.arguments);
        arguments.push_back("notes.txt");
        const bool mounted = c.words == noBytes;
        if (mounted)
            arguments.insert(arguments.begin(), {"unshare", "-rim", "sh", "-c",
                                                 "mount -t mqueue none queues && exec \"$@\"", "sh", QX_PRINT_HOST});
        else
            arguments.insert(arguments.begin(), QX_PRINT_HOST);
        const Ended run = RunProcess(Command(arguments, dir_.Path(), root_));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
        if (!mounted) {
            EXPECT_EQ(FileNamesIn(appending), std::set<std::string>{}) << "a file left in the append-only folder";
        }
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    }
    if (appendOnly) {
        EXPECT_EQ(Read(appended), "an earlier job");
        RunProcess(Command({"chattr", "-a", appending.string(), appended.string()}, dir_.Path(), root_));
    }
    if (immutable) {
        EXPECT_EQ(RunProcess(Command({"chattr", "-i", frozen.string()}, dir_.Path(), root_)).status, 0);
        EXPECT_EQ(FileNamesIn(frozen), std::set<std::string>{});
    }
    if (!appendOnly || !immutable)
        GTEST_SKIP() << "no folder or file may be made append-only or immutable here (chattr is refused), so those "
                        "places are not tried";
    if (!queues)
        GTEST_SKIP() << "no message-queue mount may be made here (unshare -rim is refused), so a file system that "
                        "keeps no bytes is not tried";
}

// The machine root's folders a job writes in are judged as a port's folder is, before anything
// prints: the temporary files' folder for every job, the spool's folder of jobs for a job made
// there (without a port, or for standard output). One append-only or immutable is refused in the
// attribute's own words, nothing made or left there, with the command that clears it, which a
// shell runs as printed (the root's name has a space and a quote in it); a job that makes
// nothing in the folder prints as ever.
TEST_F(HostRuns, AMachineFolderThatWouldKeepTheJobsFilesIsRefusedBeforeTheJob)
{
    dir_.File("notes.txt", "text\n");
    const fs::path root = dir_ / "the printer's root";
    const auto host = [&](std::vector<std::string> port) {
        port.push_back("notes.txt");
        return RunProcess(Command(QX_PRINT_HOST, Small(port), dir_.Path(), root));
    };
    ASSERT_EQ(host({"--port", "first.prn"}).status, 0) << "the root is made by a first job";
    const struct {
        const char* folder;
        char attribute;
        std::vector<std::string> port;
        bool refused;
    } cases[] = {
        {"spool/jobs", 'a', {}, true},
        {"spool/jobs", 'a', {"--port", "-"}, true},
        {"spool/jobs", 'i', {}, true},
        {"spool/jobs", 'i', {"--port", "-"}, true},
        {"temp", 'a', {"--port", "job.prn"}, true},
        {"temp", 'i', {"--port", "job.prn"}, true},
        {"temp", 'a', {}, true},
        {"spool/jobs", 'a', {"--port", "job.prn"}, false},
        {"spool/jobs", 'i', {"--port", "job.prn"}, false},
    };
    for (const auto& c : cases) {
        const fs::path folder = root / c.folder;
        SCOPED_TRACE(std::string(c.folder) + " +" + c.attribute + " " + (c.port.empty() ? "" : c.port.back()));
        const std::string change = std::string("+") + c.attribute;
        if (RunProcess(Command({"chattr", change, folder.string()}, dir_.Path(), root)).status != 0)
            GTEST_SKIP() << "chattr is refused here (the file system keeps no such attributes)";
        const std::set<std::string> before = FileNamesIn(folder);
        const Ended run = host(c.port);
        const std::set<std::string> after = FileNamesIn(folder);
        const std::string clear = std::string("chattr -") + c.attribute + " '" + dir_.Path().string() +
                                  "/the printer'\\''s root/" + c.folder + "'";
        // The command as the words give it, run by a shell; the attribute cleared in any case.
        const size_t from = run.err.find("(chattr -") + 1;
        const std::string command = run.err.substr(from, run.err.find("), or ") - from);
        const bool cleared =
            c.refused && RunProcess(Command({"/bin/sh", "-c", command}, dir_.Path(), root)).status == 0;
        const qx::print::FileAttributes left = qx::print::AttributesOf(AT_FDCWD, folder.c_str());
        RunProcess(Command({"chattr", std::string("-") + c.attribute, folder.string()}, dir_.Path(), root));
        EXPECT_EQ(after, before);
        if (!c.refused) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.out.starts_with("Printed 1 page")) << run.out;
            continue;
        }
        const bool temp = std::string_view(c.folder) == "temp";
        const std::string what = temp ? "the job's temporary files" : "the job";
        const std::string needs = temp ? "the job removes them there once it is done with them"
                                       : "each file qxprint writes is made under a temporary name, then renamed or "
                                         "linked into place";
        const std::string elsewhere = temp ? "set QX_ROOT to another directory"
                                           : "give --port a file, or set QX_ROOT to another directory";
        const std::string why = c.attribute == 'a'
                                    ? "the folder is append-only (chattr +a), so a file made there can be neither "
                                      "renamed nor removed, and " + needs
                                    : "the folder is immutable (chattr +i), so no file may be made in it, by root "
                                      "neither";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qxprint: cannot write " + what + " in \"" + folder.string() + "\": " + why +
                               ": clear the attribute (" + clear + "), or " + elsewhere + "\n");
        EXPECT_TRUE(cleared) << command;
        EXPECT_FALSE(left.appendOnly || left.immutable) << command;
    }
}

// A file-size limit (ulimit -f) the job's file reaches: the process is not ended by the signal
// such a write raises, the limit is named in one line, and no job is left, whole or in part.
TEST_F(HostRuns, AFileSizeLimitIsNamedAndLeavesNoJob)
{
    const std::string sample = (fs::path(QX_SOURCE_DIR) / "samples" / "sample.png").string();
    const Ended run = RunProcess(Command({"prlimit", "--fsize=700000", QX_PRINT_HOST, "--paper", "A6 Card", "--quality",
                                          "best", "--port", "job.prn", sample},
                                         dir_.Path(), root_));
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qxprint: the job stopped: a file it wrote reached the file-size limit of this shell (ulimit -f: "
                       "700000 bytes): raise the limit (ulimit -f unlimited) and print again\n");
    EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    EXPECT_EQ(Temporaries(dir_.Path()), std::vector<std::string>{});
}

// Page pictures on a disk that fills as they are written (a small file system of its own, as
// above): the picture and the disk are named, in words; the pictures listed are those left,
// in page order, every page's up to the one that failed.
TEST_F(HostRuns, PicturesOnAFullDiskAreNamed)
{
    if (RunProcess(Command({"unshare", "-rm", "true"}, dir_.Path(), root_)).status != 0)
        GTEST_SKIP() << "no user namespaces here";
    fs::create_directories(dir_ / "small");
    const std::string script = "mount -t tmpfs -o size=64k tmpfs small && \"$@\" --png-pages small/pages " +
                               ManyPages(8) + "; status=$?; echo Left:; ls small/pages; exit $status";
    const Ended run = RunProcess(Command({"unshare", "-rm", "sh", "-c", script, "sh", QX_PRINT_HOST, "--paper",
                                          "A6 Card", "--quality", "draft", "--port", "job.prn"},
                                         dir_.Path(), root_));
    EXPECT_EQ(run.status, 1);
    const std::regex words("qxprint: cannot write the page picture \"small/pages/page[0-9]+(-[a-z]+)?\\.png\": the disk "
                           "holding \"small/pages\" has too little room for the page pictures \\([0-9]+\\.[0-9] MB "
                           "free\\): make room there, or give --png-pages a folder on another disk\n");
    EXPECT_TRUE(std::regex_match(run.err, words)) << run.err;
    std::vector<std::string> inOrder;
    for (int page = 1; page <= 8; ++page)
        for (const char* ink : {"", "-black", "-cyan", "-magenta", "-yellow"})
            inOrder.push_back("page" + std::to_string(page) + ink + ".png");
    std::istringstream out(run.out);
    std::vector<std::string> listed;
    std::vector<std::string> left;
    bool leftFollows = false;
    for (std::string line; std::getline(out, line);) {
        if (line == "Left:")
            leftFollows = true;
        else if (leftFollows)
            left.push_back(line);
        else if (line.starts_with("Page picture: small/pages/"))
            listed.push_back(line.substr(std::string_view("Page picture: small/pages/").size()));
    }
    ASSERT_LT(listed.size(), inOrder.size()) << run.out;
    EXPECT_EQ(listed, std::vector<std::string>(inOrder.begin(), inOrder.begin() + static_cast<long>(listed.size())))
        << run.out;
    std::sort(listed.begin(), listed.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, listed) << "a picture left unlisted, or listed and gone";
}

// A FIFO's reader that takes a few bytes and goes away.
TEST_F(HostRuns, AFifoReaderThatGoesAwayIsSaid)
{
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char byte = 0;
        (void)::read(fd, &byte, 1);
        ::close(fd);
    });
    const Ended run = RunProcess(Host({"--port", "fifo", LargePhoto()}));
    // A reader still waiting for the job to open the FIFO, as it would for good had the job failed
    // before, is let go: a writer comes and goes.
    if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
        ::close(writer);
    reader.join();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the program reading " + fifo.string() + " went away"), std::string::npos) << run.err;
}

// A network printer that resets the connection before the job is whole, as standard output
// (`--port - > /dev/tcp/printer/9100`): said in words whether the write that meets the reset is
// the first after it (ECONNRESET) or a later one (EPIPE), and no job is left in the spool.
TEST_F(HostRuns, AConnectionTheOtherEndResetIsSaid)
{
    dir_.File("notes.txt", "text\n");
    for (const bool resetTakenBefore : {false, true}) {
        SCOPED_TRACE(resetTakenBefore ? "EPIPE" : "ECONNRESET");
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const auto* named = reinterpret_cast<sockaddr*>(&address);
        if (listener < 0 || ::bind(listener, named, length) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            const int error = errno;
            ::close(listener);
            GTEST_SKIP() << "no TCP socket may listen on the loopback here: " << std::strerror(error);
        }
        const int printer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(printer, named, length), 0) << std::strerror(errno);
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(accepted, 0) << std::strerror(errno);
        // Closed at once with no lingering, the other end resets the connection.
        const linger reset{1, 0};
        ASSERT_EQ(::setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
        ::close(accepted);
        ::close(listener);
        pollfd reached{printer, 0, 0};
        ASSERT_EQ(::poll(&reached, 1, static_cast<int>(std::chrono::milliseconds(qx::e2e::kMomentLimit).count())), 1)
            << "the reset did not arrive within " << qx::e2e::kMomentLimit.count() << " s";
        ASSERT_NE(reached.revents & POLLERR, 0) << "the reset did not arrive";
        if (resetTakenBefore) {
            int error = 0;
            socklen_t size = sizeof error;
            ASSERT_EQ(::getsockopt(printer, SOL_SOCKET, SO_ERROR, &error, &size), 0);
            ASSERT_EQ(error, ECONNRESET);
        }
        Launch launch = Host(Small({"notes.txt", "--port", "-"}));
        launch.outPipe = printer;
        const Ended run = RunProcess(launch);
        ::close(printer);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qxprint: the printer (or the program at the other end) closed the connection before the job "
                           "was whole: check that the printer is on and ready, and print again\n");
        EXPECT_EQ(FileNamesIn(root_ / "spool" / "jobs"), std::set<std::string>{});
    }
}

// A device that takes nothing for want of room, as the port or as standard output: the
// device is named and the want of room said.
TEST_F(HostRuns, AFullDeviceIsNamed)
{
    dir_.File("notes.txt", "text\n");
    Launch port = Host(Small({"notes.txt", "--port", "/dev/full"}));
    Launch standardOutput = Host(Small({"notes.txt", "--port", "-"}));
    standardOutput.out = Stream::Full;
    const std::pair<Launch, const char*> runs[] = {
        {port, "the job failed: cannot write it to the port \"/dev/full\": no space left on the device"},
        {standardOutput, "cannot write the job to standard output, \"/dev/full\": no space left on the device"},
    };
    for (const auto& [launch, says] : runs) {
        SCOPED_TRACE(says);
        const Ended run = RunProcess(launch);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Standard output closed: the job is refused, and nothing lands in a file opened later.
TEST_F(HostRuns, ClosedStreamsTakeNothing)
{
    dir_.File("notes.txt", "text\n");
    Launch toClosed = Host(Small({"notes.txt", "--port", "-"}));
    toClosed.out = Stream::Closed;
    const Ended refused = RunProcess(toClosed);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("standard output is closed"), std::string::npos) << refused.err;

    Launch told = Host(Small({"notes.txt"}));
    told.out = Stream::Closed;
    EXPECT_EQ(RunProcess(told).status, 0);

    Launch failing = Host(Small({"gone.txt"}));
    failing.err = Stream::Closed;
    EXPECT_EQ(RunProcess(failing).status, 1);
    EXPECT_EQ(LockBytes(), "");

    // Nor in the programs beside the host, which fail with a word on standard error.
    const std::string services = std::string(QX_DRIVER_DIRECTORY) + "/QELTASVB,PrinterService";
    for (const std::vector<std::string>& argv : {std::vector<std::string>{QX_RUNDLL32, services, "No Such Printer"},
                                                 std::vector<std::string>{QX_VASKORIN}}) {
        SCOPED_TRACE(argv.front());
        Launch program = Command(argv, dir_.Path(), root_);
        program.err = Stream::Closed;
        EXPECT_NE(RunProcess(program).status, 0);
        for (const std::string& file : FilesUnder(root_))
            EXPECT_EQ(Read(root_ / file).find("nothing was"), std::string::npos) << file;
    }
}

// Standard output by its other names takes the job as "-" does, in the file the shell opened
// for it, with the host's words on standard error.
TEST_F(HostRuns, StandardOutputByItsOtherNamesTakesTheJob)
{
    dir_.File("notes.txt", "text\n");
    const Ended direct = RunProcess(Host(Small({"notes.txt", "--port", "-"})));
    ASSERT_EQ(direct.status, 0) << direct.err;
    ASSERT_FALSE(direct.out.empty());
    fs::create_symlink("/dev/stdout", dir_ / "out.lnk");
    for (const std::string port : {"/dev/stdout", "/dev/fd/1", "out.lnk"}) {
        SCOPED_TRACE(port);
        const Ended run = RunProcess(Host(Small({"notes.txt", "--port", port})));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(qx::e2e::WithoutClock({run.out.begin(), run.out.end()}),
                  qx::e2e::WithoutClock({direct.out.begin(), direct.out.end()}));
        EXPECT_TRUE(run.err.starts_with("Printed 1 page on the ")) << run.err;
        EXPECT_TRUE(fs::is_symlink(dir_ / "out.lnk"));
    }
    // Into a pipe the job goes alone, the words beside it on standard error.
    const Ended piped = RunProcess(Command(
        {"/bin/sh", "-c", "\"$@\" | cat >piped.bin", "sh", QX_PRINT_HOST, "--paper", "A6 Card", "--quality", "draft",
         "notes.txt", "--port", "/dev/stdout"},
        dir_.Path(), root_));
    EXPECT_EQ(piped.status, 0) << piped.err;
    const std::vector<uint8_t> bytes = qx::e2e::FileBytes(dir_ / "piped.bin");
    EXPECT_EQ(qx::e2e::WithoutClock(bytes), qx::e2e::WithoutClock({direct.out.begin(), direct.out.end()}));
    EXPECT_TRUE(piped.err.starts_with("Printed 1 page on the ")) << piped.err;
}

// Standard output sent by the shell into a file to print takes no job: the file stays as it was.
TEST_F(HostRuns, StandardOutputIntoAFileToPrintIsRefused)
{
    dir_.File("notes.txt", "the only copy\n");
    for (const std::string port : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(port);
        const Ended run = RunProcess(Command({"/bin/sh", "-c", "\"$@\" >>notes.txt", "sh", QX_PRINT_HOST, "--paper",
                                              "A6 Card", "--quality", "draft", "notes.txt", "--port", port},
                                             dir_.Path(), root_));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("standard output is notes.txt, one of the files to print"), std::string::npos)
            << run.err;
        EXPECT_EQ(Read(dir_ / "notes.txt"), "the only copy\n");
    }
}

// Whether a job of the machine root is inside a write of its store: a job stopped there would
// keep every other job of that root from writing it.
bool StoreBeingWritten(const fs::path& root)
{
    sqlite3* store = nullptr;
    const std::string file = (root / "store" / "machine.db").string();
    if (sqlite3_open_v2(file.c_str(), &store, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(store);
        return false;
    }
    const bool busy = sqlite3_exec(store, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
    if (!busy)
        sqlite3_exec(store, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(store);
    return busy;
}

// Anyone who may read a folder may hold it as long as they like: a job writing there, its
// file or its pictures, waits only so long, then says which folder. The folder stays held until
// the job has ended: it ends on its own.
TEST_F(HostRuns, AFolderHeldByAnotherIsRefusedInTime)
{
    dir_.File("notes.txt", "text\n");
    fs::create_directories(dir_ / "held");
    const int holder = ::open((dir_ / "held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } runs[] = {
        {{"--port", "held/job.prn", "notes.txt"},
         "holds the folder \"" + (dir_ / "held").string() + "\" and has not let go"},
        // A job's pictures wait for another program's hold as any writer does, then say who has it.
        {{"--port", "job.prn", "--png-pages", "held", "notes.txt"},
         "another program holds the folder held and has not let go: "},
    };
    for (const auto& [arguments, says] : runs) {
        SCOPED_TRACE(says);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        Launch job = Host(Small(arguments));
        job.environment = {{"QX_FOLDER_WAIT_MS", "200"}};
        job.limit = qx::e2e::kMomentLimit;
        const Ended run = RunProcess(job);
        ::flock(holder, LOCK_UN);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Temporaries(dir_.Path()), std::vector<std::string>{});
    }
    ::close(holder);
}

// A job stopped by any signal that would end it as it is made, into the spool and beside its
// port, leaves nothing, and ends by the signal: stopped once it has both its temporary and the
// first swap file, which it makes after the temporary.
TEST_F(HostRuns, AnInterruptedJobLeavesNothing)
{
    const std::string photo = LargePhoto();
    for (const int signal : kStoppingSignals) {
        // Ctrl-C's job goes to the spool, the others' beside a port.
        const bool toPort = signal != SIGINT;
        SCOPED_TRACE(signal);
        Launch job = Host(toPort ? std::vector<std::string>{"--quality", "best", "--port", "job.prn", photo}
                                 : std::vector<std::string>{"--quality", "best", photo});
        const fs::path temporaries = toPort ? dir_.Path() : root_ / "spool" / "jobs";
        HoldWhenNamed(job, ".TMP");
        job.meanwhile = [&](pid_t running) {
            EXPECT_TRUE(AwaitHeld(running));
            EXPECT_EQ(NamesWith(temporaries, ".qx-job").size(), 1u);
            EXPECT_EQ(NamesWith(root_ / "temp", ".TMP").size(), 1u);
            ::kill(running, signal);
            ::kill(running, SIGCONT);
        };
        const Ended interrupted = RunProcess(job);
        EXPECT_EQ(interrupted.signal, signal) << interrupted.err;
        EXPECT_EQ(Temporaries(dir_.Path()), std::vector<std::string>{});
    }
}

// A job that ends without pictures, stopped by a signal as it prints or failed (at a file-size
// limit), leaves none of the folders it made for them, those on the way too; a folder that was
// there before stays, and so does one into which a file was put meanwhile, with the file.
TEST_F(HostRuns, AJobEndedWithoutPicturesLeavesNoFolderItMadeForThem)
{
    const std::string photo = LargePhoto();
    const std::string sample = (fs::path(QX_SOURCE_DIR) / "samples" / "sample.png").string();
    const fs::path there = dir_ / "there";
    const struct {
        const char* what;
        int signal; // none: the job fails
        const char* pictures;
        const char* madeBefore; // a folder there before the job
        const char* fileMeanwhile; // a file put into the pictures' folder as the job prints
        std::vector<std::string> left; // under `there`
    } cases[] = {
        {"TERM", SIGTERM, "there/new/pages", nullptr, nullptr, {}},
        {"HUP", SIGHUP, "there/new", nullptr, nullptr, {}},
        {"Ctrl-C", SIGINT, "there/new/pages", nullptr, nullptr, {}},
        {"a failure", 0, "there/new/pages", nullptr, nullptr, {}},
        {"TERM, the folder there before", SIGTERM, "there/old", "there/old", nullptr, {"old"}},
        {"TERM, only the folder made", SIGTERM, "there/old/new", "there/old", nullptr, {"old"}},
        {"a failure, the folder there before", 0, "there/old", "there/old", nullptr, {"old"}},
        {"TERM, a file put in", SIGTERM, "there/new", nullptr, "there/new/note.txt", {"new", "new/note.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(there);
        fs::create_directories(there);
        if (c.madeBefore)
            fs::create_directories(dir_ / c.madeBefore);
        Launch job = c.signal != 0
                         ? Host({"--quality", "best", "--port", "job.prn", "--png-pages", c.pictures, photo})
                         : Command({"prlimit", "--fsize=700000", QX_PRINT_HOST, "--paper", "A6 Card", "--quality",
                                    "best", "--port", "job.prn", "--png-pages", c.pictures, sample},
                                   dir_.Path(), root_);
        // Stopped as it prints: with its first swap file, its pictures' folders made.
        if (c.signal != 0) {
            HoldWhenNamed(job, ".TMP");
            job.meanwhile = [&](pid_t running) {
                EXPECT_TRUE(AwaitHeld(running));
                EXPECT_TRUE(fs::is_directory(dir_ / c.pictures));
                if (c.fileMeanwhile)
                    std::ofstream(dir_ / c.fileMeanwhile) << "a note\n";
                ::kill(running, c.signal);
                ::kill(running, SIGCONT);
            };
        }
        const Ended ended = RunProcess(job);
        EXPECT_EQ(ended.signal, c.signal) << ended.err;
        EXPECT_EQ(ended.status, c.signal != 0 ? -1 : 1) << ended.err;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(there))
            left.push_back(entry.path().lexically_relative(there).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
}

// A job stopped as its pictures are written, after it has said it printed: it ends as a
// printed job does, and leaves no part of a picture.
TEST_F(HostRuns, AJobStoppedAsItsPicturesAreWrittenLeavesNothing)
{
    const std::string photo = LargePhoto();
    fs::create_directories(dir_ / "pages");
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        Launch pictures = Host({"--quality", "best", "--png-pages", "pages", photo});
        HoldWhenNamed(pictures, ".qx-page");
        pictures.meanwhile = [&](pid_t running) {
            EXPECT_TRUE(AwaitHeld(running));
            EXPECT_FALSE(NamesWith(dir_ / "pages", ".qx-page").empty());
            ::kill(running, signal);
            ::kill(running, SIGCONT);
        };
        const Ended stopped = RunProcess(pictures);
        EXPECT_EQ(stopped.signal, 0);
        EXPECT_EQ(stopped.status, 0) << stopped.err;
        EXPECT_NE(stopped.out.find("Printed 1 page"), std::string::npos) << stopped.out;
        EXPECT_EQ(Temporaries(dir_.Path()), std::vector<std::string>{});
    }
}

// A signal sent the moment the job is said printed, held as it writes the word: the run ends
// as a printed one, by its status, never by the signal.
TEST_F(HostRuns, ASignalAfterThePrintedLineEndsWithStatusZero)
{
    dir_.File("notes.txt", "text\n");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Launch job = Host(Small({"--port", "job.prn", "notes.txt"}));
        HoldWhenWritten(job, "Printed");
        job.meanwhile = [&](pid_t running) {
            EXPECT_TRUE(AwaitHeld(running));
            ::kill(running, SIGTERM);
            ::kill(running, SIGCONT);
        };
        const Ended ended = RunProcess(job);
        EXPECT_EQ(ended.signal, 0);
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_NE(ended.out.find("Printed 1 page"), std::string::npos) << ended.out;
    }
}

// A job interrupted after the folder it writes into was renamed removes its temporaries
// from the folder where they now are: its job file's, and its pictures'.
TEST_F(HostRuns, AnInterruptedJobRemovesItsFilesFromARenamedFolder)
{
    fs::create_directories(dir_ / "port");
    Launch toPort = Host(Small({"--port", "port/job.prn", ManyPages()}));
    // As the job is written into its temporary.
    HoldWhenWritten(toPort, "@PJL");
    toPort.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        EXPECT_EQ(NamesWith(dir_ / "port", ".tmp").size(), 1u);
        std::error_code error;
        fs::rename(dir_ / "port", dir_ / "moved", error);
        EXPECT_FALSE(error) << error.message();
        ::kill(running, SIGINT);
        ::kill(running, SIGCONT);
    };
    const Ended interrupted = RunProcess(toPort);
    EXPECT_EQ(interrupted.signal, SIGINT) << interrupted.err;
    EXPECT_EQ(FilesUnder(dir_ / "moved"), std::vector<std::string>{});

    fs::create_directories(dir_ / "pages");
    Launch pictures = Host({"--quality", "best", "--port", "job.prn", "--png-pages", "pages", LargePhoto()});
    HoldWhenNamed(pictures, ".qx-page");
    pictures.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        EXPECT_FALSE(NamesWith(dir_ / "pages", ".qx-page").empty());
        std::error_code error;
        fs::rename(dir_ / "pages", dir_ / "moved-pages", error);
        EXPECT_FALSE(error) << error.message();
        ::kill(running, SIGTERM);
        ::kill(running, SIGCONT);
    };
    // Stopped after it said the job printed: it ends as a printed job does.
    const Ended stopped = RunProcess(pictures);
    EXPECT_EQ(stopped.signal, 0);
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_EQ(Temporaries(dir_ / "moved-pages"), std::vector<std::string>{});
}

// A port file kept private (0600) in a folder others may list: while the job that replaces it
// is written, its temporary beside it is never open to another user, and the job ends with the
// file's own mode.
TEST_F(HostRuns, APrivatePortFileIsNeverOpenToOthersWhileWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may try the job's file as another user";
    const fs::path folder = dir_ / "port";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    std::ofstream(folder / "job.prn") << "an earlier private job";
    ASSERT_EQ(::chmod((folder / "job.prn").c_str(), 0600), 0);
    std::ofstream(folder / "open.txt") << "for all";
    ASSERT_EQ(::chmod((folder / "open.txt").c_str(), 0644), 0);
    Launch job = Host(Small({"--port", "port/job.prn", ManyPages(20)}));
    // Held as the job is written into its temporary.
    HoldWhenWritten(job, "@PJL");
    job.meanwhile = [&](pid_t running) {
        if (!AwaitHeld(running)) {
            ADD_FAILURE() << "the job ended before it was written";
            return;
        }
        const auto peek = [&](const fs::path& file) {
            Launch reading = Command({"head", "-c", "1", file.string()}, dir_.Path(), root_);
            reading.asNobody = true;
            reading.outFile = dir_ / ".peek-out";
            reading.errFile = dir_ / ".peek-err";
            return RunProcess(reading).status;
        };
        // Another user reads a file open to all beside it: a refusal below is the job's own.
        const bool othersRead = peek(folder / "open.txt") == 0;
        EXPECT_TRUE(othersRead) << "another user cannot read a file open to all here";
        const std::vector<std::string> written = NamesWith(folder, ".tmp");
        EXPECT_EQ(written.size(), 1u);
        for (const std::string& name : written) {
            struct stat info {};
            EXPECT_EQ(::stat((folder / name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 077, 0u) << name;
            if (othersRead) {
                EXPECT_NE(peek(folder / name), 0) << name << " is open to another user while it is written";
            }
        }
        ::kill(running, SIGCONT);
    };
    const Ended run = RunProcess(job);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat((folder / "job.prn").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The port's folder removed, the job's temporary with it, while the job is made: the job says
// so, and what to do.
TEST_F(HostRuns, APortFolderRemovedUnderTheJobIsSaid)
{
    const fs::path folder = dir_ / "gone";
    fs::create_directories(folder);
    Launch job = Host(Small({"--port", "gone/job.prn", ManyPages(20)}));
    // Held as the job is written into its temporary.
    HoldWhenWritten(job, "@PJL");
    job.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        EXPECT_EQ(NamesWith(folder, ".tmp").size(), 1u);
        std::error_code error;
        fs::remove_all(folder, error);
        EXPECT_FALSE(error) << error.message();
        ::kill(running, SIGCONT);
    };
    const Ended run = RunProcess(job);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the port's folder \"" + folder.string() + "\" was removed while the job was being made: make "
                           "the folder again"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// A job killed outright removes nothing itself; the next run does, a job for standard output's
// copy in the spool too.
TEST_F(HostRuns, TheNextRunSweepsWhatAKilledJobLeft)
{
    const fs::path jobs = root_ / "spool" / "jobs";
    Launch job = Host({"--quality", "best", LargePhoto()});
    // Killed with its temporary and its first swap file.
    HoldWhenNamed(job, ".TMP");
    job.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        EXPECT_EQ(NamesWith(jobs, ".qx-job").size(), 1u);
        EXPECT_EQ(NamesWith(root_ / "temp", ".TMP").size(), 1u);
        ::kill(running, SIGKILL);
    };
    EXPECT_EQ(RunProcess(job).signal, SIGKILL);
    ASSERT_NE(Temporaries(root_), std::vector<std::string>{});
    dir_.File("notes.txt", "text\n");
    EXPECT_EQ(RunProcess(Host(Small({"notes.txt"}))).status, 0);
    EXPECT_EQ(Temporaries(root_), std::vector<std::string>{});

    // Killed as it writes into a port's folder: the next job into that folder sweeps it.
    fs::create_directories(dir_ / "port");
    Launch toPort = Host(Small({"--port", "port/job.prn", ManyPages()}));
    // Once the job writes into its temporary: before that, the check that its name can be taken
    // safely gives it a second name for a moment.
    HoldWhenWritten(toPort, "@PJL");
    toPort.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        const std::vector<std::string> names = NamesWith(dir_ / "port", ".tmp");
        EXPECT_EQ(names.size(), 1u);
        for (const std::string& name : names) {
            std::error_code error;
            EXPECT_GT(fs::file_size(dir_ / "port" / name, error), 0u) << name << ": " << error.message();
        }
        ::kill(running, SIGKILL);
    };
    EXPECT_EQ(RunProcess(toPort).signal, SIGKILL);
    ASSERT_EQ(NamesWith(dir_ / "port", ".tmp").size(), 1u);
    EXPECT_EQ(RunProcess(Host(Small({"--port", "port/other.prn", "notes.txt"}))).status, 0);
    EXPECT_EQ(FilesUnder(dir_ / "port"), std::vector<std::string>{"other.prn"});

    // Killed as it copies a job to standard output, a pipe of a page that its reader read a byte
    // of: its copy in the spool, kept under a temporary's name, is swept as a temporary.
    const std::set<std::string> earlierJobs = FileNamesIn(jobs);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
    Launch toStandardOutput = Host(Small({"--port", "-", LargePhoto()}));
    toStandardOutput.outPipe = ends[1];
    toStandardOutput.meanwhile = [&](pid_t running) {
        char byte = 0;
        EXPECT_EQ(::read(ends[0], &byte, 1), 1);
        ::kill(running, SIGKILL);
    };
    EXPECT_EQ(RunProcess(toStandardOutput).signal, SIGKILL);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(NamesWith(jobs, ".qx-job").size(), 1u);
    EXPECT_EQ(RunProcess(Host(Small({"--port", "port/other.prn", "notes.txt"}))).status, 0);
    EXPECT_EQ(FileNamesIn(jobs), earlierJobs);
}

// The interrupt's end held back, as a loaded machine may hold it, until the job's thread has
// gone on to its next swap file, a page at a time: none is left.
TEST_F(HostRuns, AnInterruptLeavesNoTemporaryMadeAsItEnds)
{
    const std::string text = ManyPages();
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Launch job = Host({text});
        job.root = dir_ / ("root-" + std::to_string(signal));
        job.environment = {{"LD_PRELOAD", QX_HELD_END}};
        // Once pages follow each other: the second page's swap file.
        HoldWhenNamed(job, ".TMP", 2);
        job.meanwhile = [&](pid_t running) {
            EXPECT_TRUE(AwaitHeld(running));
            ::kill(running, signal);
            ::kill(running, SIGCONT);
        };
        const Ended ended = RunProcess(job);
        EXPECT_EQ(ended.signal, signal) << ended.err;
        EXPECT_EQ(Temporaries(job.root), std::vector<std::string>{});
    }
}

// Started with the interrupts ignored, as a shell starts a program in the background (and
// nohup the hanging up): they stay ignored, and the job prints whole.
TEST_F(HostRuns, InterruptsIgnoredAtTheStartStayIgnored)
{
    Launch job = Host(Small({"--port", "job.prn", ManyPages(60)}));
    job.ignoring = {SIGHUP, SIGINT, SIGTERM};
    // As the job is written.
    HoldWhenWritten(job, "@PJL");
    job.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        for (const int signal : job.ignoring)
            ::kill(running, signal);
        ::kill(running, SIGCONT);
    };
    const Ended ended = RunProcess(job);
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_NE(ended.out.find("Printed 60 pages"), std::string::npos) << ended.out;
}

// Started with a handler already on a stopping signal, as a preloaded profiler handles
// SIGPROF: the signal stays with that handler, and the job prints whole.
TEST_F(HostRuns, SignalsHandledAtTheStartStayWithTheirHandler)
{
    Launch job = Host(Small({"--port", "job.prn", ManyPages(60)}));
    job.environment = {{"LD_PRELOAD", QX_SAMPLING_PROFILER}};
    // As the job is written.
    HoldWhenWritten(job, "@PJL");
    job.meanwhile = [&](pid_t running) {
        EXPECT_TRUE(AwaitHeld(running));
        for (int sample = 0; sample < 3; ++sample)
            ::kill(running, SIGPROF);
        ::kill(running, SIGCONT);
    };
    const Ended ended = RunProcess(job);
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_NE(ended.out.find("Printed 60 pages"), std::string::npos) << ended.out;
    EXPECT_NE(ended.err.find("profiler: sampled\n"), std::string::npos) << ended.err;
}

// A job writes its pictures into a folder, stopped while it prints and while one picture is
// under its temporary name: a job of another machine root, or of the same, started meanwhile
// with its pictures in that folder is refused before it prints, and the first job's pictures
// are all there when it ends.
TEST_F(HostRuns, OneJobAtATimeWritesPicturesIntoAFolder)
{
    dir_.File("four.txt", "One\fTwo\fThree\fFour\n");
    dir_.File("elsewhere/notes.txt", "text\n");
    const fs::path shared = dir_ / "shared";
    fs::create_directories(dir_ / "root2");
    const struct {
        const char* what;
        bool written; // held as it writes this, or as it names a file so
        const char* moment;
        fs::path folder; // where its temporaries are then
        const char* part;
        bool alone; // the only one there: pictures are written side by side
    } stages[] = {
        {"as it prints", true, "@PJL", dir_.Path(), ".qx-job", true},
        {"as a picture is under its temporary name", false, ".png-", shared, ".png-", false},
    };
    for (const fs::path& root : {dir_ / "root2", root_}) {
        for (const auto& stage : stages) {
            SCOPED_TRACE(root.string() + " " + stage.what);
            fs::remove_all(shared);
            fs::create_directories(shared);
            Launch first = Host(Small({"--port", "first.prn", "--png-pages", "shared", "four.txt"}));
            Launch second = Command({QX_PRINT_HOST, "--paper", "A6 Card", "--quality", "draft", "--port", "second.prn",
                                     "--png-pages", shared.string(), "notes.txt"},
                                    dir_ / "elsewhere", root);
            if (stage.written)
                HoldWhenWritten(first, stage.moment);
            else
                HoldWhenNamed(first, stage.moment);
            Ended meanwhile;
            bool held = false;
            first.meanwhile = [&](pid_t running) {
                held = AwaitHeld(running);
                if (held) {
                    const size_t temporaries = NamesWith(stage.folder, stage.part).size();
                    if (stage.alone) {
                        EXPECT_EQ(temporaries, 1u);
                    } else {
                        EXPECT_GE(temporaries, 1u);
                    }
                    EXPECT_FALSE(StoreBeingWritten(root_));
                    meanwhile = RunProcess(second);
                }
                ::kill(running, SIGCONT);
            };
            const Ended ended = RunProcess(first);
            ASSERT_TRUE(held) << ended.err;
            EXPECT_EQ(ended.status, 0) << ended.err;
            EXPECT_EQ(meanwhile.status, 1) << meanwhile.err;
            EXPECT_EQ(meanwhile.err, "qxprint: another job is writing its page pictures in " + shared.string() +
                                         ": give --png-pages another folder, or print again when that job is done\n");
            EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "second.prn"));
            std::vector<std::string> listed;
            for (size_t at = ended.out.find("Page picture: "); at != std::string::npos;
                 at = ended.out.find("Page picture: ", at + 1))
                listed.push_back(fs::path(ended.out.substr(at + 14, ended.out.find('\n', at) - at - 14)).filename());
            EXPECT_EQ(listed.size(), 20u) << ended.out;
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(FilesUnder(shared), listed);
        }
    }
}

// In a folder of the person's, only the leftovers of the host's own temporaries go, of the
// user's own, and only when a job goes ahead; the person's hidden files of like names stay.
TEST_F(HostRuns, OnlyTheHostsOwnLeftoversAreSwept)
{
    dir_.File("notes.txt", "text\n");
    fs::create_directories(dir_ / "mine");
    const std::vector<std::string> persons = {".page1.png-backup", ".job3-drafts.tmp", ".qx-page1.png-backup.old",
                                              ".qx-job3-Ab3xYz.tmp.keep", ".qx-notes.png-Ab3xYz"};
    const std::vector<std::string> leftovers = {".qx-page1.png-Ab3xYz", ".qx-page12-cyan.png-09azAZ",
                                                ".qx-job7-Ab3xYz.tmp"};
    for (const auto& names : {persons, leftovers})
        for (const std::string& name : names)
            dir_.File("mine/" + name, "kept\n");
    std::vector<std::string> kept = persons;
    // Run as root, in a folder shared with others: another user's file of a leftover's name.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir_.File("mine/.qx-page3.png-Cd4eFg", "theirs\n").c_str(), 65534, 65534), 0);
        kept.push_back(".qx-page3.png-Cd4eFg");
    }
    const std::vector<std::string> arguments = {"--port", "mine/job.prn", "--png-pages", "mine", "notes.txt"};
    std::vector<std::string> refused = Small(arguments);
    refused.insert(refused.begin(), {"--media", "No Such Media"});
    EXPECT_NE(RunProcess(Host(refused)).status, 0);
    for (const auto& names : {kept, leftovers})
        for (const std::string& name : names)
            EXPECT_TRUE(fs::exists(dir_ / "mine" / name)) << name << " went with a refused job";

    const Ended run = RunProcess(Host(Small(arguments)));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir_ / "mine" / name)) << name;
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(dir_ / "mine" / name)) << name;
}

// Started in a folder removed since (the shell still stands in it), a name taken from it is
// told to lead nowhere, with what to do, and nothing is written; whole names still print.
TEST_F(HostRuns, ANameFromARemovedWorkingFolderSaysSo)
{
    const std::string notes = dir_.File("notes.txt", "text\n");
    const std::string port = (dir_ / "job.prn").string();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--port", "job.prn", notes}, "job.prn"},
        {{"--port", port, "notes.txt"}, "notes.txt"},
        {{"--port", port, "--png-pages", "pages", notes}, "pages"},
        {{"--port", port, notes}, ""},
    };
    for (const auto& [arguments, name] : cases) {
        SCOPED_TRACE(name);
        fs::create_directories(dir_ / "gone");
        std::vector<std::string> line = {"sh", "-c", "cd gone && rmdir \"$PWD\" && exec \"$@\"", "sh", QX_PRINT_HOST};
        const std::vector<std::string> small = Small(arguments);
        line.insert(line.end(), small.begin(), small.end());
        const Ended run = RunProcess(Command(line, dir_.Path(), root_));
        if (name.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(fs::exists(port));
            fs::remove(port);
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qxprint: the folder qxprint was started in has been removed, so \"" + name +
                               "\", a name taken from it, leads nowhere: go to a folder that is there (cd) and print "
                               "again, or give the whole name from /\n");
        EXPECT_FALSE(fs::exists(port));
    }
}

// The program finds its driver modules beside itself, never by the path of the build folder it
// was made in: a build moved elsewhere (here its program and driver folders copied together)
// installs its printers from its own driver folder, and prints.
TEST_F(HostRuns, TheProgramFindsItsModulesBesideItself)
{
    const fs::path built = fs::path(QX_PRINT_HOST).parent_path().parent_path();
    const fs::path moved = dir_ / "moved";
    fs::create_directories(moved / "bin");
    fs::create_directories(moved / "driver");
    fs::copy_file(QX_PRINT_HOST, moved / "bin" / "qxprint");
    for (const fs::directory_entry& module : fs::directory_iterator(built / "driver"))
        if (module.path().extension() == ".so")
            fs::copy_file(module.path(), moved / "driver" / module.path().filename());
    dir_.File("notes.txt", "text\n");
    Launch launch = Command((moved / "bin" / "qxprint").string(), Small({"--port", "job.prn", "notes.txt"}),
                            dir_.Path(), root_);
    launch.environment = {{"LD_LIBRARY_PATH", std::nullopt}};
    const Ended run = RunProcess(launch);
    ASSERT_EQ(run.status, 0) << run.err;
    sqlite3* store = nullptr;
    ASSERT_EQ(sqlite3_open_v2((root_ / "store" / "machine.db").c_str(), &store, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    std::vector<std::string> directories;
    sqlite3_exec(
        store, "SELECT DISTINCT directory FROM spool_driver",
        [](void* found, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(found)->push_back(values[0] != nullptr ? values[0] : "");
            return 0;
        },
        &directories, nullptr);
    sqlite3_close(store);
    EXPECT_EQ(directories, std::vector<std::string>{fs::canonical(moved / "driver").string()});
}

// A clone in miniature for ./dev to build and print in: the script itself, a project whose build
// of the print host is nothing, the host under test where ./dev runs it from, and a build folder
// of its own with its own lock, so that a person's ./dev in the clone goes on as the test runs.
fs::path MiniatureClone(const fs::path& at)
{
    fs::create_directories(at / "build" / "default" / "bin");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "dev", at / "dev");
    // ./dev gives each configure QX_WERROR, which the project takes.
    std::ofstream(at / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(miniature NONE)\n"
                                            "set(werror \"${QX_WERROR}\")\nadd_custom_target(qxprint)\n";
    std::ofstream(at / "CMakePresets.json")
        << R"({"version": 6, "configurePresets": [{"name": "default", "generator": "Ninja", )"
           R"("binaryDir": "${sourceDir}/build/default"}], )"
           R"("buildPresets": [{"name": "default", "configurePreset": "default"}]})";
    fs::create_symlink(QX_PRINT_HOST, at / "build" / "default" / "bin" / "qxprint");
    return at;
}

// Through ./dev, from another folder: a relative path names the file there, and standard
// output carries the job alone.
TEST_F(HostRuns, DevPrintsFromWhereThePersonStandsWithTheJobAlone)
{
    const fs::path clone = MiniatureClone(dir_ / "clone");
    dir_.File("elsewhere/notes.txt", "printed from another folder\n");
    Launch dev = Command({(clone / "dev").string(), "print", "notes.txt", "--paper", "A6 Card", "--port", "-"},
                         dir_ / "elsewhere", root_);
    dev.environment = {{"QX_WERROR", QX_WERROR_SETTING}};
    const Ended run = RunProcess(dev);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Printed 1 page"), std::string::npos) << run.err;
    Launch direct = Host({"notes.txt", "--paper", "A6 Card", "--port", "job.prn"});
    direct.directory = dir_ / "elsewhere";
    ASSERT_EQ(RunProcess(direct).status, 0);
    EXPECT_EQ(qx::e2e::WithoutClock({run.out.begin(), run.out.end()}),
              qx::e2e::WithoutClock(qx::e2e::FileBytes(dir_ / "elsewhere" / "job.prn")))
        << "standard output holds the job and nothing else";
}

// Adds what the descriptor brings next to `got`; false at its end.
bool ReadSome(int descriptor, std::string& got)
{
    char buffer[4096];
    ssize_t read = 0;
    while ((read = ::read(descriptor, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (read <= 0)
        return false;
    got.append(buffer, static_cast<size_t>(read));
    return true;
}

// Two ./dev in one clone build one at a time: the second waits for the first's build, saying so,
// and the hold ends before the program built runs, so that two prints run side by side. The
// print is held as it writes its job, ./dev having run it in its place.
TEST_F(HostRuns, DevBuildsOneAtATimeAndLetsGoBeforePrinting)
{
    const fs::path clone = MiniatureClone(dir_ / "clone");
    const fs::path hold = clone / "build" / ".dev-build.lock";
    const int held = ::open(hold.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0) << hold;
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto fifo = dir_ / "port";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open to read before the print, which then never waits for a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    int said[2] = {-1, -1};
    ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0);
    // The print held, or ./dev ended, is told by the end of this pipe.
    int heldOrEnded[2] = {-1, -1};
    ASSERT_EQ(::pipe2(heldOrEnded, O_CLOEXEC), 0);
    dir_.File("notes.txt", "printed once the build is let go\n");
    Launch dev = Command({(clone / "dev").string(), "print", "notes.txt", "--paper", "A6 Card", "--port", fifo.string()},
                         dir_.Path(), root_);
    dev.environment = {{"QX_WERROR", QX_WERROR_SETTING}};
    dev.errPipe = said[1];
    HoldWhenWritten(dev, "@PJL");
    qx::e2e::HoldInProgram(dev, QX_PRINT_HOST);
    const pid_t running = qx::e2e::Start(dev);
    ::close(said[1]);
    ASSERT_GT(running, 0);
    qx::e2e::Held letGo(running);
    const fs::path exe = "/proc/" + std::to_string(running) + "/exe";
    const auto printing = [&] {
        std::error_code ignored;
        return fs::read_symlink(exe, ignored) == fs::path(QX_PRINT_HOST);
    };
    bool writes = false;
    std::thread awaiting([&] {
        writes = AwaitHeld(running);
        ::close(heldOrEnded[1]);
    });
    // What ./dev says up to its word that it waits, after which it waits on the hold the test has;
    // or until it has gone on to print, or ended, without that word.
    const std::string waits = "waiting for its build to end";
    std::string err;
    {
        qx::e2e::Deadline word(running, "./dev's word that it waits for the build");
        pollfd ready[] = {{said[0], POLLIN, 0}, {heldOrEnded[0], POLLIN, 0}};
        while (err.find(waits) == std::string::npos) {
            const int polled = ::poll(ready, 2, -1);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled < 0 || ready[1].revents != 0 || (ready[0].revents != 0 && !ReadSome(said[0], err)))
                break;
        }
    }
    EXPECT_NE(err.find(waits), std::string::npos) << err;
    EXPECT_FALSE(printing()) << "./dev went on to print while another held the build";
    // The rest, taken as it comes, so that ./dev never waits to say it.
    std::thread taking([&] {
        while (ReadSome(said[0], err)) {
        }
    });
    ::close(held);
    awaiting.join();
    ::close(heldOrEnded[0]);
    EXPECT_TRUE(writes) << "./dev ended before it printed";
    if (writes) {
        EXPECT_TRUE(printing());
        const int again = ::open(hold.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(again, 0);
        EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "the print still holds the build";
        ::close(again);
        letGo.LetGo();
    }
    ::fcntl(reader, F_SETFL, 0);
    std::string job;
    {
        const qx::e2e::Deadline whole(running, "the end of the job through the FIFO");
        while (writes && ReadSome(reader, job)) {
        }
    }
    ::close(reader);
    const int status = qx::e2e::Ended(running, qx::e2e::kMomentLimit);
    taking.join();
    ::close(said[0]);
    EXPECT_TRUE(qx::e2e::ExitedWith(status, 0)) << err;
    EXPECT_NE(job.find("\x1b%-12345X@PJL"), std::string::npos) << "the job reached the FIFO's reader";
}

TEST_F(HostRuns, DevBuildWithoutAPresetSaysHowToCallIt)
{
    const Ended run = RunProcess(Command({(fs::path(QX_SOURCE_DIR) / "dev").string(), "build"}, dir_.Path(), root_));
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("usage: ./dev build <preset>")) << run.err;
}

// ./dev reads its help from its own folder, whatever name it was run by: here a relative one
// that leads to it only from a folder above the clone, as `clone/dev help` does (the test's own
// folder, where the clone is by a link). The help is the script's opening comment, said without
// its comment marks.
TEST_F(HostRuns, DevSaysItsCommandsWhereverItRunsFrom)
{
    const fs::path source = fs::canonical(QX_SOURCE_DIR);
    const fs::path above = dir_ / "above";
    fs::create_directories(above);
    fs::create_directory_symlink(source, above / source.filename());
    const std::string relative = (source.filename() / "dev").string();
    const struct {
        std::vector<std::string> words;
        int status;
        std::string begins;
    } cases[] = {
        {{"help"}, 0, "One entry point for people and CI"},
        {{}, 0, "One entry point for people and CI"},
        {{"nonsense"}, 2, "./dev: unknown command \"nonsense\""},
    };
    for (const auto& c : cases) {
        for (const auto& [program, directory] : {std::pair{(source / "dev").string(), dir_.Path()},
                                                 std::pair{relative, above}}) {
            std::vector<std::string> argv{program};
            argv.insert(argv.end(), c.words.begin(), c.words.end());
            SCOPED_TRACE(program + (c.words.empty() ? "" : " " + c.words[0]));
            const Ended run = RunProcess(Command(argv, directory, root_));
            EXPECT_EQ(run.status, c.status) << run.err;
            const std::string& said = c.status == 0 ? run.out : run.err;
            EXPECT_TRUE(said.starts_with(c.begins)) << said;
            EXPECT_NE(said.find("\n  ./dev print [args]"), std::string::npos) << said;
            EXPECT_EQ(said.find("#"), std::string::npos) << "the script's comment marks are shown: " << said;
            EXPECT_EQ(c.status == 0 ? run.err : run.out, "");
        }
    }
}

// A tool that writes one file, given an option it does not take, writes nothing.
TEST_F(HostRuns, ToolsGivenAnOptionWriteNothing)
{
    for (const char* tool : {QX_CAPGEN, QX_ENHTRAIN, QX_SAMPLE}) {
        SCOPED_TRACE(tool);
        const Ended run = RunProcess(Command({tool, "--help"}, dir_.Path(), root_));
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.err.starts_with("usage: ")) << run.err;
        EXPECT_FALSE(fs::exists(dir_ / "--help"));
    }
}

// A module rundll32 cannot load is named, with why, in its own words.
TEST_F(HostRuns, RundllSaysWhyAModuleDoesNotLoad)
{
    fs::create_directories(dir_ / "libfolder.so");
    const std::pair<fs::path, const char*> modules[] = {
        {dir_ / "libnope.so", "there is no such file"},
        {dir_ / "libfolder.so", "it is a directory"},
        {dir_.File("libtext.so", "not a library\n"),
         "it is not a library built for this system, or a library it needs is missing"},
    };
    for (const auto& [module, why] : modules) {
        SCOPED_TRACE(module.string());
        const Ended run = RunProcess(Command({QX_RUNDLL32, module.string() + ",Entry", "QX7"}, dir_.Path(), root_));
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "rundll32: cannot load " + module.string() + ": " + why + "\n");
    }
}

// The printer services and the uninstaller work through windows; with no one to answer them
// they say that nothing was done, and why, and fail.
TEST_F(HostRuns, WindowProgramsWithNoOneToAnswerSaySo)
{
    dir_.File("notes.txt", "installs the printer\n");
    ASSERT_EQ(RunProcess(Host(Small({"notes.txt"}))).status, 0);
    const std::string services = std::string(QX_DRIVER_DIRECTORY) + "/QELTASVB,PrinterService";
    const std::pair<std::vector<std::string>, const char*> runs[] = {
        {{QX_RUNDLL32, services, "QX7"}, "no one can answer"},
        {{QX_RUNDLL32, services, "No Such Printer"}, "there is no printer named \"No Such Printer\""},
        {{QX_RUNDLL32, services, ""}, "the command line for PrinterService is empty"},
        {{QX_VASKORIN}, "no one can answer"},
    };
    for (const auto& [argv, why] : runs) {
        SCOPED_TRACE(argv.back());
        const Ended run = RunProcess(Command(argv, dir_.Path(), root_));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(": nothing was "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

} // namespace
