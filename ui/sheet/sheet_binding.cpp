// Which member control serves which dialog item, key, text and help, and whether it shows,
// by the printer's class, whether two-sided printing can be offered and the reading order.
#include "ui/sheet/settings_sheet.h"

#include <vector>

#include "ui/driverui/capability_access.h"
#include "ui/driverui/util/ui_util.h"

namespace {

// The ink controls are read and written on class (0,5) alone: elsewhere they would change nothing.
int InkControlsShown(CSettingsSheet& sheet)
{
    return sheet.IsClass(0, 5) ? kShown : kHidden;
}

} // namespace

// Returns 1 when both sets of per-page pictures could be allocated and 0 otherwise, but goes on to
// bind the other controls either way. The order of the calls matters: groups are initialised
// before the members that point at them, and the buttons come near the end because ControlOfKey
// looks up their partners among the children bound by then.
int CSettingsSheet::BindControls()
{
    // Zeroed first, so the flags read as 0 if GetUISettings leaves the structure untouched.
    UISETTINGS ui{};
    capabilities_->GetUISettings(&ui);
    // The conditional covers the whole && expression: both the duplexer and the port test must
    // hold, and the port test is skipped when no duplexer is installed. BindChecks and
    // BindLayoutModes read the result, so it has to be settled before them.
    twoSidedAllowed_ = duplexInstalled_ && IsStatusPortUsable(ui.dwUIFlags) ? 1 : 0;
    // A duplex value stored earlier is overwritten before the lists load and any control is bound,
    // so whatever reads it later agrees with the disabled two-sided checks.
    if (!twoSidedAllowed_)
        settings_->priv.pdmDuplex = 1;
    // The choices bound further down ask these lists for their entries through GetListForKey, so
    // loading has to come before BindChoices.
    optionLists_.Load(this);
    // The layout group and the coordinator come first: the controls register with them.
    controls_.layoutGroup9420.Init(this, -1, 9420, 3410, 0, 0, kShown, kShown, nullptr);
    // The quality group is passed by address here, although its own Init runs later, in
    // BindGroupsAndStatics.
    layoutCoordinator_.Bind(this, &optionLists_, &controls_.layoutGroup9420, &controls_.quality9203);
    // The && skips the setting pictures once the printer pictures fail. This has to run before
    // BindGroupsAndStatics, which collects the pictures' addresses, and before the colour controls
    // and levels, which take the picture strip initialised here.
    const int result = BindPrinterPictures() && BindSettingPictures() ? 1 : 0;
    BindGroupsAndStatics();
    BindColourControls();
    BindChecks();
    BindTextButtonsAndPictures();
    BindLayoutModes();
    BindChoices();
    BindNumbers();
    BindLabels();
    BindMediaAndOptionGroups();
    BindButtons();
    BindQuickSetPairs();
    // Runs after all the controls it joins have been initialised, since on class (0,2) it applies
    // the colour mode to them at once.
    LinkColourControls();
    SetControlDefaults();
    return result;
}

