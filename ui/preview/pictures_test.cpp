// The pictures of the settings, drawn through the settings-sheet export into the items of a
// dialog and kept as PNG fixtures beside the tests.
#include "ui/preview/preview_test_support.h"
#include "platform/window/headless.h"

namespace qx::preview::test {
namespace {

struct PictureCase {
    const char* name;
    void (*edit)(SHEETSETTINGS&);
};

void Landscape(SHEETSETTINGS& i) { i.dmOrientation = 2; }

const PictureCase kPictureCases[] = {
    {"normal_portrait", [](SHEETSETTINGS&) {}},
    {"normal_landscape", Landscape},
};

class PicturesTest : public PreviewTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(PicturesTest, LayoutPictureMatchesItsFixture)
{
    SHEETSETTINGS image = LetterImage();
    GetParam().edit(image);
    PaintFrom(image);
    ExpectSnapshot(4, std::string("layout_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PicturesTest, testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qx::preview::test
