// InitPageData with the QX7's capability tables. Every expected number below is worked out
// by hand from the paper table (1/2400 inch, divided by 8 for 300 dpi):
//   Letter (id 0): 20400 x 26400, margins L/R 600, T 280, B 1200 -> 2550 x 3300, 75/75/35/150
//   A4     (id 3): 19840 x 28056, margins L/R 320, T 280, B 1200 -> 2480 x 3507, 40/40/35/150
//   A5     (id 4): 13984 x 19840, margins L/R 304, T 280, B 1200 -> 1748 x 2480, 38/38/35/150
// Plain paper (0x0C00) at normal quality reports 300 x 300 dpi and print mode D (300 x 300
// black and colour); at best quality print mode A (600 x 600 black, 300 x 300 colour).
// MulDivRound(a, b, c) = a*b/c rounded half up.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/device_context.h"
#include "inc/page_data.h"

inline bool operator==(const PAPERFORMAT& a, const PAPERFORMAT& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::ostream& operator<<(std::ostream& out, const PAPERFORMAT& f)
{
    return out << f.dwWidth << "x" << f.dwHeight << " min " << f.wMinLeftMargin << "/" << f.wMinRightMargin << "/"
               << f.wMinTopMargin << "/" << f.wMinBottomMargin << " margins " << f.wLeftMargin << "/"
               << f.wRightMargin << "/" << f.wTopMargin << "/" << f.wBottomMargin << " rot " << f.sPortraitRotation
               << "/" << f.sLandscapeRotation;
}

namespace qx::engine::test {
namespace {

constexpr char16_t kPagePrinter[] = u"Page QX7";

constexpr PAPERFORMAT Format(DWORD w, DWORD h, WORD minL, WORD minR, WORD minT, WORD minB, WORD l, WORD r, WORD t,
                             WORD b, SHORT portrait = 0, SHORT landscape = 90)
{
    return PAPERFORMAT{w, h, minL, minR, minT, minB, l, r, t, b, portrait, landscape};
}

constexpr PAPERFORMAT Same(DWORD w, DWORD h, WORD l, WORD r, WORD t, WORD b, SHORT portrait = 0, SHORT landscape = 90)
{
    return Format(w, h, l, r, t, b, l, r, t, b, portrait, landscape);
}

constexpr PAPERFORMAT kLetter300 = Same(2550, 3300, 75, 75, 35, 150);
constexpr PAPERFORMAT kLetter600 = Same(5100, 6600, 150, 150, 70, 300);
constexpr PAPERFORMAT kA5At300 = Same(1748, 2480, 38, 38, 35, 150);

struct LayoutCase {
    const char* name;
    void (*edit)(JobRecord&);
    int32_t result;
    WORD paperSize;
    WORD paperId;
    WORD drawRes;
    PAPERFORMAT sheet;
    PAPERFORMAT page;
    SHORT xOffset;
    SHORT yOffset;
};

const LayoutCase kCases[] = {
    // Best quality: the sheet at the device resolution is Letter at 600 dpi.
    {"plain", [](JobRecord& j) { j.Set<WORD>(225, 0); }, 0, 1, 0, 300, kLetter300, kLetter300, 0, 0},
    // Letter fitted onto A5: printable 2400 x 3115 into 1672 x 2295:
    // min(2295*100/3115 = 73, 1672*100/2400 = 69) = 69 %; draw resolution MulDivRound(69, 300, 100) = 207;
    // width MulDivRound(207, 2400, 300) = 1656, height MulDivRound(207, 3115, 300) = 2149 (214935);
    // margins 75 -> 52 (5175), 35 -> 24 (2415), 150 -> 104 (10350); 1656+104 = 1760, 2149+128 = 2277;
    // centred: x (1672-1656)/2 = 8, y (2295-2149)/2 = 73.
    {"fit Letter to A5", [](JobRecord& j) { j.Set<WORD>(252, 2).Set<WORD>(246, 11); }, 69, 11, 4, 207, kA5At300,
     Same(1760, 2277, 52, 52, 24, 104), 8, 73},
    // 50 %: draw resolution 150; width MulDivRound(150, 2400, 300) = 1200, height 1558 (155750);
    // margins 75 -> 38 (3750), 35 -> 18 (1750), 150 -> 75; 1200+76 = 1276, 1558+93 = 1651; not centred.
    {"scale 50", [](JobRecord& j) { j.Set<WORD>(252, 64).Set<WORD>(257, 50); }, 50, 1, 0, 150, kLetter300,
     Same(1276, 1651, 38, 38, 18, 75), 0, 0},
    // Two per sheet, grid 1 x 2 across the turned sheet: cell 3000/2 = 1500 by 2400;
    // w = 2550*2400/3300 = 1854 >= 1500, so w = 1500, g = 3300*1500/2550 = 1941;
    // r = min(300*1941/3300, 300*1500/2550) = 176; page 176*2550/300 = 1496, 176*3300/300 = 1936;
    // g' = (3300 - 2*1496)/2 = 154; min left 154-35 = 119; min top (2550-1936)/2 - 75 = 232.
    // The sheet turns a quarter: 3300 x 2550, left = old top, top = old right, ...
    {"two per sheet", [](JobRecord& j) { j.Set<WORD>(252, 16).Set<BYTE>(256, 1); }, 2, 1, 0, 176,
     Same(3300, 2550, 35, 150, 75, 75, 90, 0), Format(1496, 1936, 119, 0, 232, 0, 0, 0, 0, 0), 0, 0},
    // Four per sheet, grid 2 x 2: cell 2400/2 = 1200 by (3300-300)/2 = 1500;
    // w = 2550*1500/3300 = 1159 < 1200; r = min(300*1500/3300, 300*1159/2550) = 136;
    // page 136*2550/300 = 1156 -> 1152, 136*3300/300 = 1496;
    // min left (2550-2304)/2 - 75 = 48, min top (3300-2992)/2 - 35 = 119; the sheet stays.
    {"four per sheet", [](JobRecord& j) { j.Set<WORD>(252, 16).Set<BYTE>(256, 2); }, 2, 1, 0, 136, kLetter300,
     Format(1152, 1496, 48, 0, 119, 0, 0, 0, 0, 0), 0, 0},
    // Poster of 2 x 2 tiles on the same paper: the page is the sheet doubled, drawn at 600 dpi.
    {"poster 2", [](JobRecord& j) { j.Set<WORD>(252, 8).Set<WORD>(932, 2); }, 0, 1, 0, 600, kLetter300, kLetter600,
     0, 0},
    // Booklet of A5 pages on A4 sheets. Half sheet: minimum top and bottom both 150, width
    // 3507/2 = 1753, height 2480, rotations swapped, margins turned: 150/150/40/40.
    // Fit A5 (printable 1672 x 2295) into it (1453 x 2400): min(104, 86) = 86 %; draw
    // resolution 258; width MulDivRound(258, 1672, 300) = 1438 (143792), height 1974 (197370);
    // margins 38 -> 33 (3268), 35 -> 30 (3010), 150 -> 129; 1438+66 = 1504, 1974+159 = 2133.
    // The page prints turned as the half sheet is (rotations 90/0).
    // The half sheet is turned: its bottom margin 40 is below the page's 129: y offset 2*89 = 178.
    {"booklet", [](JobRecord& j) { j.Set<WORD>(252, 32).Set<DWORD>(925, 1).fields.wPaperSize = 11; }, 86, 9, 3, 258,
     Same(1753, 2480, 150, 150, 40, 40, 90, 0), Same(1504, 2133, 33, 33, 30, 129, 90, 0), 0, 178},
};

class PageDataTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InstallPrinter(kPagePrinter, kQx7Model); }
    void SetUp() override { printer_ = OpenPrinter(kPagePrinter); }
    void TearDown() override { DCDestroy(&dc_, 1); }

    int32_t Init(const JobRecord& job)
    {
        dc_ = DeviceContext{};
        const int32_t created =
            DCCreate(kDCCreateNew | kDCCreateDirectCapabilities, 1, &dc_, printer_.get(), job.At239(), &job.fields,
                     job.At224());
        EXPECT_EQ(created, 0);
        pd_ = PUBLICPAGEDATA{};
        return InitPageData(&dc_, job.At224(), &job.fields, &pd_);
    }

    std::unique_ptr<CSPerPrinter> printer_;
    DeviceContext dc_{};
    PUBLICPAGEDATA pd_{};
};

TEST_F(PageDataTest, LayoutsOfTheQx7)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        JobRecord job = PlainJob();
        c.edit(job);
        EXPECT_EQ(Init(job), c.result);
        EXPECT_EQ(pd_.wPaperSize, c.paperSize);
        EXPECT_EQ(pd_.wPaperId, c.paperId);
        EXPECT_EQ(pd_.wDrawRes, c.drawRes);
        EXPECT_EQ(pd_.pfSheet, c.sheet);
        EXPECT_EQ(pd_.pfSheetFinal, c.sheet);
        EXPECT_EQ(pd_.pfPage, c.page);
        EXPECT_EQ(dc_.xPageOffset, c.xOffset);
        EXPECT_EQ(dc_.yPageOffset, c.yOffset);
        EXPECT_EQ(pd_.xGdiRes, 300);
        EXPECT_EQ(pd_.wPrintModeSelector, 20);
        EXPECT_EQ(pd_.dwPageDataSet, 1u);
        DCDestroy(&dc_, 1);
    }
}

