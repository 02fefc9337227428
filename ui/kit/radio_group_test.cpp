// Radio groups keep exactly one member selected; the list group resets the colour sliders.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/radio_group.h"
#include "ui/kit/slider.h"

namespace qx::kit::test {
namespace {

// The item ids here must match the ones the tests pass to Init: 600 is the group box, 4311 to 4313
// are the radio buttons, 610 to 612 carry the sliders and 613 is the check box. WS_GROUP on 4311
// starts the run of buttons that Windows treats as one radio set.
constexpr char kRadioGroupTemplate[] = R"(DIALOG 0 0 200 100
CAPTION "Groups"
CONTROL "Mode" 600 button BS_GROUPBOX 5 5 90 60
CONTROL "Colour" 4311 button WS_TABSTOP|WS_GROUP|BS_AUTORADIOBUTTON 10 15 70 10
CONTROL "Grey" 4312 button BS_AUTORADIOBUTTON 10 27 70 10
CONTROL "Sepia" 4313 button BS_AUTORADIOBUTTON 10 39 70 10
CONTROL "" 610 static SS_OWNERDRAW 100 10 90 20
CONTROL "" 611 static SS_OWNERDRAW 100 32 90 20
CONTROL "" 612 static SS_OWNERDRAW 100 54 90 20
CONTROL "Fine" 613 button WS_TABSTOP|BS_AUTOCHECKBOX 10 70 70 10
CONTROL "OK" 1 button WS_TABSTOP 150 82 40 14
)";

// Records the partner calls in the order they arrive, so a test can compare the whole sequence.
// RegisterSlider does nothing because the plain sliders used here never register with a partner.
class RecordingPartner : public CColorPartner {
public:
    void UpdateColorSliders() override { calls.push_back("update"); }
    void ShowGrayPicture() override { calls.push_back("gray"); }
    void ShowSixteenColorPicture() override { calls.push_back("sixteen"); }
    void ShowSepiaPicture() override { calls.push_back("sepia"); }
    void ShowColorPicture() override { calls.push_back("colour"); }
    void RegisterSlider(CControl*) override {}
    std::vector<std::string> calls;
};

// Each button joins the group through the last Init argument. The order colour, grey, sepia
// matters: the expectations below rely on the group meeting them in reverse.
struct Members {
    CToggleButton colour, grey, sepia;
    void Init(CDialogBase* owner, CRadioGroup* group)
    {
        colour.Init(owner, 0, 9601, 4311, 0, 0, 1, 1, 0, group);
        grey.Init(owner, 0, 9602, 4312, 0, 0, 1, 1, 0, group);
        sepia.Init(owner, 0, 9603, 4313, 0, 0, 1, 1, 0, group);
    }
};

class RadioGroupTest : public KitTest {};

TEST_F(RadioGroupTest, LoadingKeepsOneSelectionAndOneDefault)
{
    // The member pointer names the expected survivor before any Members object exists, since each
    // case builds a fresh one.
    struct Case {
        int colour, grey, sepia;
        CToggleButton Members::*selected;
    };
    // The map walks newest first: sepia, grey, colour.
    for (const Case& c : {Case{1, 1, 0, &Members::grey}, Case{0, 0, 0, &Members::sepia},
                          Case{1, 0, 1, &Members::sepia}}) {
        TestDialog dialog(monitor.get(), kRadioGroupTemplate);
        CRadioGroup group;
        group.Init(&dialog, 0, 9600, 600, 0, 0, 1, 1, nullptr);
        Members m;
        m.Init(&dialog, &group);
        // With 1, 1, 0 sepia is passed over and grey is the first set member met. With 0, 0, 0
        // nothing is set and sepia, the first in the walk, is chosen.
        m.colour.SetValue(c.colour);
        m.grey.SetValue(c.grey);
        m.sepia.SetValue(c.sepia);
        m.colour.SetDefault(1);
        m.grey.SetDefault(1);
        group.UpdateFromMembers();
        EXPECT_EQ(group.GetSelected(), &(m.*c.selected));
        // A sum of 1 shows that the group cleared the losing buttons as well as choosing one.
        EXPECT_EQ(m.colour.GetValue() + m.grey.GetValue() + m.sepia.GetValue(), 1);
        EXPECT_EQ(m.grey.GetDefault(), 1) << "the first default in map order stays";
        EXPECT_EQ(m.colour.GetDefault(), 0);
    }
}

TEST_F(RadioGroupTest, ClicksSelectOneEnabledMemberAndTellTheOwnerOnce)
{
    TestDialog dialog(monitor.get(), kRadioGroupTemplate);
    CRadioGroup group;
    group.Init(&dialog, 0, 9600, 600, 0, 0, 1, 1, nullptr);
    Members m;
    m.Init(&dialog, &group);
    const HWND window = dialog.Open();
    group.UpdateFromMembers();
    ASSERT_EQ(group.GetSelected(), &m.colour) << "the first tab stop took the focus and the selection";
    // Opening the dialog and the first update may already have counted, so the checks below start
    // from zero.
    dialog.modified = 0;
    qx::window::Click(GetDlgItem(window, 4313));
    qx::window::PumpMessages();
    EXPECT_EQ(group.GetSelected(), &m.sepia);
    EXPECT_EQ(m.sepia.GetValue(), 1);
    EXPECT_EQ(m.colour.GetValue(), 0);
    EXPECT_EQ(dialog.modified, 1);
    group.OnMemberClicked(&m.sepia);
    EXPECT_EQ(dialog.modified, 1) << "the selected member again changes nothing";
    m.grey.SetEnabled(0);
    group.OnMemberClicked(&m.grey);
    EXPECT_EQ(group.GetSelected(), &m.sepia) << "a disabled member is not selected";
    group.DisableMember(&m.sepia);
    EXPECT_EQ(m.sepia.GetValue(), 0);
    EXPECT_EQ(group.GetSelected(), &m.sepia) << "the group still reports it";
    // Since the last check grey was refused and sepia was disabled; together these steps told the
    // owner exactly once.
    EXPECT_EQ(dialog.modified, 2);
    dialog.Close();
}

TEST_F(RadioGroupTest, ChoosingGreyResetsAndGreysTheColourSliders)
{
    TestDialog dialog(monitor.get(), kRadioGroupTemplate);
    RecordingPartner partner;
    CRadioGroupList group;
    group.Init(&dialog, 0, 9600, 600, 0, 0, 1, 1, nullptr, &partner);
    Members m;
    m.Init(&dialog, &group);
    CSliderControl sliders[3];
    for (short i = 0; i < 3; ++i) {
        // The range is 0 to 8, the thumb id is 0 and the orientation is 1, which is horizontal.
        sliders[i].Init(&dialog, 0, static_cast<short>(9300 + i), static_cast<short>(610 + i), 0, 0, 1, 1, 0, 8, 0, 1,
                        nullptr);
        group.AddListMember(&sliders[i]);
    }
    CCheckButton fine;
    fine.Init(&dialog, 0, 9604, 613, 0, 0, 1, 1);
    group.SetLinkedControl(&fine);
    const HWND window = dialog.Open();
    group.UpdateFromMembers();
    // Drops what opening and the first update recorded, so the comparison below covers the click
    // alone.
    partner.calls.clear();
    qx::window::Click(GetDlgItem(window, 4312));
    qx::window::PumpMessages();
    for (const CSliderControl& slider : sliders) {
        // The middle of 0 to 8 is 4. A slider's position starts at 0, so this value shows that the
        // group moved it.
        EXPECT_EQ(const_cast<CSliderControl&>(slider).GetValue(), 4);
        EXPECT_FALSE(IsWindowEnabled(const_cast<CSliderControl&>(slider).GetHwnd()));
    }
    EXPECT_TRUE(fine.IsEnabled());
    // Comparing the full list also checks that the sliders are re-read before the picture changes,
    // and that nothing else is called.
    EXPECT_EQ(partner.calls, (std::vector<std::string>{"update", "gray"}));
    qx::window::Click(GetDlgItem(window, 4313));
    qx::window::PumpMessages();
    // The linked check box is enabled with grey and disabled again with sepia, the opposite of the
    // sliders.
    EXPECT_FALSE(fine.IsEnabled());
    EXPECT_EQ(partner.calls.back(), "sepia");
    EXPECT_TRUE(IsWindowEnabled(sliders[0].GetHwnd()));
    dialog.Close();
}

} // namespace
} // namespace qx::kit::test
