// What the print host tells a person of what it does unasked: copies it collates, a watermark's
// byte-order mark and characters that print as nothing, the sheets a job takes, the earlier
// pictures it removes, a machine root that lasts one run; and what they see while it works:
// progress on one line of a terminal, each page's pictures listed as they are written.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::AwaitHeld;
using qx::e2e::FileBytes;
using qx::e2e::HostRun;
using qx::e2e::Launch;
using qx::e2e::RunHost;
using qx::e2e::Screen;
using qx::e2e::WithoutClock;

std::vector<std::string_view> Card(std::initializer_list<std::string_view> more)
{
    std::vector<std::string_view> arguments(std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
    arguments.insert(arguments.end(), more);
    return arguments;
}

// The line of the output that starts with `start`; empty when none does.
std::string LineStarting(const std::string& output, const std::string& start)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start))
            return line;
    return {};
}

// The pictures listed, in the order listed.
std::vector<std::string> Listed(const std::string& out)
{
    std::vector<std::string> listed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Page picture: "))
            listed.push_back(fs::path(line.substr(14)).filename().string());
    return listed;
}

class HostNotes : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    // Runs into job.prn; what was said, and the job's bytes.
    HostRun Run(std::vector<std::string_view> arguments, std::vector<uint8_t>* job = nullptr)
    {
        const std::string port = (dir_ / "job.prn").string();
        arguments.insert(arguments.end(), {"--port", port});
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        if (job != nullptr)
            *job = run.status == 0 ? WithoutClock(FileBytes(port)) : std::vector<uint8_t>{};
        return run;
    }

    std::string Pages(int pages)
    {
        std::string text;
        for (int page = 1; page <= pages; ++page)
            text += "page " + std::to_string(page) + "\n\f";
        return dir_.File("pages" + std::to_string(pages) + ".txt", text);
    }

    qx::e2e::HostDirectory dir_{"notes"};
};

// The driver collates the copies of a job printed on both sides whatever was asked: the job is
// the collated one, and --no-collate with --duplex or --booklet is told so; one-sided, of one
// copy, or of one page (a booklet of one prints on one side), where collating means nothing,
// it is not.
TEST_F(HostNotes, NoCollateOnBothSidesPrintsCollatedWithANote)
{
    const std::string text = Pages(3);
    const std::string note = "qxprint: note: --no-collate does not apply to ";
    for (const std::string_view layout : {"--duplex", "--booklet"}) {
        SCOPED_TRACE(layout);
        std::vector<std::string_view> arguments = Card({"--copies", "2", text, std::string_view(layout)});
        if (layout == "--duplex")
            arguments.push_back("long-edge");
        std::vector<uint8_t> collated;
        std::vector<uint8_t> uncollated;
        arguments.push_back("--collate");
        EXPECT_EQ(Run(arguments, &collated).err.find(note), std::string::npos);
        arguments.back() = "--no-collate";
        const HostRun run = Run(arguments, &uncollated);
        EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the copies print collated, as with --collate\n"), std::string::npos) << run.err;
        EXPECT_EQ(uncollated, collated) << "the print is the collated one";
    }
    const HostRun oneSided = Run(Card({"--copies", "2", "--no-collate", text}));
    EXPECT_EQ(oneSided.err.find(note), std::string::npos) << oneSided.err;
    const std::string onePage = dir_.File("one.txt", "one page\n");
    for (const std::vector<std::string_view>& oneCopy :
         {Card({"--no-collate", "--duplex", "long-edge", text}), Card({"--copies", "1", "--no-collate", "--booklet", text}),
          Card({"--copies", "2", "--no-collate", "--booklet", onePage})}) {
        const HostRun run = Run(oneCopy);
        EXPECT_EQ(run.err.find(note), std::string::npos) << run.err;
    }
}

