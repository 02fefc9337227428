// CCapabilityAccess: safe answers while unbound, conversions and layout lookups once bound.
#include "ui/driverui/capability_access.h"

#include <gtest/gtest.h>

#include "ui/driverui/driverui_test_support.h"

namespace qx::driverui::test {
namespace {

// Calls an object that was never bound. Output variables start with nonzero values where a 0 is
// expected, so that a method which wrote nothing would be caught.
TEST(CapabilityAccess, AnUnboundObjectAnswersNothing)
{
    CCapabilityAccess access(u"QELTAWIN.DLL");
    EXPECT_FALSE(access.IsBound());
    EXPECT_TRUE(access.IsUsable());
    WORD out = 7;
    // The one conversion that reports the missing binding as a status and not as 0.
    EXPECT_EQ(access.ConvertPaperSize(6, 9, &out), -16);
    for (WORD answer : {access.PaperSizeNameId(0), access.DevmodePaperNameId(9), access.PaperSizeFromDevmode(9),
                        access.DevmodePaperFromNameId(416), access.PaperSizeFromNameId(416), access.PaperBinNameId(1),
                        access.DevmodeBinNameId(7), access.DevmodeBinFromNameId(360), access.MediaTypeNameId(3072),
                        access.MediaTypeFromNameId(288), access.DefaultPaperNameId()})
        EXPECT_EQ(answer, 0);
    WORD count = 9;
    EXPECT_EQ(access.LoadMediaTable(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(access.GetPaperSizeTrays(1), 0);
    // A mask with all bits set would meet any nonzero mask word, so 0 means that no entry was
    // found.
    EXPECT_EQ(access.GetMediaMaskBits(288, 0xFFFFFFFF), 0);
    WORD ids[6] = {1, 1, 1, 1, 1, 1};
    access.GetPageIds(ids);
    EXPECT_EQ(ids[0], 0);
}

TEST(CapabilityAccess, ABoundObjectConvertsBetweenTheNumberings)
{
    InstallPrinter(kQx7Printer, kQx7Model);
    CCapabilityAccess access(u"QELTAWIN.DLL");
    // Everything after this needs the binding, hence an assertion that ends the test.
    ASSERT_TRUE(access.Bind(kQx7Printer, u"LPT1:"));
    EXPECT_EQ(access.PaperSizeFromDevmode(9), 3);
    EXPECT_EQ(access.DevmodePaperNameId(9), 419);
    EXPECT_EQ(access.DevmodePaperFromNameId(419), 9);
    EXPECT_EQ(access.MediaTypeNameId(3072), 288);
    // The two names are compared with each other, which checks the alias without fixing the media
    // id.
    EXPECT_EQ(access.MediaTypeFromNameId(302), access.MediaTypeFromNameId(288));
    PAPERRANGE atZero{};
    PAPERRANGE at300{};
    // Resolution 0 must behave as 300. The nonzero check below rules out two failed calls agreeing
    // on zeroed records.
    access.GetCustomPaperRange(&atZero, 0, 0);
    access.GetCustomPaperRange(&at300, 300, 300);
    EXPECT_EQ(atZero.wMaxWidth, at300.wMaxWidth);
    EXPECT_NE(at300.wMaxWidth, 0);
    WORD count = 0;
    ASSERT_NE(access.LoadMediaTable(&count), nullptr);
    EXPECT_GT(count, 0);
    WORD width = 0;
    WORD height = 0;
    ASSERT_TRUE(access.GetPaperExtent(&width, &height, 416, 0, 0));
    // Letter at 300 dpi: 8.5 inches make 2550 and 11 inches make 3300.
    EXPECT_EQ(width, 2550);
    EXPECT_EQ(height, 3300);
    // A4 (id 3) onto Letter (id 0): Letter is wider but not as high.
    EXPECT_EQ(access.GetFitLayoutBit(3, 0), 512);
    EXPECT_EQ(access.GetFitLayoutBit(3, 3), 256);
}

// The functions tested here are static, so no printer is installed and no object made.
TEST(CapabilityAccess, LayoutsAndTheirStringIds)
{
    struct Case {
        WORD layout;
        bool bit2;
        bool duplex;
        WORD id;
    };
    // Layout 512 has both flags set to show that they are ignored for a nonzero layout; 1024 is in
    // no table row and gives 0.
    for (const Case c : {Case{0, false, false, 3461}, Case{0, true, true, 3461}, Case{0, false, true, 3466},
                         Case{0, true, false, 3467}, Case{512, true, true, 3464}, Case{256, false, false, 3464},
                         Case{32, false, false, 3465}, Case{64, false, false, 3462}, Case{1024, false, false, 0}})
        EXPECT_EQ(CCapabilityAccess::GetLayoutNameId(c.layout, c.bit2, c.duplex), c.id) << c.layout;
    // The flag decides for 3462, so the table's 64 must not come back.
    EXPECT_EQ(CCapabilityAccess::GetLayoutBits(3462, false), 2);
    EXPECT_EQ(CCapabilityAccess::GetLayoutBits(3462, true), 1);
    EXPECT_EQ(CCapabilityAccess::GetLayoutBits(3466, true), 0);
    // Id 3464 stands for codes 8, 256 and 512, so going back from the id yields the first, 8.
    EXPECT_EQ(CCapabilityAccess::GetLayoutBits(3464, false), 8);
    EXPECT_EQ(CCapabilityAccess::GetLayoutBits(9999, false), 0);
    // 449 is the last oversize id, and 450 the first beyond it.
    EXPECT_TRUE(CCapabilityAccess::IsOversizePaper(449));
    EXPECT_FALSE(CCapabilityAccess::IsOversizePaper(450));
}

} // namespace
} // namespace qx::driverui::test
