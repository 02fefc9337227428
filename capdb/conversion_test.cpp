// Papers, media and bins between capability ids, DEVMODE codes and string ids.
#include <gtest/gtest.h>

#include "capdb/capdb_test_support.h"

namespace qx::capdb::test {
namespace {

// The kind of a conversion names both its source and its target. Papers, media and bins share
// these numbers, but not every kind works for each of them.
constexpr WORD kCapabilityToDevMode = 5;
constexpr WORD kDevModeToCapability = 6;
constexpr WORD kCapabilityToString = 7;
constexpr WORD kStringToDevMode = 8;
constexpr WORD kDevModeToString = 9;
constexpr WORD kStringToCapability = 10;

// Both models are made for each test, because the same value can convert on one and be unknown on
// the other.
class ConversionTest : public testing::Test {
protected:
    Capabilities qx7_{kQx7Model};
    Capabilities qx5_{kQx5Model};
};

TEST_F(ConversionTest, PaperSizes)
{
    struct Case {
        VPCapabilities* model;
        WORD kind;
        WORD value;
        LONG status;
        WORD expected;
    };
    // Capability id 20, string 438 and DEVMODE 3 are one paper on QX7, seen from different sides,
    // while QX5 refuses id 20. Kind 4 lies outside the six conversions and gives kPaperUnknown
    // like an unknown value.
    const Case cases[] = {
        {qx7_.get(), kCapabilityToDevMode, 0, 0, 1},
        {qx7_.get(), kDevModeToCapability, 9, 0, 3},
        {qx7_.get(), kCapabilityToString, 20, 0, 438},
        {qx7_.get(), kStringToDevMode, 438, 0, 3},
        {qx7_.get(), kDevModeToString, 8, 0, 439},
        {qx7_.get(), kStringToCapability, 416, 0, 0}, // the table row before the zero-margin row 18
        {qx7_.get(), kDevModeToCapability, 275, 0, 18},
        {qx7_.get(), kCapabilityToDevMode, 34, 0, 293},
        {qx7_.get(), kCapabilityToString, 35, 0, 463},
        {qx7_.get(), kDevModeToCapability, 304, kPaperUnknown, 0}, // no custom sizes on this model
        {qx7_.get(), 4, 0, kPaperUnknown, 0},
        {qx5_.get(), kCapabilityToDevMode, 20, kPaperUnknown, 0},
        {qx5_.get(), kDevModeToCapability, 27, 0, 8},
        {qx5_.get(), kDevModeToCapability, 287, 0, 28}, // the zero-margin A3 row, though QX5 has no A3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        // Starting from 0, the expected 0 of a failing row holds whether the call clears the
        // output or leaves it alone.
        WORD converted = 0;
        EXPECT_EQ(c.model->ConvertPaperSizes(c.kind, c.value, &converted), c.status);
        EXPECT_EQ(converted, c.expected);
    }
    EXPECT_EQ(qx7_->ConvertPaperSizes(kCapabilityToDevMode, 0, nullptr), kMissing);
}

TEST_F(ConversionTest, AnUnknownPaperIsLoggedOnce)
{
    // An error stored by an earlier test would otherwise pass for this one.
    ClearLastError();
    WORD converted = 0;
    ASSERT_EQ(qx5_->ConvertPaperSizes(kCapabilityToDevMode, 20, &converted), kPaperUnknown);
    const LastError last = ReadLastError();
    EXPECT_EQ(static_cast<LONG>(last.code), kPaperUnknown);
    // The stored line and source are fixed values that are part of the expected result, so they
    // have to stay the same when the code around them moves.
    EXPECT_EQ(last.line, 3333);
    EXPECT_EQ(last.source, u"vp_cap");
}

TEST_F(ConversionTest, MediaTypes)
{
    struct Case {
        WORD kind;
        WORD value;
        LONG status;
        WORD expected;
    };
    // An unknown medium gives kNotFound, where papers and bins give kPaperUnknown. String 416
    // names a paper, and it is not found among the media.
    const Case cases[] = {
        {kCapabilityToString, 0x0C00, 0, 288},      {kStringToCapability, 305, 0, 0x1111},
        {kCapabilityToDevMode, 1, kNotFound, 0},     {kCapabilityToString, 0x7777, kNotFound, 0},
        {kStringToCapability, 416, kNotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        WORD converted = 0;
        EXPECT_EQ(qx7_->ConvertPaperTypes(c.kind, c.value, &converted), c.status);
        EXPECT_EQ(converted, c.expected);
    }
    EXPECT_EQ(qx7_->ConvertPaperTypes(kCapabilityToString, 0x0C00, nullptr), kMissing);
}

TEST_F(ConversionTest, PaperBins)
{
    struct Case {
        VPCapabilities* model;
        WORD kind;
        // Bin values need a DWORD because capability ids go up to 0x80000000, which a WORD would
        // cut to 0.
        DWORD value;
        LONG status;
        DWORD expected;
    };
    // Bins have no conversion from string to capability id: 358 is the string of 0x20000000 on
    // QX7, yet asking the other way round gives kPaperUnknown. Strings also differ by model, as
    // the same bin is 358 on QX7 and 362 on QX5.
    const Case cases[] = {
        {qx7_.get(), kDevModeToCapability, 7, 0, 0x80000000},
        {qx7_.get(), kCapabilityToDevMode, 0x00800000, 0, 4},
        {qx5_.get(), kStringToDevMode, 365, 0, 4},
        {qx7_.get(), kStringToDevMode, 365, kPaperUnknown, 0},
        {qx7_.get(), kCapabilityToString, 0x20000000, 0, 358},
        {qx5_.get(), kCapabilityToString, 0x20000000, 0, 362},
        {qx7_.get(), kDevModeToString, 3, 0, 361},
        {qx7_.get(), kCapabilityToDevMode, 0x0000FFFF, 0, 0xFFFF}, // the end row, code -1 zero-extended
        {qx7_.get(), kCapabilityToDevMode, 0x02000000, kPaperUnknown, 0},
        {qx7_.get(), kStringToCapability, 358, kPaperUnknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << std::hex << c.value);
        DWORD converted = 0;
        EXPECT_EQ(c.model->ConvertPaperBins(c.kind, c.value, &converted), c.status);
        EXPECT_EQ(converted, c.expected);
    }
    // The failing rows above have stored errors too, so the record is cleared and one known
    // failure made.
    ClearLastError();
    DWORD converted = 0;
    ASSERT_EQ(qx7_->ConvertPaperBins(kStringToDevMode, 365, &converted), kPaperUnknown);
    EXPECT_EQ(ReadLastError().line, 3554);
    EXPECT_EQ(qx7_->ConvertPaperBins(kDevModeToCapability, 7, nullptr), kMissing);
}

TEST(BinScanTest, AnEndRowStopsTheScan)
{
    ReplacedTables tables;
    // The edit must come before the object is made, as the device information is loaded while
    // making it.
    tables.EditRow<DEVICEINFO>(kQx7Base + kCapSubDeviceInfo, 0, [](DEVICEINFO& device) {
        device.paperBins.bins[1].wStringId = 0xFFFF; // ends the list after row 1
    });
    Capabilities qx7(kQx7Model);
    DWORD converted = 0;
    EXPECT_EQ(qx7->ConvertPaperBins(kDevModeToCapability, 2, &converted), 0);
    EXPECT_EQ(converted, 0x10000000u);
    // In the unchanged table DEVMODE bin 4 is 0x00800000. It is still there but lies behind the
    // new end row, so the scan never gets to it.
    EXPECT_EQ(qx7->ConvertPaperBins(kDevModeToCapability, 4, &converted), kPaperUnknown);
}

} // namespace
} // namespace qx::capdb::test