void CSettingsSheet::BindGroupsAndStatics()
{
    SheetControls& c = controls_;
    // BindChecks uses the same two classes to hide the status monitor check 9147, so the two tests
    // have to change together.
    const bool narrowStatus = IsClass(0, 1) || IsClass(0, 2);
    // The -1 stands where the per-page pictures pass their page index, and the two values after
    // the help number are visibility and enabling, in that order.
    c.group9063.Init(this, -1, 9063, 3325, 0, 0, kShown, kShown, nullptr);
    c.group9110.Init(this, -1, 9110, 3710, 0, 0, kShown, kShown, nullptr);
    c.group9145.Init(this, -1, 9145, 4505, 0, 0, narrowStatus ? kHidden : kShown, narrowStatus ? kHidden : kShown,
                     nullptr);
    c.quality9203.Init(this, -1, 9203, 3333, 0, 0, kShown, kShown, nullptr);
    // These three arrays of pointers end with this method, while the pictures they point at stay
    // in the sheet's members until DeleteControls.
    std::vector<CGroupClient*> photographs, first, fourth;
    // Without photographs the loop adds nothing. The picture arrays 0 and 3 are keys 9801 and
    // 9804, both of which have an orientation click in kPictureRows.
    for (short page = 0; page < pageCount_ && photographs_; ++page) {
        photographs.push_back(&photographs_[page]);
        first.push_back(&pictures_[0][page]);
        fourth.push_back(&pictures_[3][page]);
    }
    // Null is passed explicitly when there are no photographs, because data() of an empty vector
    // need not be null.
    c.orientation9211.Init(this, -1, 9211, 3715, 0, 0, kShown, kShown, nullptr,
                           photographs_ ? photographs.data() : nullptr, photographs_ ? first.data() : nullptr,
                           photographs_ ? fourth.data() : nullptr);
    c.colorOption9080.Init(this, -1, 9080, 3610, 0, 0, kShown, kShown, nullptr);
    const int pens = InkControlsShown(*this);
    c.pen9550.Init(this, -1, 9550, 3627, 0, 0, pens, pens, nullptr);
    c.dryTime9160.Init(this, -1, 9160, 4513, 0, 0, kShown, kShown, nullptr);
    c.option9165.Init(this, -1, 9165, 4519, 0, 0, kShown, kShown, nullptr);
    // These labels point at number controls that BindNumbers initialises later; here just the
    // addresses are taken. BindNumbers then ties the scale and pages controls back to their
    // labels.
    c.copiesLabel9113.Init(this, -1, 9113, 3713, 1405, 0, kShown, kShown, &c.copies9112);
    c.scaleLabel9230.Init(this, -1, 9230, 3417, 0, 544, kShown, kShown, &c.scale9222);
    c.pagesLabel9229.Init(this, -1, 9229, 3424, 993, 0, kShown, kShown, &c.pagesPerSheet9219);

    c.quality9205.Init(this, -1, 9205, 3335, 0, 505, kShown, kShown, &c.quality9203);
    c.quality9206.Init(this, -1, 9206, 3336, 0, 506, kShown, kShown, &c.quality9203);
    c.quality9207.Init(this, -1, 9207, 3337, 0, 507, kShown, kShown, &c.quality9203);
    c.portrait9209.Init(this, -1, 9209, 3716, 0, 500, kShown, kShown, &c.orientation9211, nullptr);
    // The extra check is handed over on class (0,2) alone, the same condition under which
    // BindTextButtonsAndPictures initialises check9025.
    c.landscape9210.Init(this, -1, 9210, 3717, 0, 501, kShown, kShown, &c.orientation9211,
                         IsClass(0, 2) ? &c.check9025 : nullptr);
    c.option9081.Init(this, -1, 9081, 3612, 0, 605, kShown, kShown, &c.colorOption9080);
    c.option9082.Init(this, -1, 9082, 3613, 0, 606, kShown, kShown, &c.colorOption9080);
    c.blackPen9551.Init(this, -1, 9551, 3628, 0, 676, pens, pens, &c.pen9550);
    c.colorPen9552.Init(this, -1, 9552, 3629, 0, 675, pens, pens, &c.pen9550);
    c.dryTimeOff9163.Init(this, -1, 9163, 4514, 0, 629, kShown, kShown, &c.dryTime9160);
    c.dryTimeOn9164.Init(this, -1, 9164, 4515, 0, 630, kShown, kShown, &c.dryTime9160);
    // The focus objects of 9168 and 9169 are shared with the text buttons 9166 and 9167, which
    // also use the same help numbers, 631 and 632.
    c.option9168.Init(this, -1, 9168, 4520, 0, 631, kShown, kShown, &c.option9165, &c.option9168Focus);
    c.option9169.Init(this, -1, 9169, 4521, 0, 632, kShown, kShown, &c.option9165, &c.option9169Focus);
}

