// The job, page and configuration states of a world, driven through the real exports.
#include "halftone/il_capture.h"
#include "halftone/il_random.h"
#include "halftone/il_world.h"
#include "halftone/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qx::halftone::test {
namespace {

// Each test gets a new fixture and so a world of its own. The library is declared before the host
// because the host is built from it and must be destroyed first.
class Lifecycle : public ::testing::Test {
protected:
    Library library;
    Host host{library};

    // Print mode 21 on plain paper at quality 1: method 5 with shipped tables.
    int32_t ConfigureKcmy(uint16_t width = 64)
    {
        // The arguments are print mode, media, quality, input resolution and row width. With 600
        // input and 600 planes, every plane factor is 1.
        return host.Configure(RgbConfiguration(21, 0, 1, 600, width),
                              {Plane(kInkBlack, 2, 600, 600), Plane(kInkCyan, 4, 600, 600),
                               Plane(kInkMagenta, 4, 600, 600), Plane(kInkYellow, 4, 600, 600)});
    }
};

TEST_F(Lifecycle, VersionIsElevenCharactersAndATerminator)
{
    // The buffer is filled with 'x' so that a write past the end shows: the text takes bytes 0 to
    // 10, the terminator byte 11, and byte 12 must be untouched.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(library.il().Version(buffer), 0);
    EXPECT_STREQ(buffer, "A.00.19.001");
    EXPECT_EQ(buffer[12], 'x');
}

// Each sequence runs on a fresh world; every call's code is checked.
TEST_F(Lifecycle, CallSequencesGiveTheirCodes)
{
    // The calls a sequence can make; the switch below turns each into one call on the host or the
    // library.
    enum Call { Job, Page, Config, BadConfig, Band, Skip, Save, Restore, EndPage, EndJob };
    struct Step {
        Call call;
        int32_t status;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    // Short names keep each sequence readable on one line.
    constexpr int32_t ok = kILOk, no = kILRefused;
    const std::vector<Sequence> sequences = {
        {"nothing before a job", {{Page, no}, {EndPage, no}, {EndJob, no}, {Band, no}, {Skip, no}, {Save, no}}},
        {"a whole job", {{Job, ok}, {Page, ok}, {Config, ok}, {Band, ok}, {EndPage, ok}, {EndJob, ok}}},
        {"twice started", {{Job, ok}, {Job, no}, {Page, ok}, {Page, no}}},
        {"pages need a job", {{Job, ok}, {EndPage, no}, {EndJob, ok}, {Page, no}}},
        {"a band needs a page", {{Job, ok}, {Config, ok}, {Band, no}, {Page, ok}, {Band, ok}}},
        {"a band needs a configuration", {{Job, ok}, {Page, ok}, {Band, no}, {Config, ok}, {Band, ok}}},
        {"a refused configuration unconfigures", {{Job, ok}, {Page, ok}, {Config, ok}, {BadConfig, no}, {Band, no}}},
        {"skipping needs a page", {{Job, ok}, {Config, ok}, {Skip, no}, {Page, ok}, {Skip, ok}}},
        {"saving needs a page", {{Job, ok}, {Save, no}, {Restore, no}, {Page, ok}, {Save, ok}, {Restore, ok}}},
        {"a closed page refuses bands", {{Job, ok}, {Page, ok}, {Config, ok}, {EndPage, ok}, {Band, no}}},
        {"a new job after the end", {{Job, ok}, {EndJob, ok}, {Job, ok}, {Page, ok}}},
    };
    // The rows are 64 pixels wide to match the width that both Config and BadConfig pass.
    const std::vector<InputRow> rows(2, SolidRgbRow(64, 0, 0, 0));
    for (const Sequence& sequence : sequences) {
        // A new host for each sequence keeps one sequence's states from leaking into the next; the
        // fixture's library is shared.
        Host h(library);
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            int32_t status = 0;
            switch (step.call) {
            case Job: status = h.StartJob(); break;
            case Page: status = h.StartPage(); break;
            case Config:
                status = h.Configure(RgbConfiguration(21, 0, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)});
                break;
            case BadConfig:
                // Only the media differs from Config, 1 instead of 0, so the refusal can come from
                // nothing else.
                status = h.Configure(RgbConfiguration(21, 1, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)});
                break;
            case Band: status = h.Band(rows); break;
            case Skip: status = h.SkipWhiteSpace(2); break;
            // Saving and restoring go straight to the library, with this host as the user
            // argument.
            case Save: status = library.il().SaveState(h.world(), &h); break;
            case Restore: status = library.il().RestoreState(h.world(), &h); break;
            case EndPage: status = h.EndPage(); break;
            case EndJob: status = h.EndJob(); break;
            }
            // A mismatch does not stop the sequence, so later steps may fail as a consequence; the
            // first reported step is the one to look at.
            EXPECT_EQ(status, step.status) << sequence.name << ", step " << i;
        }
    }
}

