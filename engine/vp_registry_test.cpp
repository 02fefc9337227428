// The virtual-printer registry: ten printers at most, keys that ignore case, counted users,
// busy marks and cancel words shared between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/vp_registry.h"

namespace qx::engine::test {
namespace {

std::u16string RegistryPrinter(int n)
{
    return u"Registry QX7 " + Wide(std::to_string(n));
}

class RegistryTest : public testing::Test {
protected:
    // Eleven printers, one more than the registry holds, are installed once for the whole suite. A
    // slot is taken later, by VPGetPointer.
    static void SetUpTestSuite()
    {
        for (int n = 1; n <= 11; ++n)
            InstallPrinter(RegistryPrinter(n), kQx7Model);
    }
    // Gives back each user still recorded, since registrations would otherwise carry over into the
    // next test. A test that calls VPDestroy itself must also drop the matching entry, or it would
    // be released twice.
    void TearDown() override
    {
        for (VirtualPrinter* vp : held_)
            VPDestroy(vp);
    }

    // Each successful call adds one user and one entry, so the same pointer can stand in held_
    // twice.
    VirtualPrinter* Get(CSPerPrinter& printer)
    {
        VirtualPrinter* vp = nullptr;
        if (VPGetPointer(&printer, &vp) == 0)
            held_.push_back(vp);
        return vp;
    }

    std::vector<VirtualPrinter*> held_;
};

TEST_F(RegistryTest, TheEleventhPrinterFindsNoSlot)
{
    std::vector<std::unique_ptr<CSPerPrinter>> printers;
    for (int n = 1; n <= 11; ++n)
        printers.push_back(OpenPrinter(RegistryPrinter(n)));
    for (int n = 0; n < 10; ++n)
        ASSERT_NE(Get(*printers[n]), nullptr) << n;

    // Starts non-null, so the check below proves that the failing call itself writes null.
    VirtualPrinter* vp = reinterpret_cast<VirtualPrinter*>(1);
    EXPECT_EQ(VPGetPointer(printers[10].get(), &vp), kVPNotRegistered);
    EXPECT_EQ(vp, nullptr);

    // Freeing slot 3 makes room for the eleventh.
    ASSERT_EQ(VPDestroy(held_[3]), 0);
    held_.erase(held_.begin() + 3);
    EXPECT_NE(Get(*printers[10]), nullptr);
}

TEST_F(RegistryTest, KeysIgnoreCaseAndUsersAreCounted)
{
    const auto upper = OpenPrinter(u"REGISTRY QX7 1");
    const auto lower = OpenPrinter(u"registry qx7 1");
    VirtualPrinter* first = Get(*upper);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Get(*lower), first);

    // One job's context ends: the other still has its printer.
    ASSERT_EQ(VPDestroy(first), 0);
    held_.pop_back();
    VirtualPrinter* found = nullptr;
    // The lookup adds no user: one of the two is gone, and the single VPDestroy below is enough to
    // unregister the printer.
    EXPECT_EQ(VPFindPointer(lower.get(), &found), 0);
    EXPECT_EQ(found, first);
    ASSERT_EQ(VPDestroy(first), 0);
    held_.pop_back();
    EXPECT_EQ(VPFindPointer(lower.get(), &found), kVPNotRegistered);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(VPDestroy(first), kVPUnknownObject);
}

TEST_F(RegistryTest, UnknownPrintersHaveNoState)
{
    const auto printer = OpenPrinter(RegistryPrinter(2));
    int32_t value = 7;
    EXPECT_EQ(JvxGetCancelState(printer.get(), 0, &value), -4);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(JvxSetCancelState(printer.get(), 0, 1), -4);
    // Marking an unregistered printer busy reports success but leaves no mark.
    EXPECT_EQ(VPSetVPBusy(printer.get()), 0);
    EXPECT_FALSE(VPIsVPBusy(printer.get()));

    // Once the printer is registered, the -4 comes from the index: 2 and -1 lie outside the words
    // 0 and 1 used by the thread test.
    ASSERT_NE(Get(*printer), nullptr);
    EXPECT_EQ(JvxSetCancelState(printer.get(), 2, 1), -4);
    EXPECT_EQ(JvxGetCancelState(printer.get(), -1, &value), -4);
}

TEST_F(RegistryTest, BusyMarkAndCancelWordsAcrossThreads)
{
    const auto printer = OpenPrinter(RegistryPrinter(5));
    ASSERT_NE(Get(*printer), nullptr);
    ASSERT_EQ(VPSetVPBusy(printer.get()), 0);

    std::atomic<bool> sawBusy{false};
    std::atomic<int32_t> seenReplayWord{-1};
    // Set once the cancel word is written, or has failed to be: the poller looks until it sees
    // the word, or until it has looked once more after a failed write.
    std::atomic<bool> setDone{false};
    std::thread poller([&] {
        const auto own = OpenPrinter(RegistryPrinter(5));
        sawBusy = VPIsVPBusy(own.get()) != FALSE;
        int32_t value = 0;
        for (bool last = false; value == 0 && !last;) {
            // Read before the word: if the flag is already set, the write has finished and this
            // look is final. Read after it, a write landing between the two could be missed.
            last = setDone;
            JvxGetCancelState(own.get(), 0, &value);
            if (value == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int32_t replay = -1;
        JvxGetCancelState(own.get(), 1, &replay);
        // -2 stands for a cancel word that was never seen, which keeps a failed wait apart from a
        // replay word of 0.
        seenReplayWord = value != 0 ? replay : -2;
    });
    const int32_t set = JvxSetCancelState(printer.get(), 0, 1);
    setDone = true;
    // Join before the assertions: a failing ASSERT returns at once, and destroying a thread that
    // is still joinable ends the process.
    poller.join();
    ASSERT_EQ(set, 0);
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(seenReplayWord, 0);

    ASSERT_EQ(VPSetVPNotBusy(printer.get()), 0);
    EXPECT_FALSE(VPIsVPBusy(printer.get()));
}

} // namespace
} // namespace qx::engine::test