void CSettingsSheet::BindChecks()
{
    SheetControls& c = controls_;
    CMovingRadioGroup* layout = &c.layoutGroup9420;
    const int twoSided = twoSidedAllowed_ ? kShown : kHidden;
    // For checks outside the moving layout group; the text number is always 0.
    const auto plain = [this](CCheckButton& check, short key, short item, short help, int visible, int enabled) {
        check.Init(this, -1, key, item, 0, help, visible, enabled);
    };
    // For checks that belong to the layout group, which is passed as the last argument so that
    // they register with it.
    const auto laid = [this, layout](CSheetCheck& check, short key, short item, short help, int visible, int enabled) {
        check.Init(this, -1, key, item, 0, help, visible, enabled, nullptr, layout);
    };
    plain(c.check9208, 9208, 3332, 514, kShown, kShown);
    plain(c.check9272, 9272, 3339, 519, kShown, kShown);
    // The two checks refer to each other, so both are initialised before either link is made.
    c.check9208.SetOther(&c.check9272);
    c.check9272.SetOther(&c.check9208);
    c.collate9440.InitWithLink(this, 9440, 3714, 509, layout, &c.collateFocus);
    // One member serves two keys: 9450 on class (0,0) and 9442 on class (1,0). A lookup by key has
    // to use the one for the current class, and on other printers the check is not bound at all.
    if (IsClass(0, 0))
        c.check9450.Init(this, -1, 9450, 3420, 0, 540, kShown, kShown, &c.picture9444, layout);
    else if (IsClass(1, 0))
        c.check9450.Init(this, -1, 9442, 3420, 0, 540, kShown, kShown, &c.picture9444, layout);
    if (IsClass(0, 0) || IsClass(1, 0))
        laid(c.pageOrder9554, 9554, 3419, 588, kShown, kShown);
    plain(c.watermarkFirst9235, 9235, 3427, 547, kShown, kShown);
    c.greyscale9084.Init(this, -1, 9084, 3616, 0, 600, kShown, kShown, &c.check9319, &c.colorGroup9307);
    // The check stays visible when two-sided printing is not allowed, but it is disabled and kept
    // out of the layout group.
    c.twoSided9266.Init(this, -1, 9266, 3487, 0, 525, kShown, twoSided, nullptr, twoSidedAllowed_ ? layout : nullptr);
    // When two-sided printing is not allowed, this box shows help 525, the same as the two-sided
    // check above it, instead of its own 541.
    c.binding9268.Init(this, -1, 9268, 3488, 0, twoSidedAllowed_ ? 541 : 525, kShown, twoSided, nullptr,
                       twoSidedAllowed_ ? layout : nullptr);
    c.binding9268.SetGate(&c.twoSided9266, &c.bindingFocus);
    laid(c.fit9233, 9233, 3486, 539, kShown, kShown);
    // On class (1,0) the check is bound under key 9212, hidden and disabled. BindLayoutModes still
    // passes it to the mode controls, and the information table names 9212 as the partner there.
    if (IsClass(0, 0))
        laid(c.check9237, 9237, 3718, 526, kShown, kShown);
    else if (IsClass(1, 0))
        laid(c.check9237, 9212, 3718, 526, kHidden, kHidden);
    laid(c.bookletFit9556, 9556, 3441, 587, kShown, kShown);
    // This relies on a sheet being able to answer to (0,0) and to (0,1) or (0,2) at once, so class
    // tests are not mutually exclusive and their order counts.
    const bool plainClass = IsClass(0, 0) && (IsClass(0, 1) || IsClass(0, 2));
    // Has to be tested before the general (0,0) branch, which would show the check. It is bound
    // hidden rather than skipped, because BindNumbers makes it a partner of the fit check.
    if (plainClass)
        c.check9267.Init(this, -1, 9267, 3418, 0, 0, kHidden, kHidden, nullptr, nullptr);
    else if (IsClass(0, 0) || IsClass(1, 0))
        laid(c.check9267, 9267, 3418, 543, kShown, kShown);
    c.alternate9520.Init(this, -1, 9520, 3451, 0, 539, kShown, kShown, &layoutCoordinator_);
    c.check9319.Init(this, -1, 9319, 4314, 0, 601, kShown, kShown, &c.colorGroup9307);
    const bool narrow = IsClass(0, 1);
    plain(c.check9320, 9320, 4315, 603, narrow ? kHidden : kShown, narrow ? kHidden : kShown);
    c.quality9203.SetOptionCheck(&c.check9320);
    plain(c.printerMessages9146, 9146, 4506, 0, kShown, kShown);
    const bool noStatus = IsClass(0, 1) || IsClass(0, 2);
    plain(c.statusMonitor9147, 9147, 4507, 628, noStatus ? kHidden : kShown, noStatus ? kHidden : kShown);
    const int pens = InkControlsShown(*this);
    plain(c.warning9553, 9553, 3630, 674, pens, pens);
}

void CSettingsSheet::BindLayoutModes()
{
    SheetControls& c = controls_;
    // The mode check and its binding boxes decide two-sided printing on class (1,0) alone. On
    // class (0,0) "Print on both sides" decides it in every layout: beside it they would store
    // nothing.
    const bool allowed = twoSidedAllowed_ != 0 && !IsClass(0, 0);
    const int shown = allowed ? kShown : kHidden;
    // Initialised just where the mode is allowed, although the boxes receive its address and
    // SetControls is called on it in either case.
    if (allowed)
        c.layoutMode9423.Init(this, -1, 9423, 0, 0, 525, kShown, kShown, nullptr, &c.layoutGroup9420);
    c.mode9467.Init(this, -1, 9467, 3421, 0, 525, shown, shown, nullptr, allowed ? &c.layoutGroup9420 : nullptr);
    // Both boxes start disabled even where they are shown. Where the mode is not allowed they fall
    // back to help 525 in place of 590 and 591.
    c.mode9468.Init(this, -1, 9468, 3431, 0, allowed ? 590 : 525, shown, kHidden, &c.layoutMode9423, 2728);
    c.mode9469.Init(this, -1, 9469, 3432, 0, allowed ? 591 : 525, shown, kHidden, &c.layoutMode9423, 2729);
    c.mode9467.SetControls(&c.mode9468, &c.mode9469, &c.collate9440, &c.check9237);
    c.mode9468.SetModeCheck(&c.mode9467);
    c.mode9469.SetModeCheck(&c.mode9467);
    c.layoutMode9423.SetControls(&c.mode9468, &c.mode9469, &c.mode9467, &c.collate9440, &c.check9237);
    // The box is built from the two-sided check and the mode check, so BindChecks has to have run
    // before this method.
    c.twoSidedBox.Init(this, 3484, &c.layoutGroup9420, {&c.twoSided9266, &c.mode9467});
}

