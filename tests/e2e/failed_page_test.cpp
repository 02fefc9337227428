// A page that fails inside the back end fails the job: the disk the spooler writes the job
// to fills up while the back end plays a page, and the print host says so in one line that
// names the page and the full disk, exits with failure and leaves no job file, in direct
// and in spool mode, on the first page and on a later one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "platform/win/machine_root.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/document/document.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/job_record.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/print_job.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/print_host.h"
#include "tools/qxprint/print_options.h"

namespace {

using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::kSmallPage;

class FailedPage : public testing::Test {
protected:
    FailedPage() : dir_("failed-page")
    {
        std::filesystem::create_directories(dir_ / "out");
        // Two pages, each an image with ink over its whole height.
        qx::print::RgbImage image{120, 160, std::vector<uint8_t>(120 * 160 * 3, 0)};
        for (size_t i = 0; i < image.rgb.size(); i += 3)
            image.rgb[i] = static_cast<uint8_t>(i / 3 % 251);
        for (const char* name : {"one.ppm", "two.ppm"})
            qx::print::WritePpm(dir_ / name, image);
    }
    ~FailedPage() override { qx::spool::SetWriteBehaviourForTests({}); }

    // The print host on an A6 card, the job going to out/job.prn.
    HostRun Print(std::vector<std::string> arguments)
    {
        const std::string port = (dir_ / "out" / "job.prn").string();
        arguments = qx::e2e::Small(std::move(arguments));
        arguments.insert(arguments.end(), {(dir_ / "one.ppm").string(), (dir_ / "two.ppm").string(), "--port", port});
        return qx::e2e::RunHost(std::vector<std::string_view>(arguments.begin(), arguments.end()));
    }

    // How many times the spooler's WritePrinter is called for the whole job.
    DWORD WritesOfAWholeJob()
    {
        qx::spool::SetWriteBehaviourForTests({});
        EXPECT_EQ(Print({}).status, qx::print::kPrinted);
        std::filesystem::remove(dir_ / "out" / "job.prn");
        return qx::spool::WriteCallsForTests();
    }

    const qx::e2e::HostDirectory dir_;
};

// The first write belongs to the first page, the one before the last to the second page's
// playback, the last to the end of the job.
TEST_F(FailedPage, AFullDiskFailsTheJobWithOneLineAndLeavesNothing)
{
    const DWORD writes = WritesOfAWholeJob();
    ASSERT_GT(writes, 3u);
    const auto spool = qx::MachineDirectory("spool") / "jobs";
    const auto spooled = FileNamesIn(spool);
    struct Failing {
        DWORD write;
        const char* says;
    };
    for (const Failing failing :
         {Failing{1, "page 1 did not print: the disk is full"}, Failing{2, "page 1 did not print: the disk is full"},
          Failing{writes / 2, "the disk is full"}, Failing{writes - 1, "page 2 did not print: the disk is full"},
          Failing{writes, "the driver could not end the document: the disk is full"}}) {
        SCOPED_TRACE("write " + std::to_string(failing.write) + " of " + std::to_string(writes));
        qx::spool::SetWriteBehaviourForTests({.failCall = failing.write, .failError = ERROR_DISK_FULL});
        const HostRun run = Print({});
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.starts_with("qxprint: the job failed: ")) << run.err;
        EXPECT_NE(run.err.find(failing.says), std::string::npos) << run.err;
        EXPECT_TRUE(FileNamesIn(dir_ / "out").empty());
        EXPECT_EQ(FileNamesIn(spool), spooled);
    }
}

// In spool mode the back end plays the pages back when the document ends: a write failing
// there fails the document.
TEST_F(FailedPage, ASpooledJobFailingInItsReplayLeavesNothing)
{
    const std::u16string printer = qx::print::EnsurePrinter(qx::print::Model::Qx7);
    const auto choices = qx::print::LoadModelChoices(printer);
    ASSERT_TRUE(choices);
    std::vector<std::string_view> smallPage(std::begin(kSmallPage), std::end(kSmallPage));
    smallPage.push_back("x");
    const auto choose = qx::print::RecordChoicesFor(qx::print::ParseArguments(smallPage).job, *choices);
    const auto record = qx::print::PrepareJobRecord(printer, [&choose](PRIVDEVMODE& r) {
        choose(r);
        r.pdmFlags = static_cast<WORD>(r.pdmFlags | 0x01);
    });
    ASSERT_TRUE(record);
    const std::vector<qx::print::InputFile> files = {qx::print::ReadInput(dir_ / "one.ppm"),
                                                     qx::print::ReadInput(dir_ / "two.ppm")};
    const qx::print::LayOut layOut = [&files](const qx::print::PageArea& area) {
        return qx::print::LayOutFiles(files, area);
    };
    const qx::print::JobTarget target{printer, dir_ / "out" / "job.prn"};
    qx::spool::SetWriteBehaviourForTests({});
    qx::print::PrintDocument(target, *record, u"spooled", layOut);
    std::filesystem::remove(dir_ / "out" / "job.prn");
    const DWORD writes = qx::spool::WriteCallsForTests();
    // A page failing in the replay aborts the replayed document, which gives the printer a few
    // seconds to see the abort: one such page is enough.
    for (const DWORD failing : {writes / 2, writes}) {
        SCOPED_TRACE("write " + std::to_string(failing) + " of " + std::to_string(writes));
        qx::spool::SetWriteBehaviourForTests({.failCall = failing, .failError = ERROR_DISK_FULL});
        try {
            qx::print::PrintDocument(target, *record, u"spooled", layOut);
            ADD_FAILURE() << "the job printed";
        } catch (const qx::print::JobError& error) {
            EXPECT_NE(std::string(error.what()).find("could not end the document: the disk is full"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(FileNamesIn(dir_ / "out").empty());
    }
}

} // namespace
