// Image to controls: every control's default, and its value from the settings image, with
// the black pen reconciled against the machine-wide "Black Pen" and "Pen Cache".
#include "ui/sheet/settings_sheet.h"

#include "common/c32/percis.h"
#include "ui/driverui/capability_access.h"
#include "ui/sheet/sheet_flags.h"

namespace {

using namespace sheet_flags;


// The result is exactly 0 or 1, whatever the mask; callers rely on this when they compute the
// opposite button as 1 - Bit(...).
int Bit(WORD word, WORD mask) { return (word & mask) != 0 ? 1 : 0; }

// The value is set in both cases; only a reset redraws the control here.
void SetAndDraw(CControl& control, int value, int reset)
{
    control.SetValue(value);
    if (reset)
        control.UpdateDisplay();
}

} // namespace

// Mostly records defaults without touching current values; the exceptions are check9025, which is
// cleared and disabled for class (0,2), and warning9553, which is set to 1.
int CSettingsSheet::SetControlDefaults()
{
    SheetControls& c = controls_;
    for (CControl* slider : {static_cast<CControl*>(&c.level9300), static_cast<CControl*>(&c.level9301),
                             static_cast<CControl*>(&c.level9302)})
        slider->SetDefault(4);
    const std::pair<CControl*, int> defaults[] = {
        {&c.quality9205, 0},     {&c.quality9206, 1},      {&c.quality9207, 0},        {&c.portrait9209, 1},
        {&c.landscape9210, 0},   {&c.option9081, 1},       {&c.option9082, 0},         {&c.blackPen9551, 1},
        {&c.colorPen9552, 0},    {&c.dryTimeOff9163, 1},   {&c.dryTimeOn9164, 0},      {&c.option9168, 1},
        {&c.option9169, 0},      {&c.check9208, 0},        {&c.check9272, 0},          {&c.greyscale9084, 0},
        {&c.check9237, 0},       {&c.collate9440, 0},      {&c.check9450, 0},          {&c.pageOrder9554, 0},
        {&c.check9319, 0},       {&c.check9320, 0},        {&c.statusMonitor9147, 0},  {&c.twoSided9266, 0},
        {&c.binding9268, 0},     {&c.check9267, 0},        {&c.fit9233, 1},            {&c.printerMessages9146, 1},
        {&c.dryTime9161, 60},    {&c.dryTime9162, 60},     {&c.copies9111, 1},         {&c.copies9112, 1},
        {&c.pagesPerSheet9220, 2}, {&c.pagesPerSheet9219, 2}, {&c.scale9223, 100},     {&c.scale9222, 100},
        {&c.level9303, 2},       {&c.colorSlider9304, 0},  {&c.grey9305, 1},           {&c.sepia9306, 0},
        {&c.options9204, IsClass(1, 0) ? 1 : 0},
    };
    for (const auto& [control, value] : defaults)
        control->SetDefault(value);
    if (IsClass(1, 0))
        c.level9153.SetDefault(0);
    if (IsClass(0, 2)) {
        c.check9025.SetValue(0);
        c.check9025.SetEnabled(0);
    }
    c.pen9550.UpdateFromMembers();
    c.warning9553.SetValue(1);
    c.warning9553.UpdateDisplay();
    return 1;
}

// Loads the image into the controls in a fixed order. Quality precedes the flags because check9320
// is enabled by the quality buttons, and duplex precedes the layout because ChoicesFromSettings
// reads twoSided9266. Returns 0 when the machine-wide store cannot be opened; no image value is
// loaded then, though a reset has already cleared the controls.
int CSettingsSheet::ControlsFromSettings(int reset)
{
    SheetControls& c = controls_;
    if (reset) {
        SetControlDefaults();
        // Several steps below only switch controls on, such as the one matching quality button,
        // collate9440 or check9450. Clearing them first keeps a value from the previous image from
        // surviving a reset.
        for (CControl* control :
             std::initializer_list<CControl*>{&c.quality9205, &c.quality9207, &c.quality9206, &c.portrait9209,
                                              &c.landscape9210, &c.option9081, &c.option9082, &c.check9208,
                                              &c.check9272, &c.check9319, &c.check9320, &c.greyscale9084,
                                              &c.check9237, &c.collate9440, &c.check9450, &c.twoSided9266,
                                              &c.binding9268, &c.check9267, &c.bookletFit9556,
                                              &c.watermarkFirst9235, &c.fit9233, &c.dryTime9161, &c.copies9111,
                                              &c.scale9223, &c.pagesPerSheet9220, &c.scale9222,
                                              &c.dryTimeOff9163, &c.dryTimeOn9164, &c.option9168, &c.option9169,
                                              &c.grey9305, &c.sepia9306, &c.colorSlider9304, &c.options9204})
            control->SetValue(0);
        if (IsClass(0, 2)) {
            c.check9025.SetValue(0);
            c.check9025.SetEnabled(0);
        }
    }
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return 0;
    QualityFromSettings();
    FlagsFromSettings(reset);
    PenFromSettings(reset, store);
    ColourFromSettings(reset);
    CopiesAndOrientationFromSettings(reset);
    DuplexFromSettings(reset);
    LayoutFromSettings(reset);
    // The preview is updated last, when the controls hold all the loaded values.
    if (reset)
        UpdatePreview();
    return 1;
}

