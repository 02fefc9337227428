// The image-codec hook filled with a small fake codec: its images reach the render planes with
// the header and colours the codec reads, the render buffer learns their stored size from it,
// and an empty hook changes nothing.
#include "ddi/image_hook.h"

#include <array>
#include <cstring>

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/surfaces.h"
#include "ddi/draw/win16.h"

namespace ddi::draw::test {
namespace {

// The fake compression: "FAKE", width and height (u16), then the compressed bytes.
constexpr BYTE kMagic[4] = {'F', 'A', 'K', 'E'};
// Only the codec's header carries this value; the application's says BI_RGB, so a recorded call
// shows which of the two was used.
constexpr DWORD kCompression = 19;

// Width 5 and height 3 are stored low byte first, and the 8 bytes from 0xA1 on are the compressed
// data.
struct FakeImage {
    std::array<BYTE, 16> bytes{'F', 'A', 'K', 'E', 5, 0, 3, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8};
};

// The hook holds plain function pointers, so the codec's state is static and carries over from one
// test to the next.
struct FakeCodec {
    static inline int opened = 0;
    static inline bool headerFails = false;

    static BOOL Recognise(const void* bits) { return std::memcmp(bits, kMagic, sizeof kMagic) == 0; }
    // Reports the whole 16 bytes, signature and size fields included, while Header gives 8 for the
    // compressed data alone.
    static int32_t Info(const void*, DWORD* size)
    {
        *size = sizeof FakeImage{}.bytes;
        return 0;
    }
    // The handle is the image pointer itself; only the count shows whether each Open was matched
    // by a Close.
    static void* Open(const void* image)
    {
        ++opened;
        return const_cast<void*>(image);
    }
    static void Close(void*) { --opened; }
    static BOOL Header(void* image, BITMAPINFOHEADER* h)
    {
        const auto* b = static_cast<const BYTE*>(image);
        *h = {0, b[4] | (b[5] << 8), b[6] | (b[7] << 8), 1, 8, kCompression, 8, 0, 0, 0, 0};
        // The header is filled in even on failure, so only the return value tells the caller not
        // to use it.
        return headerFails ? FALSE : TRUE;
    }
    static BOOL Palette(void*, RGBQUAD* colours, DWORD count)
    {
        // Blue equals the index, so the first byte of any recorded entry tells which colour it is.
        for (DWORD i = 0; i < count; ++i)
            colours[i] = {static_cast<BYTE>(i), 0x40, 0x80, 0};
        return TRUE;
    }
};

class ImageHook : public DrawFixture {
protected:
    ImageHook()
    {
        // No library is loaded: the hook's own address serves as a non-null module, and tests set
        // it to null to empty the hook.
        hook_.module = reinterpret_cast<HMODULE>(&hook_);
        hook_.info = FakeCodec::Info;
        hook_.header = FakeCodec::Header;
        hook_.palette = FakeCodec::Palette;
        hook_.recognise = FakeCodec::Recognise;
        hook_.open = FakeCodec::Open;
        hook_.close = FakeCodec::Close;
        job_.codecHook = &hook_;
        job_.passCounter = 2;
        job_.scanPass = 0;
        // The flag is static and would otherwise stay set after the test that makes the header
        // fail.
        FakeCodec::headerFails = false;
    }
    // The hook is a member of this class and goes before the base fixture's job_, which must not
    // keep pointing at it.
    ~ImageHook() override { job_.codecHook = nullptr; }