// The second job starts without setting the callbacks again, so its first band must fail. Setting
// them is then enough for the same band to succeed, which shows that the job, page and
// configuration outlived the fault.
TEST_F(Lifecycle, EndJobWipesTheCallbacks)
{
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_EQ(host.EndJob(), kILOk);
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    ASSERT_EQ(ConfigureKcmy(), kILOk);
    EXPECT_EQ(host.Band({SolidRgbRow(64, 0, 0, 0)}), kILFault);
    // The fault has to come before any row is fetched.
    EXPECT_EQ(host.inputCalls, 0);
    library.il().SetHTCB(host.world(), &host.callbacks());
    EXPECT_EQ(host.Band({SolidRgbRow(64, 0, 0, 0)}), kILOk);
}

TEST_F(Lifecycle, SavingAndRestoringNeedAnOpenPage)
{
    ASSERT_EQ(host.StartJob(), kILOk);
    EXPECT_EQ(library.il().SaveState(host.world(), &host), kILRefused);
    EXPECT_EQ(library.il().RestoreState(host.world(), &host), kILRefused);
    // A refused save must not have handed any bytes to the host.
    EXPECT_TRUE(host.saved.empty());
    ASSERT_EQ(host.StartPage(), kILOk);
    EXPECT_EQ(library.il().SaveState(host.world(), &host), kILOk);
    EXPECT_FALSE(host.saved.empty());
    EXPECT_EQ(library.il().RestoreState(host.world(), &host), kILOk);
}

// The state is saved after 2 rows and 3 more are halftoned, so the live counter has moved on when
// the image is restored. The saved image is altered in between to hold false pointers: the counter
// must come back from it, the pointers must not.
TEST_F(Lifecycle, RestoringTakesCountersButNeverPointers)
{
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)}), kILOk);
    ASSERT_EQ(host.Band(std::vector<InputRow>(2, SolidRgbRow(64, 90, 90, 90))), kILOk);
    ASSERT_EQ(library.il().SaveState(host.world(), &host), kILOk);
    ASSERT_EQ(host.Band(std::vector<InputRow>(3, SolidRgbRow(64, 90, 90, 90))), kILOk);
    // The image is copied into a real ILWorld so that its fields can be changed by name, then
    // copied back over the saved bytes.
    auto forged = std::make_unique<ILWorld>();
    std::memcpy(forged.get(), host.saved.data(), sizeof(ILWorld));
    // Made-up addresses and nulls: any of them taken over by the restore would show up against the
    // live values kept in `before`.
    forged->converter = reinterpret_cast<ILColorConverter*>(uintptr_t{0x10});
    forged->htcb.RestoreData = nullptr;
    forged->perConfig.blocks[kBlockInkTable].handle = reinterpret_cast<HGLOBAL>(uintptr_t{0x20});
    forged->capture = nullptr;
    std::memcpy(host.saved.data(), forged.get(), sizeof(ILWorld));
    // Taken just before the restore, so it holds the pointers the world must keep.
    const ILWorld before = *host.world();
    ASSERT_EQ(library.il().RestoreState(host.world(), &host), kILOk);
    // The 2 rows counted at the save, not the 5 halftoned by now.
    EXPECT_EQ(host.world()->perConfig.rowCounter, 2u);
    EXPECT_EQ(host.world()->converter, before.converter);
    EXPECT_EQ(host.world()->htcb.RestoreData, before.htcb.RestoreData);
    EXPECT_EQ(host.world()->perConfig.blocks[kBlockInkTable].handle, before.perConfig.blocks[kBlockInkTable].handle);
    EXPECT_EQ(host.world()->capture, before.capture);
    // Halftoning one more row makes the world work with the state it has after the restore.
    EXPECT_EQ(host.Band({SolidRgbRow(64, 90, 90, 90)}), kILOk);
}

// The two configurations differ only in row width, 64 against 128. The refusal must also leave the
// current world alone: it keeps width 128 and the single row counted since it was configured.
TEST_F(Lifecycle, AnImageSavedUnderAnotherConfigurationIsRefused)
{
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)}), kILOk);
    ASSERT_EQ(library.il().SaveState(host.world(), &host), kILOk);
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 128), {Plane(kInkBlack, 2, 600, 600)}), kILOk);
    ASSERT_EQ(host.Band({SolidRgbRow(128, 90, 90, 90)}), kILOk);
    EXPECT_EQ(library.il().RestoreState(host.world(), &host), kILRefused);
    EXPECT_EQ(host.world()->config.rowWidth, 128);
    EXPECT_EQ(host.world()->perConfig.rowCounter, 1u);
}