void CSettingsSheet::BindNumbers()
{
    SheetControls& c = controls_;
    // Each of the three levels runs from 0 to 8 and belongs to the colour group, which
    // BindColourControls has already initialised. Image 2791 is the one that file calls
    // kSliderThumb.
    c.level9300.Init(this, -1, 9300, 4317, 0, 608, kShown, kShown, 0, 8, 2791, 1, &pictureStrip_,
                     &c.colorGroup9307);
    c.level9301.Init(this, -1, 9301, 4321, 0, 609, kShown, kShown, 0, 8, 2791, 1, &pictureStrip_,
                     &c.colorGroup9307);
    c.level9302.Init(this, -1, 9302, 4325, 0, 610, kShown, kShown, 0, 8, 2791, 1, &pictureStrip_,
                     &c.colorGroup9307);
    // The numbers come in pairs joined by a shared link object: 9161 with 9162, 9111 with 9112,
    // 9220 with 9219 and 9223 with 9222. Both ends of a pair need the same link.
    c.dryTime9161.Init(this, -1, 9161, 4516, 0, 630, kShown, kShown, 0, 600, 0, &c.dryTimeLink);
    c.copies9111.Init(this, -1, 9111, 3711, 0, 508, kShown, kShown, 1, 999, 0, &c.copiesLink);
    CMovingRadioGroup* layout = &c.layoutGroup9420;
    // The two ends of this pair have different limits, 2 to 8 here and 2 to 16 for 9219. A value
    // of 9 therefore fits 9219 but lies outside the limits given here.
    c.pagesPerSheet9220.Init(this, -1, 9220, 3422, 0, 550, kShown, kShown, 2, 8, 1, &c.pagesLink, layout);
    c.scale9223.Init(this, -1, 9223, 3415, 0, 544, kShown, kShown, 25, 400, 0, &c.scaleLink, layout);
    c.dryTime9162.Init(this, -1, 9162, 4517, 0, 630, kShown, kShown, 0, 600, 1, 0, &c.dryTimeLink);
    c.copies9112.Init(this, -1, 9112, 3712, 0, 508, kShown, kShown, 1, 999, 1, 0, &c.copiesLink);
    c.pagesPerSheet9219.Init(this, -1, 9219, 3423, 0, 550, kShown, kShown, 2, 16, 1, 1, &c.pagesLink, layout);
    c.scale9222.Init(this, -1, 9222, 3416, 0, 545, kShown, kShown, 25, 400, 1, 0, &c.scaleLink, layout);
    c.pages9131.Init(this, -1, 9131, 0, 0, 0, kShown, kShown, 2, 16, 1, 1, nullptr, layout);
    c.pagesPerSheet9219.SetLabel(&c.pagesLabel9229);
    c.scale9222.SetLabel(&c.scaleLabel9230);
    // The sheet choice 9524 comes from BindChoices, which has already run; on classes that do not
    // bind it, just its address is passed.
    c.fit9233.SetPartners(&c.scaleLabel9230, &c.scale9222, &c.scale9223, &c.sheet9524, &c.check9267);
    // The link runs both ways: the two-sided check knows the collate check, and the collate check
    // treats the two-sided check as blocking.
    c.twoSided9266.SetPartners(&c.collate9440, &c.media9053);
    c.collate9440.SetBlockingCheck(&c.twoSided9266);
    // Both radio buttons hold the same two number controls and differ in the last argument alone,
    // false for off and true for on, so exchanging these values would swap their roles.
    c.dryTimeOff9163.SetPartners(&c.dryTime9161, &c.dryTime9162, false);
    c.dryTimeOn9164.SetPartners(&c.dryTime9161, &c.dryTime9162, true);
}