void CSettingsSheet::QualityFromSettings()
{
    SheetControls& c = controls_;
    switch (settings_->priv.pdmPrintQuality) {
    case 0:
        c.quality9205.SetValue(1);
        break;
    case 2:
        c.quality9207.SetValue(1);
        break;
    // Any value other than 0 and 2 selects quality9206, so an unexpected number in the image still
    // ends with a button chosen.
    default:
        c.quality9206.SetValue(1);
        break;
    }
    // The group is brought up to date only after its member has been set.
    c.quality9203.UpdateFromMembers();
}

void CSettingsSheet::FlagsFromSettings(int reset)
{
    SheetControls& c = controls_;
    // This is a reference, so clearing a bit below changes the settings image itself and not just
    // what is shown.
    WORD& flags = settings_->priv.pdmFlags;
    if (IsClass(0, 2)) {
        const bool fine = (flags & kNoMargins) != 0;
        const bool other = (flags & kEqualMargins) != 0;
        // Class (0,2) treats the two margin settings as exclusive. If the image has both,
        // kNoMargins wins and kEqualMargins is removed from it; the check that is on then disables
        // the other, and with neither on both stay enabled.
        if (fine && other)
            flags &= static_cast<WORD>(~kEqualMargins);
        c.check9208.SetValue(fine ? 1 : 0);
        c.check9272.SetValue(other && !fine ? 1 : 0);
        c.check9208.UpdateDisplay();
        c.check9272.UpdateDisplay();
        c.check9208.SetEnabled(other && !fine ? 0 : 1);
        c.check9272.SetEnabled(fine ? 0 : 1);
    } else {
        SetAndDraw(c.check9208, Bit(flags, kNoMargins), reset);
        SetAndDraw(c.check9272, Bit(flags, kEqualMargins), reset);
    }
    // The check is the inverse of the flags: it is on only when neither page-size flag is set. The
    // whole flags word goes to the dialog value as well.
    c.options9204.SetValue((flags & (kKeepPageSize | kEnlargePage)) != 0 ? 0 : 1);
    c.options9204.SetDialogValue(flags);
    c.options9204.UpdateDisplay();
    if (reset)
        c.options9204.UpdateDisplay();
    c.check9319.SetValue(Bit(flags, kBlackOnly));
    c.check9320.SetValue(Bit(flags, kOption9320));
    // This reads the buttons rather than the image, so QualityFromSettings must already have run.
    // With print quality 2 only quality9207 is set after a reset, and check9320 is disabled.
    c.check9320.SetEnabled(c.quality9205.GetValue() == 1 || c.quality9206.GetValue() == 1 ? 1 : 0);
    c.check9320.UpdateDisplay();
    if (reset) {
        c.check9319.UpdateDisplay();
        if (IsClass(0, 2))
            c.colorMode.ApplyColorMode();
        c.check9320.UpdateDisplay();
    }
    // For the media with name id 293 mirroring is shown as off, but the flag in the image is left
    // unchanged.
    if (IsClass(0, 0))
        SetAndDraw(c.check9237, capabilities_->MediaTypeNameId(settings_->priv.pdmMediaType) == 293
                                    ? 0
                                    : Bit(flags, kMirror),
                   reset);
    // Either the driver's own flag or dmCollate turns collating on. Nothing here turns it off;
    // that is left to the clearing done on a reset.
    if ((flags & kCollate) != 0 || settings_->dmCollate == 1)
        SetAndDraw(c.collate9440, 1, reset);
    if (IsClass(0, 0)) {
        (settings_->priv.pdmOption9081 == 0 ? c.option9081 : c.option9082).SetValue(1);
        c.colorOption9080.UpdateFromMembers();
    }
    // Four bits are used for each level, and their order is not that of the controls. For example,
    // 0x3542 gives 3 to level9302, 5 to level9300, 4 to level9301 and, for class (1,0), 2 to
    // level9303.
    const DWORD levels = settings_->priv.pdmLevels;
    SetAndDraw(c.level9300, static_cast<int>((levels >> 8) & 0xF), reset);
    SetAndDraw(c.level9301, static_cast<int>((levels >> 4) & 0xF), reset);
    SetAndDraw(c.level9302, static_cast<int>((levels >> 12) & 0xF), reset);
    pictureStrip_.UpdateColorSliders();
    if (IsClass(1, 0)) {
        SetAndDraw(c.level9303, static_cast<int>(levels & 0xF), reset);
        SetAndDraw(c.level9153, 0, reset);
    }
    if ((flags & kPageBorders) != 0)
        SetAndDraw(c.check9450, 1, reset);
    // The top bit switches the drying time on and the other 15 bits hold the seconds: 0x803C is on
    // with 60 seconds. The seconds are loaded even when the switch is off.
    const WORD dry = settings_->priv.pdmDryTime;
    const bool dryOn = (dry & 0x8000) != 0;
    c.dryTimeOff9163.SetValue(dryOn ? 0 : 1);
    c.dryTimeOn9164.SetValue(dryOn ? 1 : 0);
    c.dryTime9161.SetEnabled(dryOn);
    c.dryTime9162.SetEnabled(dryOn);
    c.dryTime9160.UpdateFromMembers();
    const int seconds = dry & 0x7FFF;
    // A time above kMaxDrySeconds is replaced by the default, not cut to the maximum. The second
    // control then copies the first, so both show the corrected number.
    SetAndDraw(c.dryTime9161, seconds <= kMaxDrySeconds ? seconds : kDefaultDrySeconds, reset);
    c.dryTime9162.SetValue(c.dryTime9161.GetValue());
    c.option9168.SetValue(Bit(flags, kOption9168));
    c.option9169.SetValue(1 - Bit(flags, kOption9168));
    c.option9165.UpdateFromMembers();
}