TEST_F(PageDataTest, PrintModeResolutionsAndTheDeviceSheet)
{
    JobRecord best = PlainJob();
    best.Set<WORD>(225, 0);
    ASSERT_EQ(Init(best), 0);
    EXPECT_EQ(pd_.xDeviceRes, 600);
    EXPECT_EQ(pd_.yDeviceRes, 600);
    EXPECT_EQ(pd_.xResB, 300);
    EXPECT_EQ(pd_.pfSheetDevice, kLetter600);
    EXPECT_EQ(pd_.pfSheetResB, kLetter300);
    EXPECT_EQ(WORD{pd_.abPrivate.wMediaId}, 0x0C00);
    EXPECT_EQ(pd_.dwJobFlag4Off, 1u);
    DCDestroy(&dc_, 1);

    // A monochrome job sets colour mode 1 and with it bit 2; a landscape job turns the sheet.
    JobRecord mono = PlainJob();
    mono.fields.wColor = 1;
    mono.fields.wOrientation = 2;
    ASSERT_EQ(Init(mono), 0);
    EXPECT_EQ(WORD{pd_.abPrivate.wColorMode}, 3);
    EXPECT_EQ(pd_.wOrientation, 2);
    EXPECT_EQ(pd_.pfSheet.dwWidth, 3300u);
    EXPECT_EQ(pd_.pfSheet.dwHeight, 2550u);
}

