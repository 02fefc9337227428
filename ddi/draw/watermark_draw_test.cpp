#include "ddi/draw/watermark_draw.h"

#include "common/c32/csperprinter.h"
#include "ddi/draw/draw_fixture.h"
#include "inc/km_packets.h"
#include "platform/spool/spool_admin.h"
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
