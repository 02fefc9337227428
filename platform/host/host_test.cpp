// The engine host driving the recording driver: enabling, documents, pages in bands,
// ResetDC, and the drawing calls with their engine objects and retries.
#include "platform/host/host_error.h"
#include "platform/host/job.h"
#include "platform/host/testdriver/recording_driver.h"
#include "platform/module/module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace qx::host {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the engine host against a driver that logs the hooks it receives, then compares the log
// lines. Configure sets the driver's behaviour and empties the log, so it comes before the job;
// OnePage wraps a drawing in a complete document, and Log and Calls read the lines back. Drawing
// reaches the log when EndPage runs, once for each band it touches, so the tests read drawing
// lines after that.
constexpr RecordingDriverConfig kTwoBands{FALSE, FALSE, 400, 200, 2, TRUE};
constexpr RecordingDriverConfig kOneBand{FALSE, FALSE, 400, 200, 1, TRUE};

// The scale serves as a marker: the driver logs it with EnablePDEV, which shows which devmode
// arrived. A job without a devmode logs scale=0.
std::vector<BYTE> DevmodeWithScale(short scale)
{
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    devmode.dmScale = scale;
    std::vector<BYTE> bytes(sizeof devmode);
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
    return bytes;
}

class HostTest : public ::testing::Test {
protected:
    // Finds one of the test driver's own control functions in the module the host has loaded, so
    // the test and the host work on the same configuration and log.
    template <class Function>
    Function Bound(const char* name) const
    {
        auto function = reinterpret_cast<Function>(GetProcAddress(driver.Module(), name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    void Configure(const RecordingDriverConfig& config)
    {
        Bound<PFN_QxhConfigure>("QxhConfigure")(&config);
        // Comparisons of the whole log depend on it starting empty here.
        Bound<PFN_QxhClearLog>("QxhClearLog")();
    }

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        const ULONG count = Bound<PFN_QxhLogCount>("QxhLogCount")();
        for (ULONG i = 0; i < count; ++i)
            lines.emplace_back(Bound<PFN_QxhLogLine>("QxhLogLine")(i));
        return lines;
    }

    // The lines of one hook, without the others.
    std::vector<std::string> Calls(const std::string& hook) const
    {
        std::vector<std::string> calls;
        for (const std::string& line : Log()) {
            // The space after the name keeps a hook from matching another whose name merely begins
            // the same way; a line without arguments, such as StartPage, is matched whole.
            if (line.rfind(hook + " ", 0) == 0 || line == hook)
                calls.push_back(line);
        }
        return calls;
    }

    // Runs one page of drawing on a fresh job and returns its outcome.
    template <class Draw>
    PageOutcome OnePage(const RecordingDriverConfig& config, Draw draw)
    {
        Configure(config);
        // The job is local, so it is gone when this returns, and the log then also holds its
        // DisableSurface and DisablePDEV.
        Job job(driver, {});
        EXPECT_TRUE(job.StartDoc());
        EXPECT_TRUE(job.StartPage());
        draw(job);
        const PageOutcome outcome = job.EndPage();
        EXPECT_TRUE(job.EndDoc());
        return outcome;
    }

    // GoogleTest builds a new fixture for each test, so each one loads the driver afresh. Jobs are
    // locals of the test body and end before this member unloads the module.
    Driver driver{QXH_RECORDING_DRIVER};
};

TEST_F(HostTest, JobOfTwoPagesInTwoBandsWithResetDCBetween)
{
    Configure(kTwoBands);
    {
        JobSettings settings;
        settings.devmode = DevmodeWithScale(100);
        settings.jobId = 7;
        Job job(driver, settings);
        ASSERT_TRUE(job.StartDoc());
        ASSERT_TRUE(job.StartPage());
        // Runs from y 10 to 150 across the band edge at 100, so both bands get it. The second sees
        // y from -90 to 50.
        job.LineTo({10, 10}, {300, 150}, Brush::Solid(Rgb(255, 0, 0)));
        const PageOutcome first = job.EndPage();
        EXPECT_TRUE(first.completed);
        EXPECT_EQ(first.bands, 2u);
        EXPECT_EQ(first.failedCalls, 0u);

        ASSERT_TRUE(job.ResetDC(DevmodeWithScale(50)));
        ASSERT_TRUE(job.StartPage());
        // Lies in the second band alone, at y 50 to 60 there, so the first logs no LineTo. Its
        // bounds fit inside the band, which gives clip=0:1, the trivial clip, instead of 1:1.
        job.LineTo({10, 150}, {20, 160}, Brush::Solid(Rgb(0, 0, 255)));
        EXPECT_TRUE(job.EndPage().completed);
        ASSERT_TRUE(job.EndDoc());
    }
    // The order around ResetDC matters: the new device is enabled and completed, ResetPDEV
    // follows, and only after the new surface exists are the old surface and device torn down.
    // StartDoc then comes again with the same job number. The last two lines are there because the
    // job's scope has closed.
    EXPECT_THAT(Log(), ElementsAre(
        "EnablePDEV scale=100", "CompletePDEV", "EnableSurface 400x100", "StartDoc job=7", "StartPage",
        "StartBanding 0,0",
        "LineTo band=0 clip=1:1 brush=solid:ff0000 (10,10)-(300,150) bounds=10,10,301,151 mix=d0d",
        "NextBand 0,100",
        "LineTo band=100 clip=1:1 brush=solid:ff0000 (10,-90)-(300,50) bounds=10,-90,301,51 mix=d0d",
        "NextBand -1,-1",
        "EnablePDEV scale=50", "CompletePDEV", "ResetPDEV", "EnableSurface 400x100", "DisableSurface", "DisablePDEV",
        "StartDoc job=7", "StartPage", "StartBanding 0,0", "NextBand 0,100",
        "LineTo band=100 clip=0:1 brush=solid:0000ff (10,50)-(20,60) bounds=10,50,21,61 mix=d0d",
        "NextBand -1,-1", "EndDoc 0", "DisableSurface", "DisablePDEV"));
}

TEST_F(HostTest, PageWithoutBandingIsDrawnOnceAndSent)
{
    RecordingDriverConfig whole = kTwoBands;
    // The surface is now the full 400x200 page, and SendPage takes the place of the StartBanding
    // and NextBand calls.
    whole.banding = FALSE;
    const PageOutcome outcome = OnePage(whole, [](Job& job) {
        job.Paint(ClipSpec::Rect({0, 0, 50, 50}), Brush::Solid(0));
    });
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.bands, 1u);
    EXPECT_THAT(Log(), ElementsAre("EnablePDEV scale=0", "CompletePDEV", "EnableSurface 400x200", "StartDoc job=1",
                                   "StartPage", "Paint band=0 clip=1:1 bounds=0,0,50,50 brush=solid:000000 mix=d0d",
                                   "SendPage", "EndDoc 0", "DisableSurface", "DisablePDEV"));
}

TEST_F(HostTest, RefusedCurvesAreFlattenedAndCalledAgain)
{
    RecordingDriverConfig config = kOneBand;
    config.refuseBeziers = TRUE;
    PathSpec curve;
    curve.MoveTo(Fix(10, 10)).BezierTo(Fix(10, 100), Fix(200, 100), Fix(200, 10));
    PathSpec closed = curve;
    closed.Close();
    const PageOutcome outcome = OnePage(config, [&](Job& job) {
        // The stroke gets the open curve, so no closing line disturbs the counts checked below.
        job.StrokePath(curve, Brush::Solid(0), LineStyle{{4, 2, 1}, false});
        job.FillPath(closed, Brush::Solid(0x00FF00));
        // In a COLORREF red is the low byte, so 0xFF is pure red; the log prints red first, as
        // ff0000.
        job.StrokeAndFillPath(closed, Brush::Solid(0), {}, Brush::Solid(0xFF));
    });
    // A refusal followed by a successful retry does not count as a failed call.
    EXPECT_EQ(outcome.failedCalls, 0u);

    const std::vector<std::string> strokes = Calls("StrokePath");
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0], "StrokePath refused");
    unsigned curves = 0, points = 0, lines = 0;
    ASSERT_EQ(std::sscanf(strokes[1].c_str(), "StrokePath band=0 curves=%u points=%u lines=%u", &curves, &points,
                          &lines),
              3);
    EXPECT_GT(curves, 8u);
    // One open figure of n lines has n + 1 points. That curves equals lines shows the second call
    // carried lines only.
    EXPECT_EQ(points, curves + 1);
    EXPECT_EQ(lines, curves);
    EXPECT_THAT(strokes[1], HasSubstr("styles=3"));
    EXPECT_THAT(Calls("FillPath"), ElementsAre("FillPath refused", StartsWith("FillPath band=0 points=")));
    EXPECT_THAT(Calls("StrokeAndFillPath"),
                ElementsAre("StrokeAndFillPath refused",
                            AllOf(StartsWith("StrokeAndFillPath band=0"), HasSubstr("stroke=solid:000000"),
                                  HasSubstr("fill=solid:ff0000"))));
}

