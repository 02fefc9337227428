// A KVA device takes whole bands and text rather than raster rows. Neither printer here is
// one, so the capability data of a QX7 get the KVA bit, and the virtual printer's calls are
// logged by a recording encapsulator in place of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capdb/cap_source.h"
#include "engine/dc_devmode.h"
#include "engine/engine_test_support.h"
#include "engine/imaging/color_adjuster.h"
#include "engine/render/recording_encapsulator.h"
#include "inc/capability_records.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/virtual_printer.h"
#include "inc/vp_cap.h"

namespace qx::engine::test {

// Swaps the encapsulator through the printer's own pointer. The old one is deleted first, so the
// caller must pass a heap object and must not delete it afterwards. The fixture's recorder_ is
// therefore a borrowed pointer, good for as long as the printer lives.
struct VirtualPrinterAccess {
    // The printer owns the encapsulator from here on.
    static void UseEncapsulator(VirtualPrinter& printer, Encapsulator* encap)
    {
        delete printer.pEncapsulator;
        printer.pEncapsulator = encap;
    }
};

namespace {

constexpr char16_t kPrinter[] = u"Render KVA QX7";
constexpr WORD kDpi = 300;
constexpr WORD kBandWidth = 16;
// Four rows at 300 dpi are 4 * 2400 / 300 = 32 units of 1/2400 inch, which is the "MoveVertical
// 32" expected after a skipped white band.
constexpr WORD kBandRows = 4;
constexpr DWORD kKVADeviceFlag = 0x01000000;

// QELTAMON's tables with the KVA bit in the QX7's device flags.
class KVATables final : public qx::capdb::CapabilitySource {
public:
    // The active source is captured before this object takes its place, so lookups for other
    // tables still reach the real data. Registration comes last, once the patched copy is
    // complete.
    KVATables()
        : module_(qx::capdb::ActiveCapabilitySource()),
          deviceTable_(static_cast<WORD>(VPCapabilities::FindPrinterBaseID(kQx7Model) + kCapSubDeviceInfo))
    {
        const std::span<const BYTE> original = module_.Table(deviceTable_);
        device_.assign(original.begin(), original.end());
        DWORD flags = 0;
        // The table is raw bytes, so the flags word is copied out, changed and copied back with
        // memcpy rather than read through a DWORD pointer that might be misaligned. OR keeps the
        // device's other flags.
        std::memcpy(&flags, device_.data() + offsetof(DEVICEINFO, dwDeviceFlags), sizeof flags);
        flags |= kKVADeviceFlag;
        std::memcpy(device_.data() + offsetof(DEVICEINFO, dwDeviceFlags), &flags, sizeof flags);
        qx::capdb::UseCapabilitySource(this);
    }
    // Takes this object out of use before its storage goes, since the capability code holds its
    // address.
    ~KVATables() override { qx::capdb::UseCapabilitySource(nullptr); }
    // A copy's destructor would reset the active source while the original still relied on being
    // registered.
    KVATables(const KVATables&) = delete;
    KVATables& operator=(const KVATables&) = delete;

