// The pictures of the settings, drawn through the settings-sheet export into the items of a
// dialog and kept as PNG fixtures beside the tests.
#include "platform/window/headless.h"
#include "ui/preview/preview_test_support.h"

namespace qx::preview::test {
namespace {

// The name serves both as test name and as fixture name, so it has to be unique and made of
// letters, digits and underscores. The edit is a plain function pointer, which rules out lambdas
// with captures.
struct PictureCase {
    const char* name;
    void (*edit)(SHEETSETTINGS&);
    int item = 4; // offset of the item pictured
};

void Landscape(SHEETSETTINGS& i) { i.dmOrientation = 2; }
// Writes both fields, so a target paper set before the call is lost; the fit cases pass 9 as an
// argument for that reason.
void Layout(SHEETSETTINGS& i, WORD layout, WORD target = 1)
{
    i.priv.pdmLayout = layout;
    i.priv.pdmTargetPaper = target;
}
// Adds its bit to the flags already set, so it can follow other edits. The cases below use 0 for
// the diagonal text and 0x1000 for the horizontal one.
void Watermark(SHEETSETTINGS& i, WORD flags)
{
    i.priv.pdmFlags |= 0x10;
    i.priv.pdmWatermarkFlags = flags;
    SetText(i.priv.pdmWatermarkText, 255, u"CONFIDENTIAL");
    SetText(i.priv.pdmWatermarkFont, 32, u"Arial");
    i.priv.pdmWatermarkStyle = 1;
}
// A page twice as tall as wide, of a size the model does not list.
void TallPage(SHEETSETTINGS& i)
{
    i.dmPaperSize = 0;
    i.priv.pdmTargetPaper = 0;
    i.dmPaperWidth = 1500;
    i.dmPaperLength = 3000;
}

// Edits joined by commas run from left to right. In the nup6 cases pdmNup carries two choices: 4
// for the grid, with 0x40, 0x80 or both added for the page order. A tile mask of 31 has bits 0 to
// 4 set, so on a 3 x 3 poster the top row and the first two sheets of the middle row keep their
// flags, and SetPosterGrid clears the other four. A number after the edit replaces the default
// item 4.
const PictureCase kPictureCases[] = {
    {"normal_portrait", [](SHEETSETTINGS&) {}},
    {"normal_landscape", Landscape},
    {"fit_portrait", [](SHEETSETTINGS& i) { Layout(i, 2, 9); }},
    {"fit_landscape", [](SHEETSETTINGS& i) { Layout(i, 2, 9), Landscape(i); }},
    {"scale_portrait", [](SHEETSETTINGS& i) { Layout(i, 64), i.priv.pdmScale = 60; }},
    {"scale_landscape", [](SHEETSETTINGS& i) { Layout(i, 64), i.priv.pdmScale = 60, Landscape(i); }},
    {"banner_portrait", [](SHEETSETTINGS& i) { Layout(i, 4); }},
    {"banner_landscape", [](SHEETSETTINGS& i) { Layout(i, 4), Landscape(i); }},
    {"poster_portrait", [](SHEETSETTINGS& i) { Layout(i, 8); }},
    {"poster_landscape", [](SHEETSETTINGS& i) { Layout(i, 8), Landscape(i); }},
    {"nup2_portrait", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 1; }},
    {"nup2_landscape", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 1, Landscape(i); }},
    {"booklet_portrait", [](SHEETSETTINGS& i) { Layout(i, 32); }},
    {"booklet_landscape", [](SHEETSETTINGS& i) { Layout(i, 32), Landscape(i); }},
    {"nup6_order0", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 4; }},
    {"nup6_order1", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 4 | 0x40; }},
    {"nup6_order2", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 4 | 0x80; }},
    {"nup6_order3", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 4 | 0xC0; }},
    {"poster3_mask31", [](SHEETSETTINGS& i) { Layout(i, 8), i.priv.pdmPosterSize = 3, i.priv.pdmTileMask = 31; }},
    {"poster_two_tiles", [](SHEETSETTINGS& i) { Layout(i, 8), i.priv.pdmPosterSize = 6; }},
    {"booklet_binding1", [](SHEETSETTINGS& i) { Layout(i, 32), i.priv.pdmPageOrder = 2; }},
    {"booklet_binding3", [](SHEETSETTINGS& i) { Layout(i, 32), i.priv.pdmPageOrder = 3; }},
    {"booklet_binding5", [](SHEETSETTINGS& i) { Layout(i, 32), i.priv.pdmPageOrder = 4; }},
    {"duplex_side_by_side", [](SHEETSETTINGS& i) { i.priv.pdmDuplex = 3; }},
    {"duplex_one_above_other", [](SHEETSETTINGS& i) { i.priv.pdmDuplex = 2; }},
    {"mirror", [](SHEETSETTINGS& i) { i.priv.pdmFlags = 0x4; }},
    {"greyscale", [](SHEETSETTINGS& i) { i.priv.pdmColorMode = 1; }},
    {"sepia", [](SHEETSETTINGS& i) { i.priv.pdmColorMode = 8; }},
    {"quality0", [](SHEETSETTINGS& i) { i.priv.pdmPrintQuality = 0; }},
    {"quality2", [](SHEETSETTINGS& i) { i.priv.pdmPrintQuality = 2; }},
    {"envelope20", [](SHEETSETTINGS& i) { i.dmPaperSize = 20, i.priv.pdmTargetPaper = 20; }},
    {"paper289", [](SHEETSETTINGS& i) { i.dmPaperSize = 289, i.priv.pdmTargetPaper = 289; }},
    {"watermark_diagonal", [](SHEETSETTINGS& i) { TallPage(i), Watermark(i, 0); }},
    {"watermark_horizontal", [](SHEETSETTINGS& i) { Watermark(i, 0x1000); }},
    {"chart_clamped", [](SHEETSETTINGS& i) { Layout(i, 64), i.priv.pdmScale = 170; }},
    {"document_nup2", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 1; }, 1},
    {"document_nup16", [](SHEETSETTINGS& i) { Layout(i, 16), i.priv.pdmNup = 6; }, 1},
    {"document_banner", [](SHEETSETTINGS& i) { Layout(i, 4); }, 1},
    {"box_document", [](SHEETSETTINGS& i) { i.priv.pdmUnits = 0; }, 2},
    {"box_output_poster", [](SHEETSETTINGS& i) { Layout(i, 8), i.priv.pdmPosterSize = 3; }, 5},
    {"summary", [](SHEETSETTINGS& i) { i.priv.pdmMediaType = 0x0C05, i.dmCopies = 3, i.priv.pdmTargetPaper = 13; }, 6},
    {"summary_banner_draft", [](SHEETSETTINGS& i) { Layout(i, 4), i.priv.pdmPrintQuality = 2; }, 6},
};