TEST_F(PageDataTest, MissingPartsAreRefused)
{
    const JobRecord job = PlainJob();
    EXPECT_EQ(InitPageData(&dc_, job.At224(), &job.fields, nullptr), 0);
    DeviceContext unbound{};
    EXPECT_EQ(InitPageData(&unbound, job.At224(), &job.fields, &pd_), -4);
    // A poster factor of 0 would make an empty page.
    JobRecord poster = PlainJob();
    poster.Set<WORD>(252, 8);
    EXPECT_EQ(Init(poster), -4);
}

TEST_F(PageDataTest, ImageRoundTripAndRefusal)
{
    ASSERT_EQ(Init(PlainJob()), 0);
    pd_.palette[3] = 0x00112233;
    pd_.wPaletteCount = 4;
    pd_.pPageScanInfo = reinterpret_cast<PageScanInfo*>(0x10);
    std::vector<BYTE> image(kPageDataImageSize);
    ASSERT_EQ(PDWriteImage(&pd_, image.data(), kPageDataImageSize), 0);
    EXPECT_EQ(image[311] | image[312] << 8, 300);
    EXPECT_EQ(image[1347], 1);

    PUBLICPAGEDATA back{};
    ASSERT_EQ(PDReadImage(image.data(), kPageDataImageSize, &back), 0);
    EXPECT_EQ(back.pfPage, pd_.pfPage);
    EXPECT_EQ(back.palette[3], 0x00112233u);
    EXPECT_EQ(back.pPageScanInfo, nullptr);

    image[1339] = 0xFF; // palette count 0x04FF
    image[1340] = 0x04;
    EXPECT_EQ(PDReadImage(image.data(), kPageDataImageSize, &back), -4);
    EXPECT_EQ(back.xGdiRes, 0);
}

} // namespace
} // namespace qx::engine::test