// The black pen of class (0,5): a pen taken out since the sheet last looked marks the change.
void CSettingsSheet::PenFromSettings(int reset, PerMachine& store)
{
    if (!IsClass(0, 5))
        return;
    SheetControls& c = controls_;
    WORD& flags = settings_->priv.pdmFlags;
    // On a reset the stored words are not consulted and the flag in the image decides alone.
    if (!reset) {
        const WORD pen = store.RetrieveOrStoreWord(u"Black Pen", static_cast<WORD>(Bit(flags, kBlackPen)));
        // The pen state itself is offered as the initial cache value, so a first look with nothing
        // cached does not count as a change.
        const WORD cache = store.RetrieveOrStoreWord(u"Pen Cache", pen);
        if (pen != 0) {
            flags |= kBlackPen;
            store.StoreWord(u"Pen Cache", pen);
        } else {
            flags &= static_cast<WORD>(~kBlackPen);
            // With pen 0 and cache 1 the pen was removed: penChanged_ is set and the cache becomes
            // 0, so the next look finds 0 and 0 and reports nothing new. A pen put in only updates
            // the flag and the cache.
            if (cache != pen) {
                penChanged_ = 1;
                store.StoreWord(u"Pen Cache", pen);
            }
        }
    }
    // Read after the reconciling above, so the two pen buttons, which are always opposite, and the
    // greyscale check show the corrected flag.
    const int black = Bit(flags, kBlackPen);
    c.blackPen9551.SetValue(black);
    c.colorPen9552.SetValue(1 - black);
    c.greyscale9084.SetValue(black);
    c.greyscale9084.UpdateDisplay();
    c.pen9550.UpdateFromMembers();
    c.warning9553.SetValue(Bit(flags, kInkWarning));
    c.warning9553.UpdateDisplay();
}