    std::span<const BYTE> Table(WORD id) const override
    {
        // The span for the patched table points into device_, so the vector must keep its size and
        // storage while a caller may still hold the span.
        return id == deviceTable_ ? std::span<const BYTE>(device_) : module_.Table(id);
    }
    std::u16string String(WORD id) const override { return module_.String(id); }

private:
    const CapabilitySource& module_;
    WORD deviceTable_;
    std::vector<BYTE> device_;
};

// What a band brings: no colour band, or one that is white, has colour, pure black or both;
// a black band or not; or a blank band of this height (1/2400 inch).
enum class Colour { None, White, Hue, Black, Both };
struct Band {
    Colour colour = Colour::None;
    bool black = false;
    LONG blankHeight = 0;
};

// Each test gets a printer with a job already started. A test then chooses planes with UseMode,
// opens a page with StartPage, feeds bands with Receive and compares the recorder's call log.
// UseMode must come before StartPage, which hands page_ to the printer.
class KVARenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InstallPrinter(kPrinter, kQx7Model));
        printer_ = OpenPrinter(kPrinter);
        const JobRecord job = PlainJob();
        ASSERT_GE(DCCreate(kDCCreateNew, kDCFinishReturn, &dc_, printer_.get(), job.At239(), &job.fields,
                           job.At224()),
                  0);
        ASSERT_GE(InitPageData(&dc_, job.At224(), &job.fields, &page_), 0);
        LONG status = 0;
        vp_ = std::make_unique<VirtualPrinter>(*printer_, &status);
        ASSERT_EQ(status, 0);
        // Proves that the patched table reached the printer; without the KVA bit the expectations
        // below would test another path.
        ASSERT_EQ(vp_->Capabilities()->IsKVADevice(), 1);
        recorder_ = new RecordingEncapsulator;
        VirtualPrinterAccess::UseEncapsulator(*vp_, recorder_);
        // The recorder logs a band by the name given for its address, which is how "SendColourBand
        // colour" comes about. The bitmaps must stay where they are, as members of the fixture do.
        recorder_->names = {{&colour_, "colour"}, {&black_, "black"}};
        int32_t made = 0;
        colour_.Create(&dc_, kBandWidth, kBandRows, 3, 8, 0, &made, 0xFF, 1);
        ASSERT_EQ(made, 0);
        black_.Create(&dc_, kBandWidth, kBandRows, 1, 1, 0, &made, 0xFF, 1);
        ASSERT_EQ(made, 0);
        ASSERT_EQ(vp_->StartJob(&dc_, &token_), 0);
    }

    void TearDown() override
    {
        // SetUp can stop at a failed assertion before StartJob, and TearDown still runs; a zero
        // token then means there is no job to end and perhaps no printer.
        if (token_ != 0)
            vp_->EndJob(&dc_, token_);
        colour_.Free();
        black_.Free();
        // The printer goes before the device context it was working with. It takes the recorder
        // along, so recorder_ must not be used after this.
        vp_.reset();
        DCDestroy(&dc_, 1);
    }

    // A print mode of a black plane of format `black` (0: none) and three colour planes of
    // format `colour` (0: none), all at the band's resolution.
    void UseMode(WORD black, WORD colour)
    {
        PrintMode& mode = page_.printMode;
        // Counts the slots filled so far, so the used planes stay contiguous from slot 0.
        // UseMode(1, 4) gives black in slot 0 and colour in 1 to 3, with p = 4; UseMode(0, 4)
        // gives colour in 0 to 2, with p = 3.
        WORD p = 0;
        if (black != 0)
            mode.planes[p++] = {0, kDpi, kDpi, black};
        for (DWORD plane = 2; colour != 0 && plane <= 6; plane += 2)
            mode.planes[p++] = {plane, kDpi, kDpi, colour};
        // The other slots unused, as the capability data leaves them.
        std::fill(std::begin(mode.planes) + p, std::end(mode.planes), PRINTMODEPLANE{8, 0, 0, 0});
        mode.wPlaneCount = p;
        mode.wBandFormat = colour != 0 ? 64 : 0;
        mode.wBlackPrimary = 0;
        mode.wColourXRes = mode.wColourYRes = kDpi;
        mode.wBlackXRes = mode.wBlackYRes = kDpi;
        mode.dwFlags = 0;
        mode.dwBlackFilterMode = 0;
    }

    void StartPage(bool withColour, bool withBlack)
    {
        BITMAP_OBJ* colour = withColour ? &colour_ : nullptr;
        BITMAP_OBJ* black = withBlack ? &black_ : nullptr;
        dc_.pColourBand = colour;
        dc_.pBlackBand = black;
        ASSERT_EQ(vp_->StartPage(&dc_, &page_, kDpi, kDpi, kDpi), 0);
        ASSERT_EQ(vp_->TopOfPage(&dc_, &page_), 0);
        ASSERT_EQ(vp_->SetGraphicsMode(&dc_, &page_, colour, kDpi, kDpi, black, kDpi, kDpi), 0);
        // Drops what starting the page and setting the graphics mode logged, so expected lists
        // begin with the first band or text.
        recorder_->calls.clear();
    }

    // Pixel 0 red, pixel 1 black, as the band asks; the rest white.
    void Paint(Colour colour)
    {
        // The whole band is repainted for each use because the printer may adjust or grey its
        // pixels in place. Marks go into row 1, so row 0 stays white and a check of the first row
        // alone would miss them.
        ASSERT_EQ(colour_.Fill(0xFF), 0);
        ASSERT_EQ(colour_.SelectRow(1), 0);
        BYTE* planes[3] = {colour_.GetRow(0), colour_.GetRow(1), colour_.GetRow(2)};
        if (colour == Colour::Hue || colour == Colour::Both)
            planes[1][0] = planes[2][0] = 0;
        if (colour == Colour::Black || colour == Colour::Both)
            planes[0][1] = planes[1][1] = planes[2][1] = 0;
    }

    int32_t Receive(const Band& band)
    {
        // A nonzero blank height takes precedence: the band's colour and black settings are then
        // ignored.
        if (band.blankHeight != 0)
            return vp_->ReceiveBlankBand(&dc_, band.blankHeight);
        BITMAP_OBJ* colour = band.colour == Colour::None ? nullptr : &colour_;
        if (colour != nullptr)
            Paint(band.colour);
        SHORT next = 0;
        SHORT next2 = 0;
        return vp_->ReceiveBitmaps(&dc_, &page_, 0, 0, colour, kDpi, kDpi, nullptr, 0, 0,
                                           band.black ? &black_ : nullptr, kDpi, kDpi, &next, &next2);
    }

    std::unique_ptr<CSPerPrinter> printer_;
    DeviceContext dc_{};
    PUBLICPAGEDATA page_{};
    KVATables tables_;
    std::unique_ptr<VirtualPrinter> vp_;
    RecordingEncapsulator* recorder_ = nullptr;
    BITMAP_OBJ colour_;
    BITMAP_OBJ black_;
    DWORD token_ = 0;
};

