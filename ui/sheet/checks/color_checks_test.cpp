// The colour-adjustment checks on sheets made in this process for printers of the classes that
// offer them: class (0,2) moves the greyscale and black-only checks, class (1,0) the
// colour-slider check with its grey and sepia boxes.
#include "ui/sheet/testing/class_word.h"

namespace qx::driverui::test {
namespace {

// The high word carries the second number of the class pair: 2 here, 0 in kClassOne and 1 in the
// 0x10001 used by the last test.
constexpr DWORD kClassZeroTwo = 0x20001;
constexpr DWORD kClassOne = 0x2;

// The values GetColorMode is compared with. They differ from pdmColorMode, where the tests below
// use 8 for sepia and 1 for grey.
enum Photograph { kColour = 0, kGrey = 1, kSixteen = 2, kSepia = 3 };

using ColourChecksTest = SheetBindingTest;

// A click that changed the check to `value`.
void ClickTo(CControl& check, int value)
{
    // The value is set first because the click handlers read the new state instead of toggling it.
    check.SetValue(value);
    check.OnClick(1);
}

void ExpectSliders(SheetControls& c, int value, bool enabled)
{
    // The explicit element type turns the three addresses into CControl pointers, whatever the
    // sliders' own types are.
    for (CControl* slider : std::initializer_list<CControl*>{&c.level9300, &c.level9301, &c.level9302}) {
        SCOPED_TRACE(slider->GetKeyId());
        EXPECT_EQ(slider->GetValue(), value);
        EXPECT_EQ(slider->IsEnabled() != 0, enabled);
    }
}

TEST_F(ColourChecksTest, GreyscaleOnClassZeroTwoPicksThePhotographByBlackOnly)
{
    // Must exist before the sheet is made, so that the sheet is built for this class.
    ClassWord replaced(kClassZeroTwo);
    const auto sheet = Sheet(u"Greyscale", kQx7Model);
    SheetControls& c = sheet->Controls();
    struct Case {
        const char* name;
        int blackOnly;
        int greyscale;
        Photograph shown;
        bool slidersEnabled;
    };
    // The last two rows differ only in black only and expect the same result: it has no effect on
    // the picture while greyscale is off.
    const Case cases[] = {
        {"grey with black only", 1, 1, kSixteen, false},
        {"grey alone", 0, 1, kGrey, false},
        {"colour", 0, 0, kColour, true},
        {"colour with black only", 1, 0, kColour, true},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        // None of 7, 1 and 0 is the neutral 4, so each step shows that all three sliders were
        // moved.
        c.level9300.SetValue(7);
        c.level9301.SetValue(1);
        c.level9302.SetValue(0);
        c.check9319.SetValue(step.blackOnly);
        ClickTo(c.greyscale9084, step.greyscale);
        EXPECT_EQ(sheet->PictureStrip().GetColorMode(), step.shown);
        ExpectSliders(c, 4, step.slidersEnabled);
        EXPECT_EQ(c.colorLabels[0].IsEnabled() != 0, step.slidersEnabled);
    }
    // A right click changes nothing.
    c.level9300.SetValue(7);
    // Black only is still on from the last step, so a handler that ignored the activation code
    // would show the sixteen colours and pull the 7 down to 4.
    c.greyscale9084.SetValue(1);
    c.greyscale9084.OnClick(0);
    EXPECT_EQ(c.level9300.GetValue(), 7);
    EXPECT_EQ(sheet->PictureStrip().GetColorMode(), kColour);
}

TEST_F(ColourChecksTest, GreyscaleMovesNoSliderOnClassZeroVariantOne)
{
    // No class word is replaced here, so the model's own class applies. The click may change the
    // check, but the 7, the enabled slider and the colour picture must stay.
    const auto sheet = Sheet(u"Greyscale plain", kQx7Model);
    SheetControls& c = sheet->Controls();
    c.level9300.SetValue(7);
    ClickTo(c.greyscale9084, 1);
    EXPECT_EQ(c.level9300.GetValue(), 7);
    EXPECT_TRUE(c.level9300.IsEnabled());
    EXPECT_EQ(sheet->PictureStrip().GetColorMode(), kColour);
}

TEST_F(ColourChecksTest, BlackOnlyHoldsGreyscaleOnAndOnClassZeroTwoTheSixteenColours)
{
    ClassWord replaced(kClassZeroTwo);
    const auto sheet = Sheet(u"Black only", kQx7Model);
    SheetControls& c = sheet->Controls();
    ClickTo(c.check9319, 1);
    // Only black only was clicked; greyscale has to follow it and be locked.
    EXPECT_EQ(c.greyscale9084.GetValue(), 1);
    EXPECT_FALSE(c.greyscale9084.IsEnabled());
    EXPECT_EQ(sheet->PictureStrip().GetColorMode(), kSixteen);
    ExpectSliders(c, 4, false);
    ClickTo(c.check9319, 0);
    // Greyscale must not stay behind when black only is cleared, or the picture and the check
    // would disagree.
    EXPECT_EQ(c.greyscale9084.GetValue(), 0);
    EXPECT_TRUE(c.greyscale9084.IsEnabled());
    EXPECT_EQ(sheet->PictureStrip().GetColorMode(), kColour);
    ExpectSliders(c, 4, true);
}

TEST_F(ColourChecksTest, TheColourSliderCheckChoosesGreyOrSepiaByItsBoxes)
{
    ClassWord replaced(kClassOne);
    const auto sheet = Sheet(u"Slider check", kQx7Model);
    SheetControls& c = sheet->Controls();
    struct Case {
        const char* name;
        int check;
        int grey;
        int blackOnly;
        Photograph shown;
        bool boxesEnabled;
        bool blackOnlyEnabled;
        int blackOnlyAfter;
        short notify;
    };
    // Sepia and colour both start with black only on and must end with it off, but only sepia
    // locks it. The last row has the grey box set and still shows colour, as the check itself is
    // off.
    const Case cases[] = {
        {"grey", 1, 1, 0, kGrey, true, true, 0, 1},
        {"grey with black only", 1, 1, 1, kSixteen, true, true, 1, 1},
        {"sepia", 1, 0, 1, kSepia, true, false, 0, 1},
        {"colour", 0, 1, 1, kColour, false, true, 0, 0},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        c.grey9305.SetValue(step.grey);
        // The boxes are always set to opposite values, so grey 0 means sepia 1.
        c.sepia9306.SetValue(1 - step.grey);
        c.check9319.SetValue(step.blackOnly);
        c.colorSlider9304.SetValue(step.check);
        // Uses Refresh because a click does not report the mode to the group, and GetNotify is
        // checked below.
        c.colorSlider9304.Refresh();
        EXPECT_EQ(sheet->PictureStrip().GetColorMode(), step.shown);
        EXPECT_EQ(c.grey9305.IsEnabled() != 0, step.boxesEnabled);
        EXPECT_EQ(c.sepia9306.IsEnabled() != 0, step.boxesEnabled);
        EXPECT_EQ(c.check9319.IsEnabled() != 0, step.blackOnlyEnabled);
        EXPECT_EQ(c.check9319.GetValue(), step.blackOnlyAfter);
        EXPECT_EQ(c.colorGroup9307.GetNotify(), step.notify);
    }
    // A click applies the same rule but leaves the group's report flag.
    c.grey9305.SetValue(1);
    c.sepia9306.SetValue(0);
    ClickTo(c.colorSlider9304, 1);
    EXPECT_EQ(sheet->PictureStrip().GetColorMode(), kGrey);
    // The colour row left the flag at 0. A report from the click would have made it 1, as grey
    // does in the first row.
    EXPECT_EQ(c.colorGroup9307.GetNotify(), 0);
}

TEST_F(ColourChecksTest, BlackOnlyOnClassOneTurnsTheGreyModeOn)
{
    ClassWord replaced(kClassOne);
    const auto sheet = Sheet(u"Black only one", kQx7Model);
    SheetControls& c = sheet->Controls();
    // Starts from the sepia box, so the test sees the click swap the two boxes.
    c.sepia9306.SetValue(1);
    c.grey9305.SetValue(0);
    ClickTo(c.check9319, 1);
    EXPECT_EQ(c.colorSlider9304.GetValue(), 1);
    EXPECT_EQ(c.grey9305.GetValue(), 1);
    EXPECT_EQ(c.sepia9306.GetValue(), 0);
    EXPECT_TRUE(c.sepia9306.IsEnabled());
    EXPECT_EQ(sheet->PictureStrip().GetColorMode(), kSixteen) << "the grey member with black only on";
    ExpectSliders(c, 4, false);
}

// The image's colour mode through the controls and back.
TEST_F(ColourChecksTest, ClassOneKeepsItsColourModeThroughTheControls)
{
    ClassWord replaced(kClassOne);
    const auto sheet = Sheet(u"Colour modes", kQx7Model);
    SheetControls& c = sheet->Controls();
    // Mode 0 comes last, so the check has to go off again after two modes that turned it on.
    for (WORD mode : {WORD{8}, WORD{1}, WORD{0}}) {
        SCOPED_TRACE(mode);
        sheet->GetSettings()->priv.pdmColorMode = mode;
        sheet->ControlsFromSettings(1);
        EXPECT_EQ(c.colorSlider9304.GetValue(), mode != 0 ? 1 : 0);
        EXPECT_EQ(c.grey9305.IsEnabled() != 0, mode != 0);
        EXPECT_EQ(sheet->PictureStrip().GetColorMode(), mode == 8 ? kSepia : mode == 1 ? kGrey : kColour);
        // 5 is none of the three modes, so finding `mode` again afterwards proves that
        // SettingsFromControls wrote it.
        sheet->GetSettings()->priv.pdmColorMode = 5;
        sheet->SettingsFromControls();
        // The unary plus makes a temporary int, so the macro does not bind a reference to the
        // structure's field.
        EXPECT_EQ(+sheet->GetSettings()->priv.pdmColorMode, mode);
    }
}

TEST_F(ColourChecksTest, ClassOneKeepsItsOwnSliderLevels)
{
    ClassWord replaced(kClassOne);
    const auto sheet = Sheet(u"Option levels", kQx7Model);
    SheetControls& c = sheet->Controls();
    // The lowest hex digit belongs to slider 9303: 0x4443 shows 3, and setting 1 must give 0x4441
    // with the other digits untouched.
    sheet->GetSettings()->priv.pdmLevels = 0x4443;
    sheet->ControlsFromSettings(0);
    EXPECT_EQ(c.level9303.GetValue(), 3);
    c.level9303.SetValue(1);
    // This slider has a field of its own, pdmOptionsLevel, and must not show up in pdmLevels.
    c.level9153.SetValue(5);
    sheet->SettingsFromControls();
    EXPECT_EQ(sheet->GetSettings()->priv.pdmLevels & 0xFFFF, 0x4441u);
    EXPECT_EQ(+sheet->GetSettings()->priv.pdmOptionsLevel, 5);
}

// The bind-time colour mode of class (0,2), again at every reset and at apply off photo paper.
TEST_F(ColourChecksTest, ClassZeroTwoTakesItsColourModeFromTheImage)
{
    ClassWord replaced(kClassZeroTwo);
    const auto sheet = Sheet(u"Colour mode", kQx7Model);
    SheetControls& c = sheet->Controls();
    struct Case {
        const char* name;
        WORD colourMode;
        WORD media;
        WORD flags;
        Photograph shown;
        bool blackOnlyEnabled;
    };
    // The black-only flag counts only in grey mode, as the last row shows: 0x20 is set and the
    // picture is still in colour. Photo media alone decides whether the check is enabled.
    const Case cases[] = {
        {"grey on photo paper", 1, 3072, 0, kGrey, true},
        {"grey, black only", 1, 3072, 0x20, kSixteen, true},
        {"grey on plain paper", 1, 0, 0, kGrey, false},
        {"colour", 0, 3072, 0x20, kColour, true},
    };
    // A media the list offers besides photo paper stands for the 0 of a case.
    WORD plain = 0;
    // Stops at the first value that is neither 0 nor 3072; an entry with value 0 does not end the
    // search.
    for (short i = 0; i < c.media9053.GetList()->GetCount() && plain == 0; ++i) {
        short stringId = 0, value = 0;
        c.media9053.GetList()->GetPair(&stringId, &value, i);
        if (value != 3072)
            plain = static_cast<WORD>(value);
    }
    // Without such a media the plain paper row would run with 0, so the test stops here instead.
    ASSERT_NE(plain, 0);
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        SHEETSETTINGS& s = *sheet->GetSettings();
        s.priv.pdmColorMode = step.colourMode;
        s.priv.pdmMediaType = step.media != 0 ? step.media : plain;
        // Replaces only bit 0x20, so the other flags of the sheet stay as they were.
        s.priv.pdmFlags = static_cast<WORD>((s.priv.pdmFlags & ~0x20) | step.flags);
        sheet->ControlsFromSettings(1);
        EXPECT_EQ(sheet->PictureStrip().GetColorMode(), step.shown);
        EXPECT_EQ(c.check9319.IsEnabled() != 0, step.blackOnlyEnabled);
        // The sliders follow the colour mode alone: grey disables them on either media.
        EXPECT_EQ(c.level9300.IsEnabled() != 0, step.colourMode != 1);
    }
}

TEST_F(ColourChecksTest, BlackOnlyIsClearedOffPhotoPaperAtApply)
{
    ClassWord replaced(kClassZeroTwo);
    const auto sheet = Sheet(u"Black only apply", kQx7Model);
    SheetControls& c = sheet->Controls();
    // Sets up by hand the state a black-only click leaves behind: the check on and greyscale
    // locked.
    c.check9319.SetValue(1);
    c.greyscale9084.SetEnabled(0);
    c.media9053.SetValue(1);
    sheet->SettingsFromControls();
    // Guards the premise: if media value 1 led to photo paper, the checks below would say nothing
    // about leaving it.
    ASSERT_NE(+sheet->GetSettings()->priv.pdmMediaType, 3072);
    EXPECT_EQ(+sheet->GetSettings()->priv.pdmFlags & 0x20, 0);
    EXPECT_EQ(c.check9319.GetValue(), 0);
    EXPECT_FALSE(c.check9319.IsEnabled());
    // Clearing black only at apply must also release the greyscale check it had locked.
    EXPECT_TRUE(c.greyscale9084.IsEnabled());
}

TEST_F(ColourChecksTest, TheTurnedLandscapeCheckBelongsToClassZeroTwo)
{
    for (DWORD classWord : {kClassZeroTwo, DWORD{0x10001}}) {
        SCOPED_TRACE(classWord);
        ClassWord replaced(classWord);
        const auto sheet = Sheet(classWord == kClassZeroTwo ? u"Turned A" : u"Turned B", kQx7Model);
        SheetControls& c = sheet->Controls();
        SHEETSETTINGS& s = *sheet->GetSettings();
        s.dmOrientation = 2;
        // The flag is set for both classes, so the difference at the end comes from the class
        // alone.
        s.priv.pdmFlags |= 0x8000;
        sheet->ControlsFromSettings(1);
        const bool offered = classWord == kClassZeroTwo;
        // The key id tells whether the check was set up for this class; where it was not, it must
        // not report 9025.
        EXPECT_EQ(c.check9025.GetKeyId() == 9025, offered);
        EXPECT_EQ(c.check9025.GetValue(), offered ? 1 : 0);
        sheet->SettingsFromControls();
        // Where the check is not offered, applying the sheet has to drop the flag set above.
        EXPECT_EQ((s.priv.pdmFlags & 0x8000) != 0, offered);
    }
}

} // namespace
} // namespace qx::driverui::test