TEST_F(HostTest, RefusedFillIsPaintedAsTheRegionOfThePath)
{
    RecordingDriverConfig config = kOneBand;
    config.refuseFills = TRUE;
    PathSpec box;
    // Edges on whole pixels make the region a single rectangle, so the paint gets a rectangle
    // clip.
    box.MoveTo(Fix(10, 20)).LineTo(Fix(50, 20)).LineTo(Fix(50, 40)).LineTo(Fix(10, 40)).Close();
    PathSpec triangle;
    triangle.MoveTo(Fix(100, 10)).LineTo(Fix(140, 90)).LineTo(Fix(60, 90)).Close();
    OnePage(config, [&](Job& job) {
        job.FillPath(box, Brush::Solid(0));
        job.FillPath(triangle, Brush::Solid(0), ClipSpec::Rect({0, 0, 400, 50}));
    });
    const std::vector<std::string> paints = Calls("Paint");
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0], "Paint band=0 clip=1:1 bounds=10,20,50,40 brush=solid:000000 mix=d0d");
    unsigned rects = 0;
    ASSERT_EQ(std::sscanf(paints[1].c_str(), "Paint band=0 clip=3:%u", &rects), 1);
    EXPECT_GT(rects, 10u);
    // The clip ends at y 50, halfway down the triangle from 10 to 90. There it is half its
    // 80-pixel base wide, 40 pixels centred on 100, which gives 80 to 120. The sloping sides need
    // many rectangles, hence the region clip.
    EXPECT_THAT(paints[1], HasSubstr("bounds=80,11,120,50"));
}