TEST_F(KVARenderer, BandsGoWholeWithTheirRasterSetUpAndTheBlankRowsBefore)
{
    // In these logs the first two numbers tell whether black and colour are present: 1 0 for
    // black, 0 1 for colour, 1 1 for both. Resolutions follow, and the last pair is 0 0 in the
    // mode without colour planes.
    const std::string configureColour = "ConfigureRasterData 0 1 300 300 300 300";
    struct Case {
        const char* name;
        WORD black, colour;
        std::vector<Band> bands;
        std::vector<std::string> expected;
    };
    // Blank rows are owed until a band is really sent, so MoveVertical comes after
    // ConfigureRasterData and just before the send. A white band is itself owed as blank rows when
    // the mode has a black plane, but is sent whole on the colour-only device.
    const Case cases[] = {
        {"black band", 1, 0, {{Colour::None, true}},
         {"SetBandScale 0", "ConfigureRasterData 1 0 300 300 0 0", "SendBlackBand black"}},
        {"blank rows before a black band", 1, 0, {{.blankHeight = 64}, {Colour::None, true}},
         {"SetBandScale 0", "ConfigureRasterData 1 0 300 300 0 0", "MoveVertical 64", "SendBlackBand black"}},
        {"colour-only device", 0, 4, {{Colour::White}},
         {"SetBandScale 0", configureColour, "SendColourBand colour"}},
        {"white band, then colour", 1, 4, {{Colour::White}, {Colour::Hue}},
         {"SetBandScale 0", "SetBandScale 0", configureColour, "MoveVertical 32", "SendColourBand colour"}},
        {"blank rows before colour", 1, 4, {{.blankHeight = 64}, {Colour::Hue}},
         {"SetBandScale 0", configureColour, "MoveVertical 64", "SendColourBand colour"}},
        {"black seen", 1, 4, {{Colour::Black}}, {"SetBandScale 0", "ConfigureRasterData 1 0 300 300 300 300"}},
        {"black and colour seen", 1, 4, {{Colour::Both}},
         {"SetBandScale 0", "ConfigureRasterData 1 1 300 300 300 300"}},
        // Each band says what it holds itself: what an earlier band held does not carry over.
        {"white after colour", 1, 4, {{Colour::Hue}, {Colour::White}},
         {"SetBandScale 0", configureColour, "SendColourBand colour", "SetBandScale 0"}},
        {"colour after black", 1, 4, {{Colour::Black}, {Colour::Hue}},
         {"SetBandScale 0", "ConfigureRasterData 1 0 300 300 300 300", "SetBandScale 0", configureColour,
          "SendColourBand colour"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseMode(c.black, c.colour);
        ASSERT_NO_FATAL_FAILURE(StartPage(c.colour != 0, c.black != 0));
        for (const Band& band : c.bands)
            EXPECT_EQ(Receive(band), 0);
        EXPECT_EQ(recorder_->calls, c.expected);
        EXPECT_EQ(vp_->EndPage(&dc_), 0);
    }
}

// The refused set-up is logged yet no move or send follows it, and its error comes back as -6. The
// retry repeats the set-up and then moves by the full 64, which shows that the failure did not use
// up the owed rows.
TEST_F(KVARenderer, AFailedSetUpSendsNoBandAndKeepsTheBlankRows)
{
    UseMode(1, 4);
    ASSERT_NO_FATAL_FAILURE(StartPage(true, true));
    EXPECT_EQ(Receive({.blankHeight = 64}), 0);
    recorder_->failing = "ConfigureRasterData";
    EXPECT_EQ(Receive({Colour::Hue}), -6);
    recorder_->failing.clear();
    EXPECT_EQ(Receive({Colour::Hue}), 0);
    EXPECT_EQ(recorder_->calls,
              (std::vector<std::string>{"SetBandScale 0", "ConfigureRasterData 0 1 300 300 300 300", "SetBandScale 0",
                                        "ConfigureRasterData 0 1 300 300 300 300", "MoveVertical 64",
                                        "SendColourBand colour"}));
}

TEST_F(KVARenderer, TextMovesByTheMarginsAndIsSizedByTheResolutionOverItsHeight)
{
    // Equal margins make the top margin wider than the smallest one.
    SetDevmodeField<WORD>(dc_, kDmJobFlags, kJobEqualMargins);
    UseMode(1, 4);
    ASSERT_NO_FATAL_FAILURE(StartPage(true, true));
    PAPERFORMAT format{};
    ASSERT_EQ(vp_->Capabilities()->GetPaperFormat(&format, page_.wPaperId, kDpi, kDpi, page_.wOrientation,
                                                  page_.abPrivate.wCustomWidth, page_.abPrivate.wCustomHeight, 1, 0),
              0);
    const LONG dx = format.wLeftMargin - format.wMinLeftMargin;
    const LONG dy = format.wTopMargin - format.wMinTopMargin;
    // With no vertical shift the expected positions would also match a printer that ignored the
    // margins.
    ASSERT_NE(dy, 0);
    // The last number logged is 1200 divided by the height, cut to an integer: 1200 / 50 = 24 and
    // 1200 / 7 = 171. A height of 0 gives 0 instead of a division by zero, and an empty string is
    // still sent.
    TEXTLISTELM text[] = {{10, 20, 50, u"Total", 5}, {-3, 0, 0, u"x", 1}, {0, 7, 7, u"", 0}};
    EXPECT_EQ(vp_->ReceiveText(&dc_, text, 3), 0);
    EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"SendText Total " + std::to_string(10 + dx) + " " +
                                                               std::to_string(20 + dy) + " 24",
                                                           "SendText x " + std::to_string(-3 + dx) + " " +
                                                               std::to_string(dy) + " 0",
                                                           "SendText  " + std::to_string(dx) + " " +
                                                               std::to_string(7 + dy) + " 171"}));
    recorder_->calls.clear();
    recorder_->failing = "SendText";
    EXPECT_EQ(vp_->ReceiveText(&dc_, text, 3), -6);
    // The first failure ends the list, so the other two elements are not tried.
    EXPECT_EQ(recorder_->calls.size(), 1u);
    // The recorder is still set to fail SendText, so a result of 0 also shows that a null list
    // sends nothing.
    EXPECT_EQ(vp_->ReceiveText(&dc_, nullptr, 3), 0);
    EXPECT_EQ(vp_->EndPage(&dc_), 0);
}

