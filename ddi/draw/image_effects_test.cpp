#include "ddi/draw/image_effects.h"

#include <string>

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/win16.h"
#include "ddi/ime_module.h"
#include "tests/support/machine_root.h"

namespace ddi::draw::test {
namespace {

class Enhancement : public DrawFixture {
protected:
    Enhancement()
    {
        UsePlanes(false, true);
        page_->pageData.xResB = page_->pageData.yResB = 600;
        const std::string path = (qx::test::DriverDirectory() / "libqeltaime.so").string();
        const std::u16string wide(path.begin(), path.end());
        ime_.module = LoadLibraryW(wide.c_str());
        ime_.factory = ime_.module != nullptr ? GetProcAddress(ime_.module, "VDApiCreate") : nullptr;
        photo_.info.bmiHeader = {40, 64, 64, 1, 24, BI_RGB, 64 * 64 * 3, 0, 0, 0, 0};
        photo_.bits.resize(64 * 64 * 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                BYTE* p = &photo_.bits[3 * (64 * y + x)];
                p[0] = static_cast<BYTE>(60 + 2 * x);
                p[1] = static_cast<BYTE>(80 + x + y);
                p[2] = static_cast<BYTE>(200 - 2 * y + (x * y) % 7);
            }
    }
    ~Enhancement() override { job_.ime = nullptr; }

    // The photo drawn at twice its size; the image call the colour plane recorded.
    RecordedCall Draw()
    {
        planes_.calls.clear();
        DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
        StretchDIBitsWin16(&dc_, 0, 0, 0, 128, 128, 0, 0, 64, 64, photo_.bits.data(), &photo_.info, nullptr,
                           0x00CC0020, nullptr, &mode, nullptr, 1);
        EXPECT_EQ(planes_.calls.size(), 1u);
        return planes_.calls.empty() ? RecordedCall{} : planes_.calls[0];
    }

    ImeModule ime_;
    struct {
        BITMAPINFO info{};
        std::vector<BYTE> bits;
    } photo_;
};

TEST_F(Enhancement, ThePlugInProcessesPhotographsOnlyWhenTheJobAsksForIt)
{
    qx::test::ScopedMachineRoot root;
    ASSERT_NE(ime_.factory, nullptr);
    job_.ime = &ime_;
    const RecordedCall off = Draw();
    EXPECT_EQ(off.srcWidth, 64);
    ASSERT_FALSE(off.bits.empty());
    EXPECT_TRUE(std::equal(off.bits.begin(), off.bits.end(), photo_.bits.begin()));

    SetDevmodeField<WORD>(dc_, kOptionFlagsAt, 0x40);
    const RecordedCall on = Draw();
    EXPECT_EQ(on.srcWidth, 128); // scaled to its destination by the plug-in
    EXPECT_EQ(on.srcHeight, 128);
    EXPECT_NE(on.bits, off.bits);
    EXPECT_EQ(ime_.object, nullptr);

    // Ten pixels wide is never enhanced.
    photo_.info.bmiHeader.biWidth = 10;
    planes_.calls.clear();
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    StretchDIBitsWin16(&dc_, 0, 0, 0, 20, 20, 0, 0, 10, 10, photo_.bits.data(), &photo_.info, nullptr, 0x00CC0020,
                       nullptr, &mode, nullptr, 1);
    ASSERT_EQ(planes_.calls.size(), 1u);
    EXPECT_EQ(planes_.calls[0].srcWidth, 10);
}

// At 600 dpi an image printed at its own size takes the plug-in's copy path: the whole image
// is used as it came, a part of it is copied out, each row padded with zeros.
TEST_F(Enhancement, TheCopyPathCopiesOnlyAPartOfTheImage)
{
    qx::test::ScopedMachineRoot root;
    ASSERT_NE(ime_.factory, nullptr);
    job_.ime = &ime_;
    SetDevmodeField<WORD>(dc_, kOptionFlagsAt, 0x40);
    constexpr LONG kWidth = 30, kHeight = 20, kStride = 92;
    std::vector<BYTE> bits(kStride * kHeight);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>(i * 7 + i / kStride);
    BITMAPINFO info{};
    info.bmiHeader = {40, kWidth, kHeight, 1, 24, BI_RGB, static_cast<DWORD>(bits.size()), 0, 0, 0, 0};

    ImageBits whole{bits.data(), &info, 0, 0, kWidth, kHeight, kWidth, kHeight};
    ImageStorage storage;
    EXPECT_FALSE(EnhanceImage(&dc_, 600, whole, storage));
    EXPECT_EQ(whole.bits, bits.data());
    EXPECT_EQ(whole.info, &info);
    EXPECT_TRUE(storage.empty());

    ImageBits part{bits.data(), &info, 4, 3, 21, 15, 21, 15};
    ASSERT_TRUE(EnhanceImage(&dc_, 600, part, storage));
    EXPECT_EQ(part.srcWidth, 21);
    EXPECT_EQ(part.srcHeight, 15);
    constexpr size_t kPartStride = 64;
    ASSERT_EQ(storage.size(), sizeof(BITMAPINFOHEADER) + kPartStride * 15);
    // The plug-in counts rows from the top; both bitmaps store them bottom-up.
    const BYTE* out = static_cast<const BYTE*>(part.bits);
    for (size_t row = 0; row < 15; ++row) {
        const BYTE* from = bits.data() + (row + kHeight - 3 - 15) * kStride + 4 * 3;
        EXPECT_TRUE(std::equal(from, from + 63, out + row * kPartStride)) << row;
        EXPECT_EQ(out[row * kPartStride + 63], 0) << row;
    }

    // Twice its size, it is filtered into a copy of its own.
    ImageBits enlarged{bits.data(), &info, 0, 0, kWidth, kHeight, 2 * kWidth, 2 * kHeight};
    EXPECT_TRUE(EnhanceImage(&dc_, 600, enlarged, storage));
    EXPECT_EQ(enlarged.bits, storage.data() + sizeof(BITMAPINFOHEADER));
}

TEST_F(Enhancement, KestroRunsOnlyWhenTheOptionsAskForIt)
{
    std::vector<BYTE> flat(16 * 8 * 3, 0x41);
    BITMAPINFO info{};
    info.bmiHeader = {40, 16, 8, 1, 24, BI_RGB, static_cast<DWORD>(flat.size()), 0, 0, 0, 0};
    ImageBits image{flat.data(), &info, 0, 0, 16, 8, 16, 8};
    ImageStorage storage;
    KestroImage(&dc_, *page_, image, 16, 8, false, storage);
    EXPECT_EQ(image.bits, flat.data());
    dc_.dwOptions |= 0x400000;
    KestroImage(&dc_, *page_, image, 16, 8, false, storage);
    ASSERT_EQ(image.bits, storage.data());
    EXPECT_EQ(storage[0], 0x40); // merged blue is even
    EXPECT_EQ(flat[0], 0x41);    // the caller's bits are left as they came
}

} // namespace
} // namespace ddi::draw::test
