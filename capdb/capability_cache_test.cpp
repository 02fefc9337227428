// The process-wide cache: one object per printer and port, made once, kept until unload.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>

#include "capdb/capdb_test_support.h"
#include "common/c32/csperprinter.h"
#include "inc/monitor.h"
#include "platform/win/message_box.h"

namespace qx::capdb::test {
namespace {

// The three printers carry different drivers: one for each model, and one that matches neither
// model name.
constexpr char16_t kQx7Printer[] = u"Cache QX7";
constexpr char16_t kQx5Printer[] = u"Cache QX5";
constexpr char16_t kOtherPrinter[] = u"Cache Other";

// QELTAMON's tables, reading each header slowly and counting the reads.
class CountingTables final : public CapabilitySource {
public:
    // module_ is bound before the body runs, so it refers to the source that was active until now.
    // Bound after the switch it would refer to this object, and Table would call itself without
    // end.
    CountingTables() : module_(ActiveCapabilitySource()) { UseCapabilitySource(this); }
    // Null brings back QELTAMON's resources, not whichever source was active before, so these
    // objects must not be nested.
    ~CountingTables() override { UseCapabilitySource(nullptr); }

    std::span<const BYTE> Table(WORD id) const override
    {
        // The model bases, 10300 and 10800, are multiples of 100, so the remainder is the sub id
        // and the header of either model is counted.
        if (id % 100 == kCapSubHeader) {
            ++headerReads_;
            // The delay holds the first load open long enough for a second thread to ask
            // meanwhile. Without it one thread could finish before the other starts, and a count
            // of 1 would prove little.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return module_.Table(id);
    }
    std::u16string String(WORD id) const override { return module_.String(id); }
    int headerReads() const { return headerReads_; }

private:
    const CapabilitySource& module_;
    // Table is const and may run on several threads at once, hence mutable and atomic.
    mutable std::atomic<int> headerReads_{0};
};

class CapabilityCacheTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InstallPrinter(kQx7Printer, kQx7Model, u"LPT1:");
        InstallPrinter(kQx5Printer, kQx5Model, u"USB001");
        InstallPrinter(kOtherPrinter, u"Some Other Driver", u"LPT2:");
    }

    // Each test starts with an empty cache, as after loading the library.
    void SetUp() override
    {
        // Read before MonDeInit, so that MonInit gets the same instance whatever MonDeInit does to
        // the field.
        const HINSTANCE instance = Monitor::hInst;
        Monitor::MonDeInit();
        Monitor::MonInit(instance);
        // Tests count boxes from zero, so those left by earlier tests have to go.
        ClearMessageBoxJournal();
    }

    static VPCapabilities* Get(const char16_t* printer, const char16_t* port)
    {
        VPCapabilities* capabilities = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the caller still gets the pointer and must cope with
        // null.
        EXPECT_EQ(VPCapabilities::VPCapGetPointer(capabilities, printer, port), 0);
        return capabilities;
    }

    static std::u16string ModelOf(VPCapabilities* capabilities)
    {
        WCHAR model[64] = {};
        capabilities->GetRealName(model, 64);
        return model;
    }
};

TEST_F(CapabilityCacheTest, OneObjectPerPrinterAndPort)
{
    VPCapabilities* first = Get(kQx7Printer, u"LPT1:");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Get(kQx7Printer, u"LPT1:"), first);
    EXPECT_EQ(Get(kQx7Printer, u""), first); // an empty port is "LPT1:"
    VPCapabilities* otherPort = Get(kQx7Printer, u"COM2:");
    EXPECT_NE(otherPort, first);
    EXPECT_EQ(Get(kQx7Printer, u"COM2:"), otherPort);
    WCHAR name[257] = {};
    first->GetFriendlyName(name, 257);
    EXPECT_EQ(std::u16string(name), kQx7Printer);
}

TEST_F(CapabilityCacheTest, ThePrintersDriverPicksTheModel)
{
    EXPECT_EQ(ModelOf(Get(kQx7Printer, u"")), kQx7Model);
    VPCapabilities* qx5 = Get(kQx5Printer, u"USB001");
    EXPECT_EQ(ModelOf(qx5), kQx5Model);
    PAPERFORMAT format{};
    EXPECT_EQ(qx5->GetPaperFormat(&format, 8, 300, 300, 1, 0, 0, 0, 0), 0); // an envelope only QX5 has
    // A driver no model names gets the first model's data.
    VPCapabilities* other = Get(kOtherPrinter, u"LPT2:");
    // The object keeps the driver's own name even when its data comes from another model, so the
    // name alone does not tell which tables were loaded. The minimum width below does.
    EXPECT_EQ(ModelOf(other), u"Some Other Driver");
    PAPERRANGE range{};
    ASSERT_EQ(other->GetCustomPaperRange(&range, 300, 300), 0);
    // The unary plus hands the macro a plain int value instead of a reference to the record's
    // member.
    EXPECT_EQ(+range.wMinWidth, 1181);
}

