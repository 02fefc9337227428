#pragma once
// Images for the enhancement tests: 24-bit, rows padded to 4 bytes, in either row order,
// addressed by rows from the top; and the module loaded from the driver directory.
#include "enhance/image_view.h"
#include "enhance/work_bitmap.h"
#include "inc/vd_api.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qx::enhance::test {

using Bgr = std::array<BYTE, 3>;

struct TestImage {
    VDImageDesc desc{};
    std::vector<BYTE> bytes;

    TestImage(int32_t width, int32_t height, bool topDown = false);
    // An image sized by an output descriptor.
    explicit TestImage(const VDImageDesc& output);

    int32_t width() const { return desc.width; }
    int32_t height() const { return desc.height < 0 ? -desc.height : desc.height; }
    ImageView View() const;
    WorkBitmap Bitmap() const;
    BYTE* Pixel(int32_t x, int32_t y) { return View().Pixel(x, y); }
    Bgr At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, Bgr v);
    void Fill(const std::function<Bgr(int32_t x, int32_t y)>& colour);
};

// Each pixel of `small` repeated `factor` times across and down.
TestImage Replicated(const TestImage& small, int32_t factor);

// A destination descriptor of a given printed size.
VDImageDesc Destination(int32_t width, int32_t height);

// VDApiCreate of the module in the driver directory.
PFN_VDApiCreate ModuleCreate();

struct ApiDeleter {
    void operator()(VDApi* api) const { api->Release(); }
};
using ApiPtr = std::unique_ptr<VDApi, ApiDeleter>;

// A module engine opened on `image` with quality and flags.
ApiPtr OpenEngine(const TestImage& image, int32_t quality, int32_t flags);

// Runs GetOutputInfo and Process over the rectangle; the output image, or a failed test.
struct Processed {
    int32_t result = -1;
    TestImage image{1, 1};
};
Processed ProcessRect(VDApi& api, const RECT& rect, const VDImageDesc& destination);

} // namespace qx::enhance::test