void CSettingsSheet::ColourFromSettings(int reset)
{
    SheetControls& c = controls_;
    const WORD mode = settings_->priv.pdmColorMode;
    // Only a printer of class (1,0) that is not also of class (0,0) uses the colour-slider
    // controls below; for all others, mode 1 simply means greyscale.
    if (!IsClass(1, 0) || IsClass(0, 0)) {
        // Shown first: the refresh reads the window's state back.
        c.greyscale9084.SetValue(mode == 1 ? 1 : 0);
        c.greyscale9084.UpdateDisplay();
        c.greyscale9084.Refresh();
        if (reset)
            c.greyscale9084.UpdateDisplay();
        return;
    }
    // Sepia (8) and grey (1) are the colour-slider check's two modes.
    const bool adjusted = mode == 8 || mode == 1;
    // Mode 8 sets the check and sepia, mode 1 the check and grey. For any other mode the check is
    // off and grey is preselected, but both buttons are disabled.
    c.colorSlider9304.SetValue(adjusted ? 1 : 0);
    c.grey9305.SetValue(mode == 8 ? 0 : 1);
    c.sepia9306.SetValue(mode == 8 ? 1 : 0);
    c.grey9305.SetEnabled(adjusted ? 1 : 0);
    c.sepia9306.SetEnabled(adjusted ? 1 : 0);
    if (adjusted)
        c.colorGroup9307.SetNotify(1);
    c.colorGroup9307.UpdateFromMembers();
    if (reset) {
        c.colorSlider9304.UpdateDisplay();
        c.colorSlider9304.Refresh();
    }
}

void CSettingsSheet::CopiesAndOrientationFromSettings(int reset)
{
    SheetControls& c = controls_;
    SetAndDraw(c.copies9111, settings_->dmCopies, reset);
    // The second copies control takes its number from the first instead of the image, so the two
    // agree even if the first control adjusts what it is given.
    c.copies9112.SetValue(c.copies9111.GetValue());
    // The label goes by the first value of copiesLink, so it is chosen after both copies controls
    // have been loaded.
    c.copiesLabel9113.SetTextId(c.copiesLink.GetFirstValue() > 1 ? 1244 : 1405);
    c.copiesLabel9113.UpdateDisplay();
    (settings_->dmOrientation == 1 ? c.portrait9209 : c.landscape9210).SetValue(1);
    // Only an orientation other than 1 makes check9025 available for class (0,2); with orientation
    // 1 this function does not touch it.
    if (settings_->dmOrientation != 1 && IsClass(0, 2)) {
        c.check9025.SetEnabled(1);
        c.check9025.SetValue(Bit(settings_->priv.pdmFlags, kTurnLandscape));
    }
    c.orientation9211.UpdateFromMembers();
}

// Duplex values 2 and 3 mean two-sided, and binding9268 tells them apart: 2 sets it, 3 clears it.
// A printer of neither class (0,0) nor class (1,0) gets no duplex control loaded here.
void CSettingsSheet::DuplexFromSettings(int reset)
{
    SheetControls& c = controls_;
    const WORD duplex = settings_->priv.pdmDuplex;
    const bool twoSided = duplex == 2 || duplex == 3;
    if (!IsClass(0, 0)) {
        if (IsClass(1, 0))
            TwoSidedModesFromSettings(duplex);
        return;
    }
    SetAndDraw(c.twoSided9266, twoSided ? 1 : 0, reset);
    SetAndDraw(c.binding9268, duplex == 2 ? 1 : 0, reset);
    if (twoSided)
        c.collate9440.SetEnabled(0);
}

// Class (1,0) shows two-sided printing as the mode check with its two binding boxes.
void CSettingsSheet::TwoSidedModesFromSettings(WORD duplex)
{
    SheetControls& c = controls_;
    const bool twoSided = duplex == 2 || duplex == 3;
    c.mode9467.SetValue(twoSided ? 1 : 0);
    c.mode9467.SetToggle(twoSided ? 1 : 0);
    // A one-sided record stops here, leaving the binding boxes and the duplex choice as they were.
    if (!twoSided)
        return;
    if (duplex == 2)
        c.duplexChoice9215.SetValue(1);
    c.mode9468.SetValue(duplex == 3 ? 1 : 0);
    c.mode9469.SetValue(duplex == 2 ? 1 : 0);
    c.layoutMode9423.UpdateFromMembers();
}

