// The labels that stand for other controls, and the media layout and machine-option groups.
#include "ui/sheet/settings_sheet.h"

#include <iterator>
#include <type_traits>

namespace {

// Shared by both tables in BindLabels. The caption table leaves text and help at 0, and its loop
// passes plain zeros for them.
struct LabelRow {
    short key;
    short item;
    short text;
    short help;
};

} // namespace

void CSettingsSheet::BindLabels()
{
    SheetControls& c = controls_;
    // Label and number refer to each other, so BindNumbers has to have initialised the number
    // before this runs.
    c.pagesLabel9130.Init(this, -1, 9130, 3434, 0, 0, kShown, kShown, &c.pages9131);
    c.pages9131.SetLabel(&c.pagesLabel9130);
    // The five picture captions repaint nothing here: no picture is tied to them.
    constexpr LabelRow clicks[] = {
        {9023, 4710, 0, 0}, {9024, 4711, 0, 0}, {9004, 4704, 0, 0}, {9002, 4703, 0, 0}, {9006, 4705, 0, 0},
    };
    for (size_t i = 0; i < std::size(clicks); ++i)
        c.clickLabels[i].Init(this, -1, clicks[i].key, clicks[i].item, 0, 0, kShown, kShown, nullptr, nullptr);

    const bool classZero = IsClass(0, 0);
    const bool classOne = IsClass(1, 0);
    // On class (0,0) these two labels get item 0 and text 1040; on class (1,0) they get items 3490
    // and 3489 and text 0. The sheet choices they stand for switch their items on the same class.
    const short sheetItem9492 = classZero ? 0 : 3490;
    const short sheetItem9509 = classZero ? 0 : 3489;
    const short sheetText = classZero ? 1040 : 0;
    // The table holds addresses of this sheet's controls and class-dependent values, so it is
    // built anew on each call instead of being a shared constant.
    struct PartnerRow {
        LabelRow label;
        CControl* target;
        // A false value skips the Init but keeps the row, so a label has the same index in
        // partnerLabels on every class, unlike the information buttons, which are packed together.
        bool bound;
    };
    const PartnerRow partners[] = {
        {{9224, 3430, 0, 0}, &c.pageOrderChoice9216, true},
        {{9227, 3492, 0, 0}, &c.nupOrderChoice9217, true},
        {{9228, 3413, 0, 0}, &c.posterChoice9218, true},
        {{9226, 3442, 1024, 0}, &c.duplexChoice9215, true},
        {{9041, 3326, 0, 0}, &c.paper9052, true},
        {{9448, 3326, 0, 0}, &c.paper9449, true},
        {{9465, 3326, 0, 0}, &c.paper9466, true},
        {{9045, 3326, 0, 0}, &c.pair9055, true},
        {{9046, 3326, 0, 0}, &c.pair9056, true},
        {{9047, 3326, 0, 0}, &c.pair9057, true},
        {{9048, 3326, 0, 0}, &c.pair9058, true},
        {{9043, 3328, 0, 0}, &c.media9053, true},
        {{9050, 3328, 0, 0}, &c.media9060, true},
        {{9049, 3328, 0, 0}, &c.media9059, true},
        {{9541, 3436, 0, 539}, &c.sheet9543, classZero || classOne},
        {{9492, sheetItem9492, sheetText, 539}, &c.sheet9490, classZero || classOne},
        {{9509, sheetItem9509, sheetText, 539}, &c.sheet9507, classZero || classOne},
        {{9560, 3498, 0, 0}, &c.paper9562, true},
        {{9561, 3499, 0, 0}, &c.media9563, true},
    };
    // The loop below uses the row number as the index into partnerLabels, so the two counts have
    // to match exactly.
    static_assert(std::size(partners) == std::extent_v<decltype(SheetControls::partnerLabels)>);
    // The source labels are members of their own and are not counted in partnerLabels.
    c.sourceLabel9042.Init(this, -1, 9042, 3330, 0, 0, kShown, kShown, &c.source9051);
    c.sourceLabel9062.Init(this, -1, 9062, 3330, 0, 0, kShown, kShown, &c.source9061);
    for (size_t i = 0; i < std::size(partners); ++i) {
        const PartnerRow& row = partners[i];
        if (row.bound)
            c.partnerLabels[i].Init(this, -1, row.label.key, row.label.item, row.label.text, row.label.help, kShown,
                                    kShown, row.target);
    }
}

// Runs after BindChoices, because the media group is given the layout list and the text panel that
// are initialised there.
void CSettingsSheet::BindMediaAndOptionGroups()
{
    SheetControls& c = controls_;
    CMovingRadioGroup* layout = &c.layoutGroup9420;
    c.media9400.Init(this, -1, 9400, 0, 0, 0, kShown, kShown, nullptr, layout);
    c.media9400.SetListControl(&c.layoutChoice9403);
    c.media9400.SetTextPanel(&c.textPanel9406);
    c.media9401.Init(this, -1, 9401, 3470, 0, 0, kShown, kShown, &c.media9400);
    // The machine-option group and its four buttons are bound on class (1,0) only. BindButtons
    // runs later, so the information button for 9144 finds its partner there and gets null on
    // other printers.
    if (!IsClass(1, 0))
        return;
    // The group has to be initialised before the four buttons that name it as their owner; their
    // help numbers run from 623 to 626 in key order.
    c.option9140.Init(this, -1, 9140, 4500, 0, 0, kShown, kShown, nullptr);
    c.option9141.Init(this, -1, 9141, 4501, 0, 623, kShown, kShown, &c.option9140);
    c.option9142.Init(this, -1, 9142, 4502, 0, 624, kShown, kShown, &c.option9140);
    c.option9143.Init(this, -1, 9143, 4503, 0, 625, kShown, kShown, &c.option9140);
    c.option9144.Init(this, -1, 9144, 4504, 0, 626, kShown, kShown, &c.option9140);
}
