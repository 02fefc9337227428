// The sheet's choice controls: the layout group and list, the paper, media, source, poster
// and watermark choices, bound to the option lists and the layout coordinator.
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr short kCombo = 1;
// Used for the layout list alone; the other choices bound here are combos.
constexpr short kListBox = 2;

} // namespace

void CSettingsSheet::BindChoices()
{
    SheetControls& c = controls_;
    COptionLists& lists = optionLists_;
    CLayoutGroup* coordinator = &layoutCoordinator_;
    // The layout list reports to the layout group itself, while the other choices in this method
    // are given the coordinator.
    c.layoutChoice9403.Init(this, -1, 9403, 3411, 0, 0, kShown, kShown, kListBox, lists.GetListForKey(9403, 1),
                            &c.layoutGroup9420);
    // The panel shares the layout list's entries. It starts visible only when the stored layout is
    // 0, but it is enabled in either case.
    c.textPanel9406.Init(this, -1, 9406, 4714, 0, 0, settings_->priv.pdmLayout == 0 ? kShown : 0, kShown,
                         lists.GetListForKey(9403, 1));
    c.watermarkButton9213.Init(this, -1, 9213, 3428, 0, 641, kShown, kShown);
    // The watermark choice is tied to the check and button that go with it. BindChecks has already
    // initialised the check.
    c.watermark9221.Init(this, -1, 9221, 3426, 0, 546, kShown, kShown, kCombo, lists.GetListForKey(9221, 1),
                         coordinator, &c.watermarkFirst9235, &c.watermarkButton9213);
    c.pageOrderChoice9216.Init(this, -1, 9216, 3429, 0, 584, kShown, kShown, kCombo, lists.GetListForKey(9216, 0),
                               coordinator);
    c.nupOrderChoice9217.Init(this, -1, 9217, 3493, 0, 560, kShown, kShown, kCombo, lists.GetListForKey(9217, 0),
                              coordinator);
    c.posterChoice9218.Init(this, -1, 9218, 3414, 0, 570, kShown, kShown, kCombo, lists.GetListForKey(9218, 0),
                            coordinator);
    c.duplexChoice9215.Init(this, -1, 9215, 3443, 0, 525, kShown, kShown, kCombo, lists.GetListForKey(9215, 1),
                            coordinator);
    BindPaperChoices();
}

void CSettingsSheet::BindPaperChoices()
{
    SheetControls& c = controls_;
    COptionLists& lists = optionLists_;
    CLayoutGroup* coordinator = &layoutCoordinator_;
    // These paper choices share one item, text and help, differing in key alone. They get no
    // option list here, unlike the choices bound with GetListForKey.
    const auto paper = [&](CPaperSizeChoice& choice, short key) {
        choice.Init(this, -1, key, 3327, 0, 502, kShown, kShown, kCombo, nullptr, coordinator);
    };
    paper(c.paper9052, 9052);
    // 9542 and 9523 take the same arguments as the helper passes, so a change to the shared item
    // or help has to be made in these two lines as well.
    c.paper9542.Init(this, -1, 9542, 3327, 0, 502, kShown, kShown, kCombo, nullptr, coordinator);
    c.paper9523.Init(this, -1, 9523, 3327, 0, 502, kShown, kShown, kCombo, nullptr, coordinator);
    // The pairs must all have one type for the list to compile, so a control of another class
    // cannot simply be added. The keys are written as int and narrowed to short, which they fit.
    for (auto [choice, key] : {std::pair{&c.paper9506, 9506}, std::pair{&c.paper9489, 9489},
                               std::pair{&c.pair9055, 9055}, std::pair{&c.pair9056, 9056},
                               std::pair{&c.pair9057, 9057}, std::pair{&c.pair9058, 9058},
                               std::pair{&c.paper9449, 9449}, std::pair{&c.paper9466, 9466},
                               std::pair{&c.paper9054, 9054}})
        paper(*choice, static_cast<short>(key));
    // Each media choice is also given the quality group, which BindGroupsAndStatics has already
    // initialised.
    for (auto [choice, key] : {std::pair{&c.media9053, 9053}, std::pair{&c.media9060, 9060},
                               std::pair{&c.media9059, 9059}})
        choice->Init(this, -1, static_cast<short>(key), 3329, 0, 503, kShown, kShown, kCombo, nullptr, coordinator,
                     &c.quality9203);
    c.media9563.Init(this, -1, 9563, 3497, 0, 528, kShown, kShown, kCombo, lists.GetListForKey(9563, 0), coordinator,
                     &c.quality9203);
    c.source9051.Init(this, -1, 9051, 3331, 0, 504, kShown, kShown, kCombo, nullptr, coordinator);
    c.source9061.Init(this, -1, 9061, 3331, 0, 504, kShown, kShown, kCombo, nullptr, coordinator);
    const bool classZero = IsClass(0, 0);
    // The sheet choices exist on these two classes only. BindLabels applies the same condition to
    // the labels 9541, 9492 and 9509.
    if (classZero || IsClass(1, 0)) {
        c.sheet9524.Init(this, -1, 9524, 3449, 0, 542, kShown, kShown, kCombo, lists.GetListForKey(9524, 0),
                         coordinator);
        c.sheet9543.Init(this, -1, 9543, 3435, 0, 542, kShown, kShown, kCombo, lists.GetListForKey(9543, 0),
                         coordinator);
        // On class (0,0) poster and pages per sheet print on the document's own paper.
        c.sheet9490.Init(this, -1, 9490, classZero ? 0 : 3495, 0, 542, kShown, kShown, kCombo,
                         lists.GetListForKey(9490, 0), coordinator);
        // As with 9490, class (0,0) gets item 0 in place of the number used on class (1,0).
        // BindLabels switches the items of the labels 9492 and 9509 in the same way, so both
        // places have to agree.
        c.sheet9507.Init(this, -1, 9507, classZero ? 0 : 3494, 0, 542, kShown, kShown, kCombo,
                         lists.GetListForKey(9507, 0), coordinator);
    }
    c.paper9562.Init(this, -1, 9562, 3496, 0, 542, kShown, kShown, kCombo, lists.GetListForKey(9562, 0), coordinator);
    // Stands outside the class test, so the link is made on every printer, also where 9490 was not
    // bound.
    c.sheet9490.SetPosterChoice(&c.posterChoice9218);
    // On class (0,2) the sheet choice and the paper choice 9523 refer to each other, so these
    // links have to follow both Init calls. The sheet choice fills both partner places of the
    // paper.
    if (IsClass(0, 2)) {
        c.sheet9524.SetPartners(&c.paper9523, nullptr);
        c.paper9523.SetPartners(&c.sheet9524, &c.sheet9524);
        c.layoutChoice9403.SetLinkedControl(&c.twoSided9266);
    }
    // Of the media choices, 9053 alone gets these partners. It is also the one that BindNumbers
    // ties to the two-sided check.
    c.media9053.SetPartners(&c.layoutChoice9403, &c.watermark9221, &c.check9319);
    c.media9053.SetWatermarkButton(&c.watermarkButton9213);
}