void CSettingsSheet::LayoutFromSettings(int reset)
{
    SheetControls& c = controls_;
    const SHEETSETTINGS& s = *settings_;
    const WORD layoutId = LayoutIdOfImage();
    if (layoutId == 3462 || layoutId == 3464)
        SetAndDraw(c.check9237, capabilities_->MediaTypeNameId(s.priv.pdmMediaType) == 293
                                    ? 0
                                    : Bit(s.priv.pdmFlags, kMirror),
                   reset);
    else if (layoutId == 3467 && IsClass(1, 0))
        SetAndDraw(c.check9237, 0, reset);
    // Only a scaled page clears the check: any other record keeps the default, so that
    // choosing the fitted layout fits the page.
    SetAndDraw(c.fit9233, s.priv.pdmLayout == kScaledLayout ? 0 : 1, reset);
    SetAndDraw(c.scale9222, s.priv.pdmScale, reset);
    SetAndDraw(c.scale9223, s.priv.pdmScale, reset);
    SetAndDraw(c.check9267, Bit(s.priv.pdmFlags, kFitOnPaper), reset);
    // The low six bits hold a code that is an index into kPagesPerSheet, not the page count
    // itself. The two bits above belong to the order choice: 0x43 is code 3 with order 1. A code
    // outside 1 to 6 leaves both page-count controls unchanged.
    const int code = s.priv.pdmNup & 0x3F;
    if (code >= 1 && code <= 6) {
        c.pagesPerSheet9219.SetValue(kPagesPerSheet[code]);
        SetAndDraw(c.pagesPerSheet9220, kPagesPerSheet[code], reset);
    }
    const WORD order = s.priv.pdmPageOrder;
    // Orders 3 to 5 repeat 0 to 2 with this check on. Order 4 therefore sets the check here, and
    // ChoicesFromSettings selects the same entry, 2, as for order 1.
    c.pageOrder9554.SetValue(order >= 3 && order <= 5 ? 1 : 0);
    // This call can change the image as well as the controls: if the media does not allow
    // two-sided printing, it sets pdmDuplex to 1. The collate test at the end must therefore come
    // after it.
    ChoicesFromSettings(reset);
    if (s.priv.pdmBookletFit != 0)
        SetAndDraw(c.bookletFit9556, 1, reset);
    if ((s.priv.pdmFlags & kWatermark) != 0)
        SetAndDraw(c.watermarkFirst9235, (s.priv.pdmWatermarkFlags & kWatermarkFirstPage) != 0 ? 1 : 0, reset);
    const WORD layout = s.priv.pdmLayout;
    // This repeats the collate rule of DuplexFromSettings for these layouts, and so also reaches
    // printers for which that function returned early.
    if ((layout == 1 || layout == 2 || layout == 16) && s.priv.pdmDuplex != 1)
        c.collate9440.SetEnabled(0);
}

// A layout the printer's list does not offer, named by a record made for another model, is the
// plain layout: OK stores that for it, so the list and "Standard layout" show it too. (The plain
// layout's own two-sided and mirrored forms keep their ids.)
WORD CSettingsSheet::LayoutIdOfImage()
{
    const SHEETSETTINGS& s = *settings_;
    const bool bit2 = (s.priv.pdmFlags & kMirror) != 0;
    WORD id = 0;
    // Only this class passes the duplex state on, so only here can two-sided printing produce a
    // layout id of its own. In the other branch 3467 is turned into 3461 as well.
    if (IsClass(1, 0) && !IsClass(0, 0)) {
        id = CCapabilityAccess::GetLayoutNameId(s.priv.pdmLayout, bit2, s.priv.pdmDuplex != 1);
    } else {
        // A printer of neither class follows class (0,0).
        id = CCapabilityAccess::GetLayoutNameId(s.priv.pdmLayout, bit2, false);
        if (id == 3467)
            id = 3461;
    }
    short value = 0, index = 0;
    const bool offered = controls_.layoutChoice9403.FindStringId(static_cast<short>(id), &value, &index) != 0;
    // For example, 3465 missing from the list becomes 3461, unless the image holds kLayoutNormal,
    // whose id is returned without needing a list entry.
    return s.priv.pdmLayout == kLayoutNormal || offered ? id : 3461;
}