// The colour band's pixel x of row 1 after the band went out.
struct Pixel {
    BYTE r, g, b;
    bool operator==(const Pixel&) const = default;
};

TEST_F(KVARenderer, ColourBandsTakeTheColourAdjustmentOrBecomeGrey)
{
    // The expected pixel is computed with the same adjuster the renderer uses, so the test checks
    // that the adjustment is applied, not its exact values. The assertion below rules out a
    // setting that leaves red unchanged.
    ColorAdjuster warmer;
    warmer.Select(14, 0, 0);
    Pixel adjusted{255, 0, 0};
    warmer.Apply(&adjusted.r, &adjusted.g, &adjusted.b);
    ASSERT_NE(adjusted, (Pixel{255, 0, 0}));
    struct Case {
        const char* name;
        WORD adjustWord;
        bool grey;
        Pixel red;
    };
    // Grey is the weighted sum cut to an integer: red gives 30 * 255 / 100 = 76. In the last case
    // both are asked for, and the adjustment wins because the renderer takes that branch first.
    const Case cases[] = {
        {"neutral settings", 0x4444, false, {255, 0, 0}},
        {"grey page", 0x4444, true, {76, 76, 76}},
        {"white setting 0", 0x0444, false, adjusted},
        {"adjustment rather than grey", 0x0444, true, adjusted},
    };
    UseMode(0, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDevmodeField<WORD>(dc_, kDmColorAdjust, c.adjustWord);
        page_.abPrivate.wColorMode = c.grey ? 3 : 0;
        ASSERT_NO_FATAL_FAILURE(StartPage(true, false));
        EXPECT_EQ(Receive({Colour::Hue}), 0);
        // The renderer walks the selected row through the band while changing it, so row 1 must be
        // selected again before reading.
        ASSERT_EQ(colour_.SelectRow(1), 0);
        const auto at = [&](int x) { return Pixel{colour_.GetRow(0)[x], colour_.GetRow(1)[x], colour_.GetRow(2)[x]}; };
        EXPECT_EQ(at(0), c.red);
        // White must survive both paths: the adjuster leaves it alone, and the grey weights add up
        // to 100, giving 255 again.
        EXPECT_EQ(at(2), (Pixel{255, 255, 255}));
        EXPECT_EQ(vp_->EndPage(&dc_), 0);
    }
}

} // namespace
} // namespace qx::engine::test