TEST_F(CapabilityCacheTest, TheIdentityFormFindsTheSameObject)
{
    PerPrinterErr error = PerPrinterOK;
    // The port comes before the printer here, the reverse of VPCapGetPointer. Both are strings, so
    // swapping them would still compile.
    CSPerPrinter printer(error, u"LPT1:", kQx7Printer);
    ASSERT_EQ(error, PerPrinterOK);
    VPCapabilities* capabilities = nullptr;
    ASSERT_EQ(VPCapabilities::VPCapGetPointer(capabilities, printer), 0);
    EXPECT_EQ(capabilities, Get(kQx7Printer, u"LPT1:"));
}

TEST_F(CapabilityCacheTest, TwoThreadsAskingAtOnceShareOneObjectLoadedOnce)
{
    // Declared before the threads and destroyed after both are joined, so neither can read from a
    // source that is gone. SetUp has emptied the cache, so both requests start with a miss.
    const CountingTables tables;
    std::latch start(2);
    VPCapabilities* got[2] = {};
    // -1 keeps a thread that never stored its result from passing for success, which is 0.
    LONG status[2] = {-1, -1};
    auto ask = [&](int which) {
        start.arrive_and_wait();
        status[which] = VPCapabilities::VPCapGetPointer(got[which], kQx5Printer, u"USB001");
    };
    std::thread one(ask, 0);
    std::thread two(ask, 1);
    one.join();
    two.join();
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    // Two loads would give 2 here, even if one of the objects were then dropped in favour of the
    // other.
    EXPECT_EQ(tables.headerReads(), 1);
}

TEST_F(CapabilityCacheTest, The101stPrinterAndPortGetsNoObject)
{
    // The cache key includes the port, so one installed printer is enough to make 100 entries.
    // This relies on SetUp: an entry left by another test would make the limit come early.
    for (int port = 1; port <= 100; ++port) {
        const std::string name = "PORT" + std::to_string(port);
        const std::u16string portName(name.begin(), name.end());
        VPCapabilities* capabilities = nullptr;
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(capabilities, kQx7Printer, portName.c_str()), 0) << name;
    }
    // A non-null start value shows that a refused request sets the pointer to null and does not
    // just leave it alone.
    VPCapabilities* capabilities = reinterpret_cast<VPCapabilities*>(1);
    EXPECT_EQ(VPCapabilities::VPCapGetPointer(capabilities, kQx7Printer, u"PORT101"), kMissing);
    EXPECT_EQ(capabilities, nullptr);
    // The printers already cached are still found.
    EXPECT_EQ(VPCapabilities::VPCapGetPointer(capabilities, kQx7Printer, u"PORT7"), 0);
}

TEST_F(CapabilityCacheTest, InvalidDataGivesNoObjectAndTheNextRequestTriesAgain)
{
    {
        ReplacedTables tables;
        tables.EditRow<CAPHEADER>(kQx5Base + kCapSubHeader, 0, [](CAPHEADER& header) { header.wVersion = 16; });
        VPCapabilities* capabilities = reinterpret_cast<VPCapabilities*>(1);
        EXPECT_EQ(VPCapabilities::VPCapGetPointer(capabilities, kQx5Printer, u"USB001"), kMissing);
        EXPECT_EQ(capabilities, nullptr);
        EXPECT_EQ(MessageBoxJournal().size(), 1u);
        // The second box proves that the tables were read and checked again, so the failure itself
        // is not cached.
        EXPECT_EQ(VPCapabilities::VPCapGetPointer(capabilities, kQx5Printer, u"USB001"), kMissing);
        EXPECT_EQ(MessageBoxJournal().size(), 2u);
    }
    // The changed tables went away with the block above, so the same printer and port now load
    // from the real ones.
    VPCapabilities* capabilities = Get(kQx5Printer, u"USB001");
    ASSERT_NE(capabilities, nullptr);
    EXPECT_EQ(ModelOf(capabilities), kQx5Model);
}

TEST_F(CapabilityCacheTest, MissingArgumentsGetNoObject)
{
    VPCapabilities* capabilities = reinterpret_cast<VPCapabilities*>(1);
    EXPECT_EQ(VPCapabilities::VPCapGetPointer(capabilities, nullptr, u"LPT1:"), kMissing);
    EXPECT_EQ(capabilities, nullptr);
}

} // namespace
} // namespace qx::capdb::test
