// How long a job waits for a folder another holds, whom it waits for, and what it tells of a
// wait past a second.
#include "platform/win/long_wait.h"
#include "platform/win/shared_folder.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScopedFolderWait {
public:
    explicit ScopedFolderWait(const char* wait) { EXPECT_EQ(::setenv("QX_FOLDER_WAIT_MS", wait, 1), 0); }
    ~ScopedFolderWait() { ::unsetenv("QX_FOLDER_WAIT_MS"); }
    ScopedFolderWait(const ScopedFolderWait&) = delete;
    ScopedFolderWait& operator=(const ScopedFolderWait&) = delete;
};

// A lock on the folder as another program takes it, let go of after a while or when destroyed.
class OtherHolder {
public:
    OtherHolder(const fs::path& folder, int how) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd_, how), 0);
    }
    ~OtherHolder()
    {
        if (letGo_.joinable())
            letGo_.join();
        ::close(fd_);
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    void LetGo() { ::flock(fd_, LOCK_UN); }
    void LetGoAfter(std::chrono::milliseconds wait)
    {
        letGo_ = std::thread([this, wait] {
            std::this_thread::sleep_for(wait);
            LetGo();
        });
    }

private:
    int fd_;
    std::thread letGo_;
};

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// A count of milliseconds, at most a day (a deadline that never overflows the clock); anything
// else is named and taken as the ten seconds of an unset wait.
TEST(FolderWait, IsACountOfMillisecondsAtMostADay)
{
    const struct {
        const char* given;
        std::chrono::milliseconds wait;
        bool aCount;
    } cases[] = {
        {"", 10s, true},
        {"0", 0ms, true},
        {"250", 250ms, true},
        {"86400000", 24h, true},
        {"86400001", 24h, true},
        {"9223372036854", 24h, true},
        {"9223372036854775807", 24h, true},
        {"99999999999999999999", 24h, true},
        {"abc", 10s, false},
        {"-1", 10s, false},
        {"+5", 10s, false},
        {" 5", 10s, false},
        {"5ms", 10s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const ScopedFolderWait wait(c.given);
        EXPECT_EQ(qx::FolderWait(), c.wait);
        EXPECT_EQ(qx::FolderWaitNotACount(), c.aCount ? std::nullopt : std::optional<std::string>(c.given));
    }
}

// A wait too long for the clock's deadline still waits, and says once, after a second, who
// holds which folder for how long at most. The holder lets go half a second after the wait is
// told, time for a second telling to show.
TEST(FolderWait, AWriterWaitingPastASecondTellsItOnce)
{
    qx::test::ScopedMachineRoot root;
    const fs::path folder = root.path() / "held";
    fs::create_directories(folder);
    const ScopedFolderWait wait("9223372036854775807");
    {
        OtherHolder other(folder, LOCK_EX);
        std::vector<qx::LongWait> told;
        qx::TellLongWaitsTo([&](const qx::LongWait& said) {
            told.push_back(said);
            if (told.size() == 1)
                other.LetGoAfter(500ms);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(qx::FolderWriting(folder).Error(), 0);
        EXPECT_GE(Since(start), 1400ms);
        qx::TellLongWaitsTo({});
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].what, qx::LongWait::For::Folder);
        EXPECT_EQ(told[0].path, folder);
        EXPECT_FALSE(told[0].heldByJob);
        EXPECT_EQ(told[0].most, 24h);
    }
}

// A wait that may last a second and runs out is told before it ends, however late its last
// look at the folder comes; one that may not last a second never is.
TEST(FolderWait, AWaitThatRunsOutIsToldWhenItMayLastASecond)
{
    qx::test::ScopedMachineRoot root;
    const fs::path folder = root.path() / "held";
    fs::create_directories(folder);
    const OtherHolder other(folder, LOCK_EX);
    const struct {
        const char* wait;
        bool told;
    } cases[] = {{"999", false}, {"1000", true}, {"1200", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        const ScopedFolderWait wait(c.wait);
        std::vector<qx::LongWait> told;
        qx::TellLongWaitsTo([&](const qx::LongWait& said) { told.push_back(said); });
        EXPECT_EQ(qx::FolderWriting(folder).Error(), EWOULDBLOCK);
        qx::TellLongWaitsTo({});
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(told[0].most, qx::FolderWait());
        }
    }
}

// Pictures wait for whoever holds their folder, a writer of a job's file or another program,
// and then take it; another job's pictures are refused at once, and each holder is told apart.
// A wait is known to be under way once it is told, after a second: the holder lets go then.
TEST(FolderWait, PicturesWaitForAnyHolderButAnotherJobsPictures)
{
    qx::test::ScopedMachineRoot root;
    const fs::path folder = root.path() / "pictures";
    fs::create_directories(folder);
    const qx::FolderTakenAlone::ForPictures forPictures{};
    {
        // Long enough for any wait to be told, so that one never told fails instead of stalling the run.
        const ScopedFolderWait wait("120000");
        OtherHolder writer(folder, LOCK_SH);
        std::vector<qx::LongWait> told;
        qx::TellLongWaitsTo([&](const qx::LongWait& said) {
            told.push_back(said);
            writer.LetGo();
        });
        EXPECT_EQ(qx::FolderTakenAlone(folder, forPictures).Error(), 0);
        qx::TellLongWaitsTo({});
        EXPECT_EQ(told.size(), 1u) << "not waited for";
    }
    const struct {
        const char* holder;
        const char* wait;
        std::function<std::optional<qx::FolderWriting>()> writer;
        std::function<std::optional<qx::FolderTakenAlone>()> taker;
        qx::FolderHolder seen;
        std::chrono::milliseconds waited;
    } cases[] = {
        {"a job's writer", "1000", [&] { return std::optional<qx::FolderWriting>(std::in_place, folder); }, {},
         qx::FolderHolder::Job, 1000ms},
        {"another job's pictures", "60000", {},
         [&] { return std::optional<qx::FolderTakenAlone>(std::in_place, folder, forPictures); },
         qx::FolderHolder::PicturesJob, 0ms},
        {"another program", "1000", {}, {}, qx::FolderHolder::OtherProgram, 1000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        const ScopedFolderWait wait(c.wait);
        const std::optional<qx::FolderWriting> writer = c.writer ? c.writer() : std::nullopt;
        const std::optional<qx::FolderTakenAlone> taker = c.taker ? c.taker() : std::nullopt;
        std::optional<OtherHolder> other;
        if (!writer && !taker)
            other.emplace(folder, LOCK_SH);
        std::vector<qx::LongWait> told;
        qx::TellLongWaitsTo([&](const qx::LongWait& said) { told.push_back(said); });
        const auto start = std::chrono::steady_clock::now();
        const qx::FolderTakenAlone taken(folder, forPictures);
        qx::TellLongWaitsTo({});
        EXPECT_EQ(taken.Error(), EWOULDBLOCK);
        EXPECT_EQ(taken.Holder(), c.seen);
        EXPECT_GE(Since(start), c.waited);
        // A wait for a holder that is waited for runs out as set, and is told as it lasts a
        // second; one refused at once is never told.
        if (c.waited == 0ms) {
            EXPECT_TRUE(told.empty()) << "waited for";
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].path, folder);
            EXPECT_EQ(told[0].heldByJob, c.seen == qx::FolderHolder::Job);
            EXPECT_EQ(told[0].most, c.waited);
        }
        EXPECT_EQ(qx::FolderTakenAlone(folder).Holder(), c.seen) << "a sweep tells them apart as well";
    }
}

} // namespace