TEST_F(HostTest, BrushIsRealizedOncePerDevice)
{
    Configure(kTwoBands);
    const Brush hatch = Brush::Hatch(HS_CROSS, Rgb(255, 0, 0), Rgb(255, 255, 255));
    // The pixels are zero and the palette is a grey ramp, whose entry 1 at 8 bits is 1 * 255 / 255
    // = 1. That is the 010101 in the expected line.
    Image tile = Image::Blank(8, 8, BMF_8BPP);
    const Brush pattern = Brush::Pattern(tile);
    {
        Job job(driver, {});
        ASSERT_TRUE(job.StartDoc());
        ASSERT_TRUE(job.StartPage());
        // Both rectangles are 150 high and cross the band edge at 100: two fills on two bands make
        // four blits, all sharing one realized brush.
        job.FillRect({0, 0, 100, 150}, hatch);
        job.FillRect({200, 0, 300, 150}, hatch);
        job.Paint(ClipSpec::Rect({0, 160, 10, 170}), pattern);
        job.EndPage();
        // A new device starts without realized brushes, so the hatch is realized again, as number
        // 2, although the Brush object is the same.
        ASSERT_TRUE(job.ResetDC({}));
        ASSERT_TRUE(job.StartPage());
        job.FillRect({0, 0, 10, 10}, hatch);
        job.EndPage();
        job.EndDoc();
    }
    EXPECT_THAT(Calls("RealizeBrush"),
                ElementsAre("RealizeBrush hatch=4 pattern=bmf1 8x8 colours=ff0000,ffffff number=0",
                            "RealizeBrush hatch=6 pattern=bmf3 8x8 colours=000000,010101 number=1",
                            "RealizeBrush hatch=4 pattern=bmf1 8x8 colours=ff0000,ffffff number=2"));
    const std::vector<std::string> blits = Calls("BitBlt");
    ASSERT_EQ(blits.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_THAT(blits[i], AllOf(HasSubstr("brush=realized:0"), HasSubstr("rop=f0f0"), HasSubstr("src=none")));
    EXPECT_THAT(blits[4], HasSubstr("brush=realized:2"));
    // Page rows 160 to 170 are rows 60 to 70 on the band that starts at 100.
    EXPECT_THAT(Calls("Paint"), ElementsAre(HasSubstr("band=100 clip=1:1 bounds=0,60,10,70 brush=realized:1")));
}

TEST_F(HostTest, BlitsOfEverySourceDepthCarryTheirTranslation)
{
    const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    OnePage(kOneBand, [&](Job& job) {
        for (ULONG format : formats)
            job.BitBlt(Image::Blank(16, 4, format), {0, 0});
        // Reaches x 403 on a 400-wide surface. The rectangle is passed uncut, and the clip, 1:1
        // instead of 0:1, holds the drawing inside.
        job.CopyBits(Image::Blank(5, 5, BMF_24BPP), {398, 190});
        // The clip stops at 50,50, yet the destination is expected whole, since cutting it would
        // change the scale.
        job.StretchBlt(Image::Blank(2, 2, BMF_8BPP), {10, 10, 110, 60}, ClipSpec::Rect({0, 0, 50, 50}));
    });
    // For the indexed formats the second xlate figure follows the palette size, 1 << depth: 2, 16
    // and 256. The deeper formats have no palette and show 0.
    EXPECT_THAT(Calls("BitBlt"),
                ElementsAre("BitBlt band=0 src=bmf1 16x4 xlate=2/2/0 clip=0:1 rect=0,0,16,4 brush=none rop=cccc",
                            StartsWith("BitBlt band=0 src=bmf2 16x4 xlate=2/16/0 "),
                            StartsWith("BitBlt band=0 src=bmf3 16x4 xlate=2/256/0 "),
                            StartsWith("BitBlt band=0 src=bmf4 16x4 xlate=0/0/16711680 "),
                            StartsWith("BitBlt band=0 src=bmf5 16x4 xlate=1/0/31744 "),
                            StartsWith("BitBlt band=0 src=bmf6 16x4 xlate=1/0/31744 ")));
    EXPECT_THAT(Calls("CopyBits"), ElementsAre("CopyBits band=0 src=bmf5 5x5 xlate=1/0/31744 clip=1:1 "
                                               "rect=398,190,403,195"));
    EXPECT_THAT(Calls("StretchBlt"), ElementsAre("StretchBlt band=0 src=bmf3 2x2 xlate=2/256/0 clip=1:1 "
                                                 "dest=10,10,110,60 source=0,0,2,2 mode=3 ca=24"));
}

TEST_F(HostTest, ClipsAreCutToEachBand)
{
    // The middle rectangle, y 90 to 110, crosses the band edge and is split; the first belongs to
    // the upper band and the last to the lower. Each band is left with two, hence clip=3:2 twice.
    // In the lower one they are 20,0,30,10 and 40,50,50,60, which together span 20,0,50,60.
    const ClipSpec region = ClipSpec::Region({{0, 0, 10, 10}, {20, 90, 30, 110}, {40, 150, 50, 160}});
    OnePage(kTwoBands, [&](Job& job) {
        job.Paint(region, Brush::Solid(0));
        job.LineTo({0, 120}, {100, 120}, Brush::Solid(0), ClipSpec::Rect({0, 110, 400, 130}));
    });
    EXPECT_THAT(Calls("Paint"),
                ElementsAre("Paint band=0 clip=3:2 bounds=0,0,30,100 brush=solid:000000 mix=d0d",
                            "Paint band=100 clip=3:2 bounds=20,0,50,60 brush=solid:000000 mix=d0d"));
    // The line lies below the first band: only the second gets it.
    EXPECT_THAT(Calls("LineTo"), ElementsAre(StartsWith("LineTo band=100 clip=1:1")));
}

TEST_F(HostTest, TextReachesTheDriverAndRendersThroughTheEngine)
{
    const FontSpec arial{u"Arial", 40};
    OnePage(kOneBand, [&](Job& job) {
        job.TextOut(arial, u"Hello", {20, 100}, Rgb(0, 0, 0));
        // The gap from x 40 to 60 and the end at 70 take ink away from the same string, so it must
        // come out above zero but below the unclipped count.
        job.TextOut(arial, u"Hello", {20, 100}, Rgb(0, 0, 0), ClipSpec::Region({{0, 0, 40, 200}, {60, 0, 70, 200}}));
        job.TextOut(FontSpec{u"Courier New", 30}, u"On", {200, 100}, Rgb(0, 0, 0), {}, Rgb(255, 255, 255));
    });
    const std::vector<std::string> texts = Calls("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    unsigned whole = 0, clipped = 0;
    int left = 0;
    ASSERT_EQ(std::sscanf(texts[0].c_str(), "TextOut band=0 glyphs=5 drawn=1 ink=%u box=%d", &whole, &left), 2);
    EXPECT_GT(whole, 300u);
    EXPECT_EQ(left, 20);
    // The text fits inside the band, so its clip is trivial. The mix b0d leaves the background
    // alone, while the third call passes a background colour and gets d0d.
    EXPECT_THAT(texts[0], AllOf(HasSubstr("clip=0:1"), HasSubstr("family=A"), HasSubstr("mix=b0d")));
    ASSERT_EQ(std::sscanf(texts[1].c_str(), "TextOut band=0 glyphs=5 drawn=1 ink=%u", &clipped), 1);
    EXPECT_GT(clipped, 0u);
    EXPECT_LT(clipped, whole);
    EXPECT_THAT(texts[1], HasSubstr("clip=3:2"));
    EXPECT_THAT(texts[2], AllOf(HasSubstr("glyphs=2"), HasSubstr("family=C"), HasSubstr("mix=d0d")));
}

TEST_F(HostTest, EscapesGoStraightToTheDriver)
{
    Configure(kOneBand);
    Job job(driver, {});
    // The input is the number of the escape being asked about, low byte first. No document is
    // open, as an escape needs none here.
    const BYTE query[2] = {QUERYESCSUPPORT, 0};
    EXPECT_EQ(job.Escape(QUERYESCSUPPORT, query, {}), 1u);
    // An escape the driver does not support answers 0, but it still reaches the driver and its
    // log.
    EXPECT_EQ(job.Escape(5000, {}, {}), 0u);
    EXPECT_THAT(Calls("Escape"), ElementsAre("Escape 8 in=2", "Escape 5000 in=0"));
}

TEST_F(HostTest, OpenDocumentIsAbortedWhenTheJobGoes)
{
    Configure(kOneBand);
    {
        Job job(driver, {});
        ASSERT_TRUE(job.StartDoc());
        ASSERT_TRUE(job.StartPage());
        job.LineTo({0, 0}, {1, 1}, Brush::Solid(0));
    }
    // A document ended in the normal way logs EndDoc 0; the 1 marks the abort made when the job is
    // destroyed. The page was never ended, so its line never reached the driver.
    EXPECT_THAT(Log(), Contains("EndDoc 1"));
    EXPECT_THAT(Calls("LineTo"), ElementsAre());
}

TEST_F(HostTest, MisuseAndBadInputAreRefused)
{
    Configure(kOneBand);
    Job job(driver, {});
    // A page needs an open document, and drawing needs an open page; both throw instead of
    // returning false.
    EXPECT_THROW(job.StartPage(), HostError);
    EXPECT_THROW(job.LineTo({0, 0}, {1, 1}, Brush::Solid(0)), HostError);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.StartPage());
    Image torn = Image::Blank(16, 16, BMF_24BPP);
    // 16 pixels of 3 bytes make 48 bytes a row and 768 in all, so 10 bytes cannot cover the image.
    torn.bits.resize(10);
    EXPECT_THROW(job.BitBlt(torn, {0, 0}), HostError);
    Image noPalette = Image::Blank(4, 4, BMF_8BPP);
    // An indexed image has no colours to translate to without its palette.
    noPalette.palette.clear();
    EXPECT_THROW(job.BitBlt(noPalette, {0, 0}), HostError);
    // The page is still open, and a reset is accepted only between pages.
    EXPECT_THROW(job.ResetDC({}), HostError);
    // The refused calls leave the page usable, so it still completes.
    EXPECT_TRUE(job.EndPage().completed);

    // The relative path is turned away before any load; the absolute one passes that check and
    // fails in LoadLibraryW.
    EXPECT_THROW(Driver("relative/libqxhrecording.so"), HostError);
    EXPECT_THROW(Driver("/nonexistent/libqxhrecording.so"), HostError);
}

} // namespace
} // namespace qx::host