    // The application's header takes the 16 bytes for a 1 x 4 picture of 24 bits: what it says
    // counts only when no codec reads the image.
    WORD Draw(SHORT destHeight = 30)
    {
        BITMAPINFO info{};
        info.bmiHeader = {40, 1, 4, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
        DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
        return StretchDIBitsWin16(&dc_, 0, 10, 20, 50, destHeight, 0, 0, 1, 4, image_.bytes.data(), &info, nullptr,
                                  0x00CC0020, nullptr, &mode, nullptr, 0);
    }

    ImageCodecHook hook_;
    FakeImage image_;
};

TEST_F(ImageHook, ARecognisedImageIsDrawnWholeWithTheCodecsHeaderAndColours)
{
    // 3 is the height in the codec's header; the application's header would have given 4.
    EXPECT_EQ(Draw(), 3) << "the recording planes answer the source height";
    EXPECT_EQ(hook_.useCount, 1);
    EXPECT_EQ(FakeCodec::opened, 0) << "every opened image is closed";
    ASSERT_EQ(planes_.calls.size(), 1u);
    const RecordedCall& call = planes_.calls[0];
    using Extent = std::array<WORD, 4>;
    // The caller's 1 by 4 source is replaced by the codec's full 5 by 3, while the destination
    // stays as the caller gave it.
    EXPECT_EQ((Extent{call.srcX, call.srcY, call.srcWidth, call.srcHeight}), (Extent{0, 0, 5, 3}));
    EXPECT_EQ((Extent{call.destWidth, call.destHeight, 0, 0}), (Extent{50, 30, 0, 0}));
    // 40 bytes of header and 256 colours of 4 bytes, 1064 in all.
    ASSERT_EQ(call.header.size(), sizeof(BITMAPINFOHEADER) + 4 * 256);
    BITMAPINFOHEADER h;
    std::memcpy(&h, call.header.data(), sizeof h);
    // The codec left this field and biClrUsed at 0, so both values were filled in after its Header
    // call.
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biCompression, kCompression);
    EXPECT_EQ(h.biClrUsed, 256u);
    // Entry 200 starts at byte 40 + 800.
    EXPECT_EQ(call.header[sizeof h + 4 * 200], 200) << "the codec's colour 200";
    ASSERT_GE(call.bits.size(), 8u);
    EXPECT_EQ(std::memcmp(call.bits.data(), image_.bytes.data(), 8), 0) << "the compressed bytes themselves";
}

TEST_F(ImageHook, AnImageTheCodecCannotReadDrawsNothing)
{
    FakeCodec::headerFails = true;
    EXPECT_EQ(Draw(), 0);
    EXPECT_TRUE(planes_.calls.empty());
    // The image must be closed on the failing path too.
    EXPECT_EQ(FakeCodec::opened, 0);
    EXPECT_EQ(dc_.lLastError, 0) << "a failed read is not a job failure";
    // The header is read before the extent is judged: the same call with a readable header returns
    // -4 instead.
    EXPECT_EQ(Draw(-4), 0);
}

TEST_F(ImageHook, ANegativeExtentOfAHookImageReturnsTheDestinationHeight)
{
    // As a WORD this is 0xFFFC, which differs from the 0xFFFF that the same call gives without a
    // codec.
    EXPECT_EQ(Draw(-4), static_cast<WORD>(-4));
    EXPECT_TRUE(planes_.calls.empty());
    hook_.module = nullptr;
    EXPECT_EQ(Draw(-4), 0xFFFF);
}

TEST_F(ImageHook, TheRenderBufferLearnsTheStoredSizeFromTheCodec)
{
    DWORD size = 0;
    EXPECT_EQ(page_->ImageCodecSize(&dc_, image_.bytes.data(), &size), 0);
    EXPECT_EQ(size, 16u);
    hook_.module = nullptr;
    EXPECT_LT(page_->ImageCodecSize(&dc_, image_.bytes.data(), &size), 0) << "an empty hook cannot tell";
}

TEST_F(ImageHook, AnEmptyHookLeavesImagesAndSurfacesAlone)
{
    hook_.module = nullptr;
    // With the hook empty, the application's header counts again, and its height is 4.
    EXPECT_EQ(Draw(), 4);
    EXPECT_EQ(hook_.useCount, 0);
    ASSERT_EQ(planes_.calls.size(), 1u);
    BITMAPINFOHEADER h;
    std::memcpy(&h, planes_.calls[0].header.data(), sizeof h);
    EXPECT_EQ(std::make_pair(h.biWidth, h.biCompression), std::make_pair(LONG{1}, BI_RGB));

    // A 32-bit surface is narrowed in place unless the codec recognises its bits.
    std::array<BYTE, 16> bits = image_.bytes;
    // One row of two 32-bit pixels, 8 bytes, which take in the signature and the size fields.
    KMSurface s{2, 1, 8, bits.data(), 8, 0, 6, 1, 0, 0, 0, nullptr};
    std::unique_ptr<ConvertedSurface> converted;
    hook_.module = reinterpret_cast<HMODULE>(&hook_);
    EXPECT_EQ(DDINormalizeSurface(&s, converted, &hook_), &s);
    EXPECT_EQ(s.format, 6u);
    // Checked before the second call, which converts the pixels in place.
    EXPECT_EQ(bits, image_.bytes);
    hook_.module = nullptr;
    DDINormalizeSurface(&s, converted, &hook_);
    EXPECT_EQ(s.format, 5u);
}

} // namespace
} // namespace ddi::draw::test
