// The colour group and its members, the text buttons, the remaining labels and the pictures of
// the page-layout area.
#include "ui/sheet/settings_sheet.h"

#include <iterator>
#include <type_traits>

namespace {

// Serves as both the visible and the enabled argument throughout this file.
constexpr int kColourShown = 1;
constexpr short kSliderThumb = 2791;

struct ColourLabelRow {
    short key;
    short item;
};

// The labels the colour group shows and enables with its sliders.
constexpr ColourLabelRow kColourLabels[] = {
    {9308, 4316}, {9309, 4318}, {9310, 4319}, {9311, 4320}, {9312, 4322},
    {9313, 4323}, {9314, 4324}, {9315, 4326}, {9316, 4327},
};
// BindColourControls fills colorLabels by row index, so a row added without enlarging the array
// would write past its end, and one removed would leave a label unbound. This check turns either
// into a build error.
static_assert(std::size(kColourLabels) == std::extent_v<decltype(SheetControls::colorLabels)>);

} // namespace

void CSettingsSheet::BindColourControls()
{
    SheetControls& c = controls_;
    // The group comes first because the labels, slider and checks below take its address. It is
    // given the picture strip, which BindSettingPictures has already initialised if the
    // allocations succeeded.
    c.colorGroup9307.Init(this, -1, 9307, 0, 0, 0, kColourShown, kColourShown, nullptr, &pictureStrip_);
    for (size_t i = 0; i < std::size(kColourLabels); ++i)
        c.colorLabels[i].Init(this, -1, kColourLabels[i].key, kColourLabels[i].item, 0, 0, kColourShown, kColourShown,
                              &c.colorGroup9307);
    // These two labels and the level 9303 are given no group, so they are not tied to the colour
    // group as the labels above are.
    c.label9317.Init(this, -1, 9317, 4330, 0, 0, kColourShown, kColourShown, nullptr);
    c.label9318.Init(this, -1, 9318, 4331, 0, 0, kColourShown, kColourShown, nullptr);
    // The slider takes the addresses of the grey and sepia checks before their own Init calls,
    // which follow directly.
    c.colorSlider9304.Init(this, -1, 9304, 4311, 0, 602, kColourShown, kColourShown, &c.grey9305, &c.sepia9306,
                           &c.colorGroup9307);
    c.grey9305.Init(this, -1, 9305, 4312, 0, 600, kColourShown, kColourShown, &c.colorGroup9307);
    c.sepia9306.Init(this, -1, 9306, 4313, 0, 604, kColourShown, kColourShown, &c.colorGroup9307);
    c.level9303.Init(this, -1, 9303, 4329, 0, 611, kColourShown, kColourShown, 0, 4, kSliderThumb, 1, nullptr);
    // Everything below exists on class (1,0) only, so a control meant for every printer has to be
    // bound above this return.
    if (!IsClass(1, 0))
        return;
    c.group9152.Init(this, -1, 9152, 4509, 0, 0, kColourShown, kColourShown, nullptr);
    c.label9154.Init(this, -1, 9154, 4511, 0, 0, kColourShown, kColourShown, nullptr);
    c.label9155.Init(this, -1, 9155, 4512, 0, 0, kColourShown, kColourShown, nullptr);
    // This level runs from 0 to 6, while 9303 runs from 0 to 4 and the three colour levels in
    // BindNumbers from 0 to 8.
    c.level9153.Init(this, -1, 9153, 4510, 0, 627, kColourShown, kColourShown, 0, 6, kSliderThumb, 1, nullptr);
}

// The slider link is made on every class, and the colour mode is set up on class (0,2) alone. The
// checks come from BindChecks, so this cannot be merged into BindColourControls, which runs
// earlier.
void CSettingsSheet::LinkColourControls()
{
    SheetControls& c = controls_;
    c.check9319.SetColorSliderCheck(&c.colorSlider9304);
    if (!IsClass(0, 2))
        return;
    c.colorMode.Link(this, &c.greyscale9084, &c.check9319, &c.colorGroup9307);
    // Needs the links made just before. It runs once during binding, ahead of SetControlDefaults.
    c.colorMode.ApplyColorMode();
}

void CSettingsSheet::BindTextButtonsAndPictures()
{
    SheetControls& c = controls_;
    CMovingRadioGroup* layout = &c.layoutGroup9420;
    c.group9321.Init(this, -1, 9321, 4310, 0, 0, kColourShown, kColourShown, nullptr);
    c.group9322.Init(this, -1, 9322, 4328, 0, 0, kColourShown, kColourShown, nullptr);
    // The text buttons take the focus of the box or check they stand beside.
    c.text9166.Init(this, -1, 9166, 4522, 1403, 631, kColourShown, kColourShown, 0, &c.option9168Focus);
    c.text9167.Init(this, -1, 9167, 4523, 1404, 632, kColourShown, kColourShown, 0, &c.option9169Focus);
    // Shares its key, 9272, with a check bound in BindChecks, but has its own item and takes the
    // focus object of the binding box 9268.
    c.text9272.Init(this, -1, 9272, 3530, 1265, 541, kColourShown, kColourShown, 0, &c.bindingFocus);
    // BindGroupsAndStatics passes this check to the landscape button under the same class test, so
    // the two conditions have to stay alike.
    if (IsClass(0, 2))
        c.check9025.Init(this, -1, 9025, 3722, 0, 633, kColourShown, kColourShown);
    c.bitmap9087.Init(this, -1, 9087, 3611, 0, 0, kColourShown, kColourShown, IsClass(0, 2) ? 2744 : 2752);
    // The three pictures are given the layout group, as the checks bound with it are. BindChecks
    // has already handed the address of 9444 to check9450.
    c.layoutPicture9525.Init(this, -1, 9525, 2782, 0, 0, kColourShown, kColourShown, 2743, layout);
    c.picture9444.Init(this, -1, 9444, 4717, 0, 0, kColourShown, kColourShown, 2740, layout);
    c.picture9445.Init(this, -1, 9445, 4716, 0, 0, kColourShown, kColourShown, 2737, layout);
}