// A watermark's leading byte-order mark is dropped: the job is the one without it, and no
// right-to-left script is read into it. Right to left is judged by letters: marks, digits and
// format characters of those scripts make nothing backwards. Characters that print as nothing
// are told of, for each still takes a letter's room.
TEST_F(HostNotes, AWatermarksByteOrderMarkIsDroppedAndInvisibleCharactersAreToldOf)
{
    const std::string text = dir_.File("x.txt", "x\n");
    std::vector<uint8_t> plain;
    std::vector<uint8_t> marked;
    Run(Card({text, "--watermark", "DRAFT"}), &plain);
    const HostRun withMark = Run(Card({text, "--watermark", "\uFEFFDRAFT"}), &marked);
    EXPECT_EQ(withMark.err, "");
    EXPECT_EQ(marked, plain) << "the byte-order mark took a letter's room";

    struct Case {
        const char* watermark;
        std::string says; // empty: nothing
    };
    const Case cases[] = {
        {"DRAFT \u0661\u0662 \u200F", "this character of the watermark prints as nothing, yet takes the room of a "
                                            "letter: U+200F"},
        {"A\u200BB\u202EC\uFEFF", "these characters of the watermark print as nothing, yet each takes the room of a "
                                  "letter: U+200B, U+202E, U+FEFF"},
        {"\u0633\u0644\u0627\u0645", "the watermark has Arabic text"},
        {"\uFB2A\uFEFB", "the watermark has Hebrew and Arabic text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watermark);
        const HostRun run = Run(Card({text, "--watermark", c.watermark}));
        EXPECT_NE(run.err.find("qxprint: warning: " + c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// The line that says the job printed gives the sheets where they are not one a page.
TEST_F(HostNotes, ThePrintedLineSaysTheSheets)
{
    const std::string two = Pages(2);
    const std::string three = Pages(3);
    struct Case {
        std::vector<std::string_view> arguments;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{two}, "Printed 2 pages on the QX7"},
        {{"--copies", "3", two}, "Printed 2 pages (6 sheets) on the QX7"},
        {{"--pages-per-sheet", "2", three}, "Printed 3 pages (2 sheets) on the QX7"},
        {{"--duplex", "long-edge", three}, "Printed 3 pages (2 sheets, both sides) on the QX7"},
        {{"--copies", "2", "--poster", "2", two}, "Printed page 1 as a poster of 2 x 2 sheets (8 sheets) on the QX7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string_view> arguments = Card({});
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const HostRun run = Run(arguments);
        EXPECT_EQ(LineStarting(run.out, "Printed"), c.says + ". Job file: " + (dir_ / "job.prn").string()) << run.out;
    }
}

// Whether the job turns its sheets over for a second pass, on the model whose job says so: the
// turn-over block between the passes.
bool TurnsOver(const std::vector<uint8_t>& job)
{
    constexpr std::string_view kTurnOver = "c0300000";
    bool turns = false;
    qx::test::DecodeEachPage(
        job,
        [](std::span<const uint8_t> configuration) {
            constexpr uint32_t kRowBound = 5100; // wider than any sheet here at 300 dots an inch
            return qx::test::PlaneRowBytes(qx::test::ComponentsOf(configuration), kRowBound, 300);
        },
        [](qx::test::DecodedPage&&, std::span<const size_t>) {},
        [&](const qx::test::PclCommand& command) {
            const std::string_view data(reinterpret_cast<const char*>(command.data.data()), command.data.size());
            turns = turns || (command.group == "*o" && data.ends_with(kTurnOver));
        });
    return turns;
}

// A two-sided job prints its sheets as the driver passes them through the printer: a document
// of one side a copy in one pass, one side to a sheet; any other in two, on both sides. The
// line that says the job printed counts them so, on both models, and always says when sheets
// print on both sides; on the QX7 the job turns its sheets over exactly when it says so.
TEST_F(HostNotes, TwoSidedJobsSayTheSheetsAsTheyPrint)
{
    const std::string one = Pages(1);
    const std::string two = Pages(2);
    const std::string three = Pages(3);
    struct Case {
        std::string_view model;
        std::vector<std::string_view> arguments;
        std::string says;
    };
    const Case cases[] = {
        {"QX7", {"--duplex", "long-edge", "--copies", "2", one}, "Printed 1 page (2 sheets)"},
        {"QX5", {"--duplex", "long-edge", "--copies", "2", one}, "Printed 1 page (2 sheets)"},
        {"QX7", {"--duplex", "short-edge", "--copies", "3", one}, "Printed 1 page (3 sheets)"},
        {"QX5", {"--duplex", "short-edge", "--copies", "3", one}, "Printed 1 page (3 sheets)"},
        {"QX7", {"--duplex", "long-edge", "--copies", "2", two}, "Printed 2 pages (2 sheets, both sides)"},
        {"QX5", {"--booklet", "--copies", "2", one}, "Printed 1 page (2 sheets)"},
        {"QX7", {"--booklet", three}, "Printed 3 pages (1 sheet, both sides)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + c.says);
        std::vector<std::string_view> arguments = Card({"--model", c.model});
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<uint8_t> job;
        const HostRun run = Run(arguments, &job);
        EXPECT_EQ(LineStarting(run.out, "Printed"),
                  c.says + " on the " + std::string(c.model) + ". Job file: " + (dir_ / "job.prn").string())
            << run.out;
        if (c.model == "QX7") {
            EXPECT_EQ(TurnsOver(job), c.says.ends_with("both sides)"));
        }
    }
    // The QX5's job has no turn-over block: one of one pass is the one-sided job.
    std::vector<uint8_t> twoSided;
    std::vector<uint8_t> oneSided;
    Run(Card({"--model", "QX5", "--duplex", "short-edge", "--copies", "3", one}), &twoSided);
    Run(Card({"--model", "QX5", "--copies", "3", one}), &oneSided);
    EXPECT_EQ(twoSided, oneSided);
}

// The earlier job's pictures removed from the folder are counted; a partial picture left
// behind is not one, and a file of another name stays.
TEST_F(HostNotes, TheEarlierPicturesRemovedAreCounted)
{
    const std::string text = dir_.File("x.txt", "x\n");
    fs::create_directories(dir_ / "pictures");
    for (const char* name : {"page1.png", "page7-cyan.png"})
        qx::e2e::WriteEarlierPicture(dir_ / "pictures" / name);
    for (const char* name : {".qx-page2.png-AbC123", "page01.png"})
        std::ofstream(dir_ / "pictures" / name) << name;
    const std::string pictures = (dir_ / "pictures").string();
    const HostRun run = Run(Card({text, "--png-pages", pictures}));
    EXPECT_NE(run.err.find("qxprint: note: removed 2 page pictures of an earlier job from " + pictures +
                           " (files named page<N>.png and page<N>-<ink>.png)\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "pictures" / "page01.png"));
    EXPECT_FALSE(fs::exists(dir_ / "pictures" / ".qx-page2.png-AbC123"));

    const HostRun again = Run(Card({text, "--png-pages", pictures}));
    EXPECT_NE(again.err.find("removed 5 page pictures"), std::string::npos) << again.err;
    fs::remove_all(dir_ / "pictures");
    EXPECT_EQ(Run(Card({text, "--png-pages", pictures})).err.find("removed"), std::string::npos);
}

// --help says what the notes say.
TEST_F(HostNotes, HelpSaysWhatTheNotesSay)
{
    const HostRun run = RunHost({"--help"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string help = std::regex_replace(run.out, std::regex("\n +"), " ");
    for (const char* says : {"the copies of a job on both sides (--duplex, --booklet) always print collated",
                             "a character that prints as nothing (U+200B, U+202E and the like) the room of one; a "
                             "leading byte-order mark is dropped",
                             "a page's listed as soon as they are written (replaces the pictures of an earlier job "
                             "there, and says how many)"})
        EXPECT_NE(help.find(says), std::string::npos) << says << "\n" << run.out;
}

// The host run as its own process, its standard error (and output) on a terminal or in files.
class HostNotesRun : public HostNotes {
protected:
    using Ended = qx::e2e::ProcessRun;

    // Standard output and error to files.
    Ended RunProcess(std::vector<std::string> arguments, const qx::e2e::Environment& environment = {})
    {
        Launch launch = Host(std::move(arguments));
        launch.environment = environment;
        return qx::e2e::RunProcess(launch);
    }

    // Standard output and error on a terminal, all it shows read as it is written.
    Ended RunOnTerminal(std::vector<std::string> arguments)
    {
        return qx::e2e::RunOnTerminal(Host(std::move(arguments)));
    }

    Launch Host(std::vector<std::string> arguments) const
    {
        return qx::e2e::Command(QX_PRINT_HOST, std::move(arguments), dir_.Path(), root_);
    }

    fs::path root_ = dir_ / "root";
};

// On a terminal each page is shown on the one line, and the line is gone when the job has
// printed: the terminal is left with what the host said.
TEST_F(HostNotesRun, ProgressOnATerminalKeepsToOneLine)
{
    const Ended run = RunOnTerminal({"--paper", "A6 Card", "--quality", "draft", "--port", "job.prn", Pages(3)});
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* page : {"\rpage 1 of 3", "\rpage 2 of 3", "\rpage 3 of 3"})
        EXPECT_NE(run.out.find(page), std::string::npos) << run.out;
    std::vector<std::string> screen = Screen(run.out);
    std::erase(screen, std::string());
    EXPECT_EQ(screen, std::vector<std::string>{"Printed 3 pages on the QX7. Job file: " + (dir_ / "job.prn").string()})
        << run.out;
}

// Each page's pictures are listed as soon as they are written, in page order: a job stopped
// once the first page's are there has listed every picture it leaves, and ends as printed.
TEST_F(HostNotesRun, PicturesAreListedAsEachPagesAreWritten)
{
    constexpr int kPages = 30;
    const std::string text = Pages(kPages);
    fs::create_directories(dir_ / "pictures");
    const Ended whole = RunProcess({"--paper", "A6 Card", "--quality", "draft", "--png-pages", "pictures", text});
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> inOrder;
    for (int page = 1; page <= kPages; ++page)
        for (const char* ink : {"", "-black", "-cyan", "-magenta", "-yellow"})
            inOrder.push_back("page" + std::to_string(page) + ink + ".png");
    EXPECT_EQ(Listed(whole.out), inOrder);
    fs::remove_all(dir_ / "pictures");

    // A picture is in place a moment before its line is written, and one whose line is not yet
    // written when the job is stopped is removed: the first page's are all listed once the
    // second page's first is in place. The job is held as that one is put in place (its name
    // given the second time, its temporary's the first), and stopped there.
    Launch launch = Host({"--paper", "A6 Card", "--quality", "draft", "--png-pages", "pictures", text});
    qx::e2e::HoldWhenNamed(launch, "page2.png", 2);
    bool held = false;
    launch.meanwhile = [&](pid_t running) {
        held = AwaitHeld(running);
        if (held) {
            EXPECT_TRUE(fs::exists(dir_ / "pictures" / "page2.png"));
        }
        ::kill(running, SIGINT);
        ::kill(running, SIGCONT);
    };
    const Ended stopped = qx::e2e::RunProcess(launch);
    ASSERT_TRUE(held) << stopped.err;
    EXPECT_EQ(stopped.signal, 0);
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    const std::vector<std::string> listed = Listed(stopped.out);
    ASSERT_GE(listed.size(), 5u) << stopped.out;
    ASSERT_LT(listed.size(), inOrder.size()) << "the job was not stopped before its last pictures";
    EXPECT_TRUE(std::equal(listed.begin(), listed.end(), inOrder.begin())) << stopped.out;
    std::set<std::string> kept = qx::e2e::FileNamesIn(dir_ / "pictures");
    EXPECT_EQ(kept, std::set<std::string>(listed.begin(), listed.end()));
}

// Without a home to keep its files in, each run makes a root of its own and leaves it: the
// person is told once, where it is and that the next run will not find it.
TEST_F(HostNotesRun, ARootNewEachRunIsToldOf)
{
    const fs::path temporary = dir_ / "tmp";
    fs::create_directories(temporary);
    const qx::e2e::Environment noHome = {{"QX_ROOT", std::nullopt},
                                         {"XDG_STATE_HOME", std::nullopt},
                                         {"HOME", (dir_ / "no-home").string()},
                                         {"TMPDIR", temporary.string()}};
    const std::string text = dir_.File("x.txt", "x\n");
    std::vector<std::string> roots;
    for (int run = 0; run < 2; ++run) {
        const Ended ended = RunProcess({"--paper", "A6 Card", "--quality", "draft", "--port", "job.prn", text}, noHome);
        EXPECT_EQ(ended.status, 0) << ended.err;
        std::smatch said;
        const std::regex note("qxprint: note: without a home directory to keep the machine's files in, this run keeps "
                              "them in (" + temporary.string() + "/qx-[A-Za-z0-9]{6}), a new folder each run: the "
                              "printers and settings kept there will not be found by the next run, and the folder "
                              "stays in " + temporary.string() + " \\(remove it when done\\); set QX_ROOT to a folder "
                              "of your own to keep them\n");
        ASSERT_TRUE(std::regex_search(ended.err, said, note)) << ended.err;
        EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
        EXPECT_TRUE(fs::is_directory(said[1].str()));
        roots.push_back(said[1].str());
    }
    EXPECT_NE(roots[0], roots[1]);
    EXPECT_EQ(RunProcess({"--paper", "A6 Card", "--quality", "draft", "--port", "job.prn", text}).err, "")
        << "a root that lasts";
}

} // namespace
