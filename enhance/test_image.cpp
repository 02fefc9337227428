/*
 * Builds small 24-bit pictures in memory and runs the enhancement module over them. A descriptor
 * and its byte buffer travel together, and pixel reads and writes go through a view made on the
 * spot. For module tests the create function is loaded once, an engine is opened on a picture, and
 * a rectangle is processed in two calls: the first gives the output size, the second fills a
 * buffer of that size.
 */
#include "enhance/test_image.h"

#include "platform/module/module.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace qx::enhance::test {

TestImage::TestImage(int32_t width, int32_t height, bool topDown)
{
    const int64_t stride = RowStride(width, 24);
    // A negative height marks top-down rows; the image size is taken from the positive parameter,
    // so it stays positive in both orders.
    desc = VDImageDesc{24, width, topDown ? -height : height, 24, static_cast<int32_t>(stride * height), 0};
    bytes.assign(static_cast<size_t>(stride * height), 0);
}

TestImage::TestImage(const VDImageDesc& output)
    : TestImage(output.width, output.height < 0 ? -output.height : output.height, output.height < 0)
{
}

ImageView TestImage::View() const
{
    // The view points into bytes, so it must not outlive the image; the cast lets Set write
    // through the same const method that At reads with.
    return ImageView{const_cast<BYTE*>(bytes.data()), width(), height(), static_cast<int32_t>(RowStride(width(), 24)),
                     desc.height < 0};
}

WorkBitmap TestImage::Bitmap() const
{
    WorkBitmap bitmap;
    bitmap.InitOver(const_cast<BYTE*>(bytes.data()), desc);
    return bitmap;
}

Bgr TestImage::At(int32_t x, int32_t y) const
{
    const BYTE* p = View().Pixel(x, y);
    return {p[0], p[1], p[2]};
}

void TestImage::Set(int32_t x, int32_t y, Bgr v)
{
    std::memcpy(View().Pixel(x, y), v.data(), 3);
}

void TestImage::Fill(const std::function<Bgr(int32_t, int32_t)>& colour)
{
    // Rows run from the top and pixels from the left, an order that callbacks with state, such as
    // a random generator, depend on.
    for (int32_t y = 0; y < height(); ++y)
        for (int32_t x = 0; x < width(); ++x)
            Set(x, y, colour(x, y));
}

TestImage Replicated(const TestImage& small, int32_t factor)
{
    TestImage big(small.width() * factor, small.height() * factor);
    big.Fill([&](int32_t x, int32_t y) { return small.At(x / factor, y / factor); });
    return big;
}

VDImageDesc Destination(int32_t width, int32_t height)
{
    return VDImageDesc{24, width, height, 24, 0, 0};
}

PFN_VDApiCreate ModuleCreate()
{
    // Initialised on the first call only; if the lambda throws, the next call tries again.
    static const PFN_VDApiCreate create = [] {
        const std::string path = (qx::test::DriverDirectory() / "libqeltaime.so").string();
        const std::u16string wide(path.begin(), path.end());
        const HMODULE module = LoadLibraryW(wide.c_str());
        if (module == nullptr)
            throw std::runtime_error("cannot load libqeltaime.so");
        auto entry = reinterpret_cast<PFN_VDApiCreate>(GetProcAddress(module, "VDApiCreate"));
        if (entry == nullptr)
            throw std::runtime_error("QELTAIME lacks VDApiCreate");
        return entry;
    }();
    return create;
}

ApiPtr OpenEngine(const TestImage& image, int32_t quality, int32_t flags)
{
    // The pointer's deleter calls Release, so the engine is also released when Open fails and the
    // throw leaves this function.
    ApiPtr api(ModuleCreate()());
    if (!api)
        throw std::runtime_error("VDApiCreate failed");
    const VDSettings settings{{16, quality, flags, 0}};
    if (api->Open(image.bytes.data(), &image.desc, &settings) != 0)
        throw std::runtime_error("Open failed");
    return api;
}

Processed ProcessRect(VDApi& api, const RECT& rect, const VDImageDesc& destination)
{
    Processed out;
    VDImageDesc info{};
    int32_t work = 0;
    if (api.GetOutputInfo(&rect, &destination, &work, &info) != 0)
        return out;
    out.image = TestImage(info);
    VDImageDesc processed{};
    out.result = api.Process(&rect, &destination, out.image.bytes.data(), &processed);
    // Process must report exactly the descriptor that GetOutputInfo announced, because the buffer
    // was sized from it.
    EXPECT_EQ(0, std::memcmp(&processed, &info, sizeof info));
    return out;
}

} // namespace qx::enhance::test