class PicturesTest : public PreviewTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(PicturesTest, PictureMatchesItsFixture)
{
    // Each case edits its own copy of the base settings, so none depends on what an earlier one
    // changed.
    SHEETSETTINGS image = LetterImage();
    GetParam().edit(image);
    PaintFrom(image);
    ExpectSnapshot(GetParam().item, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Settings, PicturesTest, testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

class NarrowSummaryTest : public PreviewTest {};

TEST_F(NarrowSummaryTest, ALongPaperNameSplitsAtItsParenthesisAndEmptyRowsCloseUp)
{
    // The template holds its ids as plain numbers, so the taller control has to stay equal to
    // kBase + 6, the id that the dialog procedure and the snapshot look for.
    constexpr char kNarrow[] = R"(DIALOG 0 0 80 80
FONT 8 "MS Shell Dlg"
CONTROL "" 4075 static SS_OWNERDRAW 2 2 70 10
CONTROL "" 4076 static SS_OWNERDRAW 2 14 70 60
)";
    const HWND narrow = CreateDialogIndirectParamW(
        nullptr, kNarrow, nullptr,
        [](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
            // A dialog procedure cannot be a lambda with captures, so the settings are built
            // inside it at each paint. FALSE leaves other messages and the first control to the
            // default handling.
            if (message != WM_DRAWITEM || reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID != kBase + 6)
                return FALSE;
            SHEETSETTINGS image = LetterImage();
            image.priv.pdmLayout = 16;
            image.priv.pdmTargetPaper = 282; // Super B (13x19 in)
            image.priv.pdmMediaType = 0x0020; // a media without a name
            // The item goes in the last place and five places stay null, so the call gets a single
            // target. Both structures live only until the procedure returns.
            PREVIEWTARGETS targets{GetSysColor(COLOR_BTNFACE), nullptr, nullptr, nullptr, nullptr, nullptr,
                                   reinterpret_cast<DRAWITEMSTRUCT*>(lParam)};
            exports.dm(dialog, kBase, 0x20, &targets, &image);
            return TRUE;
        },
        0);
    ASSERT_NE(narrow, nullptr);
    ShowWindow(narrow, SW_SHOW);
    EXPECT_TRUE(qx::window::MatchesSnapshot(GetDlgItem(narrow, kBase + 6), std::string(QX_SNAPSHOT_DIR) + "/summary_narrow"));
}

class GreyscaleTest : public PreviewTest {};

// In colour mode 1 MapPreviewColor makes the three channels equal and Tint then treats them alike,
// so a pixel with unequal channels points to a colour drawn without that mapping. The watermark
// puts text into each layout as well.
TEST_F(GreyscaleTest, EveryPixelButTheBackgroundIsGrey)
{
    for (WORD layout : {0, 16, 32}) {
        SHEETSETTINGS image = LetterImage();
        image.priv.pdmColorMode = 1;
        image.priv.pdmLayout = layout;
        image.priv.pdmNup = 2;
        Watermark(image, 0);
        PaintFrom(image);
        const auto picture = qx::window::Snapshot(Item(4));
        // The dialog face is left out of the count, as it is a system colour that need not be
        // grey.
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        int coloured = 0;
        for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
            const uint8_t r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
            if (RGB(r, g, b) != face && !(r == g && g == b))
                ++coloured;
        }
        // EXPECT lets the loop go on, so one run reports each layout that fails.
        EXPECT_EQ(coloured, 0) << "layout " << layout;
    }
}

} // namespace
} // namespace qx::preview::test