// The mark is set by hand instead of provoking a real fault. Job and page are open, so the calls
// below would not be refused for a missing one.
TEST_F(Lifecycle, AWorldLeftByAFaultRefusesEveryLaterCall)
{
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    host.world()->unusable = 1;
    EXPECT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)}), kILFault);
    EXPECT_EQ(library.il().SkipWhiteSpace(host.world(), 1), kILFault);
    EXPECT_EQ(library.il().SaveState(host.world(), &host), kILFault);
    EXPECT_EQ(library.il().EndPage(host.world()), kILFault);
    EXPECT_EQ(library.il().EndJob(host.world()), kILFault);
}

TEST_F(Lifecycle, DeinitClearsTheCallersHandle)
{
    HGLOBAL handle = nullptr;
    ILWorld* world = nullptr;
    ASSERT_EQ(library.il().InitWorld(&handle, &world), kILOk);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(library.il().DeinitWorld(&handle), kILOk);
    EXPECT_EQ(handle, nullptr);
    // The handle is null by now, and releasing a null handle succeeds.
    EXPECT_EQ(library.il().DeinitWorld(&handle), kILOk);
}

// Capture data exists once a job has started, but its switches and timing file are 0.
TEST_F(Lifecycle, CaptureIsOffAsShippedAndMakesNoFile)
{
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_NE(host.world()->capture, nullptr);
    EXPECT_EQ(host.world()->capture->switches, 0);
    EXPECT_EQ(host.world()->capture->timingFile, 0);
    ASSERT_EQ(host.EndJob(), kILOk);
    struct stat info;
    // To the POSIX stat call the backslash is an ordinary character, so this names a file in the
    // working directory.
    EXPECT_NE(::stat("c:\\cooldbg.tmg", &info), 0);
}

TEST(Capture, EachDirectoryIsNewAndPrivate)
{
    const std::string first = ILCaptureMakeDirectory();
    const std::string second = ILCaptureMakeDirectory();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    for (const std::string& directory : {first, second}) {
        struct stat info;
        // lstat does not follow links, so a symbolic link at this path would fail the directory
        // check.
        ASSERT_EQ(::lstat(directory.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Full access for the owner and none for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
        ::rmdir(directory.c_str());
    }
}

// Draws from several threads lose no step of the shared sequence.
TEST(Random, ConcurrentDrawsAdvanceTheSeedOncePerDraw)
{
    // The single-threaded run makes 80000 draws and keeps the next one as the expected value. Four
    // threads of 20000 draws from the same seed must end at the same place; a lost update would
    // leave the sequence behind.
    constexpr int kDraws = 20000;
    ILSeedRandom(1);
    for (int i = 0; i < 4 * kDraws; ++i)
        ILRandom();
    const uint32_t expected = ILRandom();
    ILSeedRandom(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kDraws; ++i)
                ILRandom();
        });
    // All threads must have finished before the final draw, or it would not be draw 80001.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ILRandom(), expected);
}

// A pointer to a null handle is valid and succeeds, while a null pointer to the handle is a fault.
TEST_F(Lifecycle, NullArgumentsAreFaultsNotCrashes)
{
    HGLOBAL none = nullptr;
    EXPECT_EQ(library.il().DeinitWorld(&none), kILOk);
    EXPECT_EQ(library.il().DeinitWorld(nullptr), kILFault);
    EXPECT_EQ(library.il().StartJob(nullptr), kILFault);
    EXPECT_EQ(library.il().SetConfiguration(host.world(), nullptr), kILFault);
    EXPECT_EQ(library.il().SetHTCB(host.world(), nullptr), kILFault);
    EXPECT_EQ(library.il().MemoryReq(nullptr, nullptr), kILFault);
    EXPECT_EQ(library.il().Version(nullptr), kILFault);
    // Flushing succeeds even on a world whose job has not been started.
    EXPECT_EQ(library.il().FlushRasters(host.world()), kILOk);
}

TEST_F(Lifecycle, AWorldLeftConfiguredIsReleasedWhenDeleted)
{
    Host other(library);
    ASSERT_EQ(other.StartJob(), kILOk);
    ASSERT_EQ(other.Configure(RgbConfiguration(21, 0, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)}), kILOk);
    // Deleted without ILEndJob when `other` goes out of scope; the sanitizer build sees leaks.
}

} // namespace
} // namespace qx::halftone::test
