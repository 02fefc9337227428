#include "ddi/draw/watermark_draw.h"

#include <algorithm>
#include <array>

#include "common/c32/csperprinter.h"
#include "ddi/draw/draw_fixture.h"
#include "ddi/page_layout.h"
#include "inc/km_packets.h"
#include "platform/spool/spool_admin.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"
#include "tests/support/machine_root.h"

namespace ddi::draw::test {
namespace {

class Watermark : public DrawFixture {
protected:
    Watermark()
    {
        UsePlanes(true, true);
        qx::spool::DriverInstall driver;
        driver.name = u"QX7";
        driver.directory = qx::test::DriverDirectory();
        driver.driverPath = u"libqeltakmd.so";
        qx::spool::InstallDriver(driver);
        qx::spool::AddPrinter(u"Watermark QX7", u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
        PerPrinterErr error = PerPrinterOK;
        printer_ = std::make_unique<CSPerPrinter>(error, u"LPT1:", u"Watermark QX7");
        dc_.pPrinter = printer_.get();
        page_->colour.page.xRes = 300;
        page_->black.page.xRes = 300;
    }
    ~Watermark() override { dc_.pPrinter = nullptr; }

    static DDIWatermark Diagonal(const std::u16string& text)
    {
        DDIWatermark wm{};
        wm.height = 48;
        wm.rotated = 1;
        wm.color = 0x808080;
        std::copy(text.begin(), text.end(), wm.text);
        const std::u16string face = u"Arial";
        std::copy(face.begin(), face.end(), wm.faceName);
        return wm;
    }

    qx::test::ScopedMachineRoot root_;
    std::unique_ptr<CSPerPrinter> printer_;
};

TEST_F(Watermark, DiagonalTextIsLaidCharacterByCharacterAcrossThePage)
{
    DDIWatermark wm = Diagonal(u"DRAFT");
    ASSERT_TRUE(DDIDrawWatermark(&dc_, &wm));
    EXPECT_EQ(wm.angle, 53);
    ASSERT_EQ(planes_.calls.size(), 5u);
    SHORT previousX = -32768, previousY = 32767;
    for (const RecordedCall& call : planes_.calls) {
        EXPECT_EQ(call.kind, RecordedCall::kImage);
        EXPECT_EQ(call.rop3, 0x008800C6u);
        EXPECT_EQ(call.device, Colour()); // a 24-bit cell goes to the colour plane
        // Up and to the right, inside the page.
        EXPECT_GT(call.destX, previousX);
        EXPECT_LT(call.destY, previousY);
        EXPECT_GE(call.destX, 0);
        EXPECT_LT(call.destX + call.destWidth, 2400 + 400);
        previousX = call.destX;
        previousY = call.destY;
        // The cell holds ink: not every pixel is white.
        EXPECT_TRUE(std::any_of(call.bits.begin(), call.bits.end(), [](BYTE b) { return b != 0xFF; }));
    }
}

// A tiled layout draws the watermark laid over its whole page, each tile in its own frame:
// every cell lands where it lies on the page less the tile's origin, so the sheets join into
// the one watermark; a cell that misses a tile is not drawn there at all (the planes would
// draw nothing of it, which fails a page).
TEST_F(Watermark, EachTileDrawsItsPartOfTheWholePagesWatermark)
{
    using Cell = std::array<LONG, 2>;
    DDIWatermark whole = Diagonal(u"CONFIDENTIAL");
    ASSERT_TRUE(DDIDrawWatermark(&dc_, &whole));
    const std::vector<RecordedCall> page = planes_.calls;
    ASSERT_EQ(page.size(), 12u);
    struct Case {
        const char* name;
        WORD layout, posterSize, halfAxis, tiles;
    };
    for (const Case& c : {Case{"poster 2", kLayoutPoster, 2, 0, 4}, Case{"poster 3", kLayoutPoster, 3, 0, 9},
                          Case{"poster 5", kLayoutPoster, 5, 0, 25}, Case{"halves", kLayoutFirstHalf, 0, 1, 2}}) {
        SCOPED_TRACE(c.name);
        SetDevmodeField(dc_, kLayoutWordAt, c.layout);
        SetDevmodeField(dc_, kPosterSizeAt, c.posterSize);
        dc_.wHalfPageAxis = c.halfAxis;
        std::vector<Cell> expected, drawn;
        for (WORD tile = 0; tile < c.tiles; ++tile) {
            dc_.dwPrivateWord = DWORD{1} << tile;
            const DrawingFrame frame = DDIDrawingFrame(&dc_, page_->pageData);
            for (const RecordedCall& call : page)
                if (call.destX < frame.x + frame.width && call.destY < frame.y + frame.height &&
                    call.destX + call.destWidth > frame.x && call.destY + call.destHeight > frame.y)
                    expected.push_back({call.destX - frame.x, call.destY - frame.y});
            planes_.calls.clear();
            DDIWatermark wm = Diagonal(u"CONFIDENTIAL");
            ASSERT_TRUE(DDIDrawWatermark(&dc_, &wm));
            EXPECT_GE(dc_.lLastError, 0);
            for (const RecordedCall& call : planes_.calls)
                drawn.push_back({call.destX, call.destY});
        }
        EXPECT_LT(expected.size(), page.size() * c.tiles) << "some cells miss some tiles";
        std::ranges::sort(expected);
        std::ranges::sort(drawn);
        EXPECT_EQ(drawn, expected);
    }
}

// The fonts tried while the text is fitted and the cell its characters are drawn in are
// given back (a poster's fit tries dozens of fonts a tile, with cells of megabytes): a
// watermark leaves no more behind than opening and closing the printer's DC does.
TEST_F(Watermark, TheFontsAndTheCellAreGivenBack)
{
    const auto objectsLeft = [](const auto& use) {
        const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
        use();
        return GetGuiResources(nullptr, GR_GDIOBJECTS) - before;
    };
    const DWORD printerDc = objectsLeft([] { DeleteDC(CreateDCW(u"WINSPOOL", u"Watermark QX7", nullptr, nullptr)); });
    for (const WORD height : {48, 200}) {
        SCOPED_TRACE(height);
        DDIWatermark wm = Diagonal(u"CONFIDENTIAL");
        wm.height = height;
        EXPECT_EQ(objectsLeft([&] { EXPECT_TRUE(DDIDrawWatermark(&dc_, &wm)); }), printerDc);
        EXPECT_EQ(wm.height < height - 20, height == 200) << "many fonts tried at 200 points";
    }
}

TEST_F(Watermark, NothingWithoutAPrinterOrAfterAFailure)
{
    DDIWatermark wm = Diagonal(u"X");
    dc_.lLastError = -16;
    EXPECT_FALSE(DDIDrawWatermark(&dc_, &wm));
    dc_.lLastError = 0;
    dc_.pPrinter = nullptr;
    EXPECT_FALSE(DDIDrawWatermark(&dc_, &wm));
    EXPECT_TRUE(planes_.calls.empty());
}

TEST_F(Watermark, DeviceFontQueryIgnoresCase)
{
    const auto query = [this](const std::u16string& face) {
        Bytes packet;
        packet.Put<DWORD>(KM_QUERYFONT);
        for (char16_t c : face)
            packet.Put<WCHAR>(c);
        packet.Zeros(68 - packet.data.size());
        Group({packet.data});
        return DDIQueryDeviceFont(&dc_);
    };
    EXPECT_TRUE(query(u"arial"));
    EXPECT_FALSE(query(u"Wingdings"));
    EXPECT_NE(state_->deviceFonts, nullptr);
    delete state_->deviceFonts;
    state_->deviceFonts = nullptr;
}

} // namespace
} // namespace ddi::draw::test
