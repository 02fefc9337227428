// Controls to image: every job setting the controls hold, written into the edited settings
// image on each preview update and at apply.
#include "ui/sheet/settings_sheet.h"

#include "ui/driverui/capability_access.h"
#include "ui/sheet/sheet_flags.h"

namespace {

using namespace sheet_flags;

// Packed fields of the image are passed by value: some sit on odd offsets.
WORD WithBit(WORD word, WORD mask, bool on) { return static_cast<WORD>(on ? (word | mask) : (word & ~mask)); }

bool On(CControl& control) { return control.GetValue() == 1; }

// The pages-per-sheet code of a number of pages; 1 for a number outside the list.
BYTE NupCode(int pages)
{
    // The code is the index in the table. The search starts at 1, so code 0 is never returned.
    for (BYTE code = 1; code < std::size(kPagesPerSheet); ++code)
        if (kPagesPerSheet[code] == pages)
            return code;
    return 1;
}

} // namespace

// Writes straight into the edited image, and later steps read what earlier ones stored, so the
// calls cannot be reordered freely. It also changes some controls that the new settings rule out.
int CSettingsSheet::SettingsFromControls()
{
    SheetControls& c = controls_;
    SHEETSETTINGS& s = *settings_;
    const WORD layoutId = c.layoutChoice9403.GetCurrentLayoutId();
    s.priv.pdmLayout = CCapabilityAccess::GetLayoutBits(layoutId, false);
    // Layout 3462 with the fit control at 0 replaces the bits just looked up, so this must follow
    // the lookup.
    if (layoutId == 3462 && c.fit9233.GetValue() == 0)
        s.priv.pdmLayout = kScaledLayout;
    s.priv.pdmScale = static_cast<WORD>(c.scale9223.GetValue());
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kFitOnPaper, On(c.check9267));
    ChoicesToSettings(layoutId);
    s.dmOrientation = On(c.portrait9209) ? 1 : 2;
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kTurnLandscape, IsClass(0, 2) && On(c.check9025));
    // Reads the orientation and the turn flag from the image, which is why both are stored just
    // before.
    PaperDimensionsFromControls();
    // Button 9205 stores 0 and button 9207 stores 2; with neither set the quality is 1.
    s.priv.pdmPrintQuality = On(c.quality9205) ? 0 : On(c.quality9207) ? 2 : 1;
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kNoMargins, On(c.check9208));
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kEqualMargins, On(c.check9272));
    PenAndColourFromControls();
    OptionsFromButton();
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kBlackOnly, On(c.check9319));
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kOption9320, On(c.check9320));
    CopiesAndCollationFromControls(layoutId);
    NupAndLevelsFromControls();
    DuplexFromControls(layoutId);
    PosterFromControls();
    const int order = c.pageOrderChoice9216.GetValue();
    const bool reversed = On(c.pageOrder9554);
    // Reversing adds 3 to the code: choice 0 gives 0 or 3, choice 1 gives 2 or 5, and any other
    // choice gives 1 or 4.
    s.priv.pdmPageOrder = order == 0 ? (reversed ? 3 : 0) : order == 1 ? (reversed ? 5 : 2) : (reversed ? 4 : 1);
    s.priv.pdmBookletFit = static_cast<DWORD>(c.bookletFit9556.GetValue());
    // The layout is named again from the image, because the mirror flag and the duplex value take
    // part in it; both were stored by the calls above.
    const WORD shownLayout = CCapabilityAccess::GetLayoutNameId(s.priv.pdmLayout, (s.priv.pdmFlags & kMirror) != 0,
                                                                s.priv.pdmDuplex != 1);
    if ((shownLayout == 3461 || shownLayout == 3466) &&
        CCapabilityAccess::IsOversizePaper(capabilities_->DevmodePaperNameId(static_cast<WORD>(s.dmPaperSize)))) {
        // Oversize paper in these two layouts drops poster and two-sided printing. The two choice
        // controls are reset along with the image, so the sheet shows what is stored.
        s.priv.pdmPosterSize = 6;
        s.priv.pdmTileMask &= 3;
        s.priv.pdmDuplex = 1;
        c.duplexChoice9215.SetValue(0);
        c.posterChoice9218.SetValue(0);
    }
    const bool watermark = c.watermark9221.GetValue() != 0;
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kWatermark, watermark);
    if (watermark)
        s.priv.pdmWatermarkFlags = WithBit(s.priv.pdmWatermarkFlags, kWatermarkFirstPage, On(c.watermarkFirst9235));
    else
        s.priv.pdmWatermarkText[0] = 0;
    if (IsClass(0, 2) && s.priv.pdmMediaType != kPhotoMedia) {
        // Black only is a photo-paper mode.
        c.check9319.SetValue(0);
        c.check9319.UpdateDisplay();
        c.check9319.SetEnabled(0);
        // The flag was already copied from the check further up, so clearing the control alone
        // would leave it set in the image.
        s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kBlackOnly, false);
        c.greyscale9084.SetEnabled(1);
        c.colorMode.ApplyColorMode();
    }
    return 1;
}

// Tenths of a millimetre of the paper as it lies on the page.
void CSettingsSheet::PaperDimensionsFromControls()
{
    SHEETSETTINGS& s = *settings_;
    WORD paperId = 0;
    capabilities_->ConvertPaperSize(6, static_cast<WORD>(s.dmPaperSize), &paperId);
    PAPERFORMAT format{};
    if (capabilities_->GetPaperFormat(&format, paperId, 300, 300, static_cast<WORD>(s.dmOrientation),
                                      s.priv.pdmCustomWidth, s.priv.pdmCustomHeight,
                                      (s.priv.pdmFlags & kEqualMargins) != 0, (s.priv.pdmFlags & kTurnLandscape) != 0) != 0 ||
        format.dwWidth == 0 || format.dwHeight == 0)
        return; // a paper the model cannot describe keeps its length and width
    // The format is asked for at 300 dots per inch, and an inch is 254 tenths of a millimetre:
    // 3300 dots give 3300 * 254 / 300 = 2794. A format 3300 wide and 2550 high in orientation 2 is
    // stored as length 2794 and width 2159.
    const DWORD height = format.dwHeight * 254 / 300;
    const DWORD width = format.dwWidth * 254 / 300;
    s.dmPaperLength = static_cast<LONG>(s.dmOrientation == 1 ? height : width);
    s.dmPaperWidth = static_cast<LONG>(s.dmOrientation == 1 ? width : height);
}

void CSettingsSheet::PenAndColourFromControls()
{
    SheetControls& c = controls_;
    SHEETSETTINGS& s = *settings_;
    const bool pens = IsClass(0, 5);
    if (pens) {
        const bool black = On(c.blackPen9551);
        s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kBlackPen, black);
        // The two pen buttons are forced to opposite values before the group takes its selection
        // from them, so exactly one is set.
        c.blackPen9551.SetValue(black ? 1 : 0);
        c.colorPen9552.SetValue(black ? 0 : 1);
        c.pen9550.UpdateFromMembers();
        // The black pen forces greyscale on, and penChanged_ remembers it. Going back to the
        // colour pen clears greyscale once only, so a greyscale chosen later with the colour pen
        // is kept.
        if (black) {
            c.greyscale9084.SetValue(1);
            penChanged_ = 1;
        } else if (penChanged_) {
            c.greyscale9084.SetValue(0);
            penChanged_ = 0;
        }
        c.greyscale9084.UpdateDisplay();
        s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kInkWarning, On(c.warning9553));
    }
    if (IsClass(1, 0) && !IsClass(0, 0)) {
        // Sepia and grey count only while the colour sliders are on; sepia is tested first and
        // wins if both are set.
        s.priv.pdmColorMode = On(c.colorSlider9304) && On(c.sepia9306) ? 8
                              : On(c.colorSlider9304) && On(c.grey9305) ? 1
                                                                        : 0;
        return;
    }
    if (!pens) {
        s.priv.pdmColorMode = On(c.greyscale9084) ? 1 : 0;
        return;
    }
    if (On(c.colorPen9552))
        s.priv.pdmColorMode = On(c.greyscale9084) ? 1 : 0;
    else if (On(c.blackPen9551))
        s.priv.pdmColorMode = 1;
}

// The checked button asks for neither of dialog 4400's answers; cleared, the dialog's answer.
void CSettingsSheet::OptionsFromButton()
{
    WORD flags = settings_->priv.pdmFlags;
    // Both bits are cleared first, so the image never carries the two answers together. A dialog
    // value without kKeepPageSize counts as kEnlargePage.
    flags &= static_cast<WORD>(~(kKeepPageSize | kEnlargePage));
    if (!On(controls_.options9204))
        flags |= (controls_.options9204.GetDialogValue() & kKeepPageSize) != 0 ? kKeepPageSize : kEnlargePage;
    settings_->priv.pdmFlags = flags;
}

void CSettingsSheet::CopiesAndCollationFromControls(WORD layoutId)
{
    SheetControls& c = controls_;
    SHEETSETTINGS& s = *settings_;
    s.dmCopies = c.copies9111.GetValue();
    c.copiesLabel9113.SetTextId(c.copiesLink.GetFirstValue() > 1 ? 1244 : 1405);
    c.copiesLabel9113.UpdateDisplay();
    // Class (0,0) follows the mirror check in every layout. Class (1,0) mirrors layout 3467
    // regardless of the check and follows it only in 3462 and 3464; other classes do not mirror.
    bool bit2 = false;
    if (IsClass(0, 0))
        bit2 = On(c.check9237);
    else if (IsClass(1, 0))
        bit2 = layoutId == 3467 || ((layoutId == 3462 || layoutId == 3464) && On(c.check9237));
    // The media with name 293 overrules layout and check, so this test comes last.
    if (capabilities_->MediaTypeNameId(s.priv.pdmMediaType) == 293)
        bit2 = false;
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kMirror, bit2);
    const int collate = c.collate9440.GetValue();
    if (collate == 1) {
        s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kCollate, true);
        // The private flag keeps the person's choice even for a single copy, while dmCollate is
        // set only when there is more than one copy to collate. A control value other than 0 or 1
        // leaves both fields alone.
        s.dmCollate = s.dmCopies > 1 ? 1 : 0;
    } else if (collate == 0) {
        s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kCollate, false);
        s.dmCollate = 0;
    }
}

void CSettingsSheet::NupAndLevelsFromControls()
{
    SheetControls& c = controls_;
    SHEETSETTINGS& s = *settings_;
    const int order = c.nupOrderChoice9217.GetValue();
    // The order sits in the top two bits and the pages code below: order 2 with code 3 gives 0x80
    // | 0x03 = 0x83. An order outside 0 to 3 is stored as 0.
    s.priv.pdmNup = static_cast<BYTE>(((order >= 0 && order <= 3 ? order : 0) << 6) |
                                      NupCode(c.pagesPerSheet9219.GetValue()));
    // Stored the other way round: a set control gives 0.
    s.priv.pdmOption9081 = On(c.option9081) ? 0 : 1;
    // Each level takes four bits. Values 5, 2 and 7 in 9300, 9301 and 9302 give 0x7520; the lowest
    // four bits are kept except on class (1,0), which fills them from 9303.
    DWORD levels = s.priv.pdmLevels & ~0xFFF0u;
    levels |= static_cast<DWORD>(c.level9300.GetValue() & 0xF) << 8;
    levels |= static_cast<DWORD>(c.level9301.GetValue() & 0xF) << 4;
    levels |= static_cast<DWORD>(c.level9302.GetValue() & 0xF) << 12;
    if (IsClass(1, 0)) {
        levels = (levels & ~0xFu) | static_cast<DWORD>(c.level9303.GetValue() & 0xF);
        s.priv.pdmOptionsLevel = static_cast<BYTE>(c.level9153.GetValue());
    }
    s.priv.pdmLevels = levels;
    int seconds = static_cast<WORD>(c.dryTime9161.GetValue());
    // A time above the limit falls back to the default, not to the limit.
    if (seconds > kMaxDrySeconds)
        seconds = kDefaultDrySeconds;
    // The top bit is set while control 9163 is off: 10 seconds are stored as 0x800A, or as 0x000A
    // with it on.
    s.priv.pdmDryTime = static_cast<WORD>(seconds | (On(c.dryTimeOff9163) ? 0 : 0x8000));
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kOption9168, On(c.option9168));
    s.priv.pdmFlags = WithBit(s.priv.pdmFlags, kPageBorders, On(c.check9450));
}

// "Print on both sides" decides on class (0,0) in every layout, the layout modes on class (1,0)
// alone.
void CSettingsSheet::DuplexFromControls(WORD layoutId)
{
    SheetControls& c = controls_;
    WORD& duplex = settings_->priv.pdmDuplex;
    // Class (0,0) is tested first, so it wins for a printer that also passes as class (1,0). A
    // printer of neither class keeps the duplex value it came with.
    if (!IsClass(0, 0)) {
        if (IsClass(1, 0))
            DuplexFromModes(layoutId);
        return;
    }
    if (On(c.twoSided9266))
        duplex = On(c.binding9268) ? 2 : 3;
    else
        duplex = 1;
}

// The mode check offers two-sided printing outside the plain layout; a mode box picks the
// binding, and with neither box set the binding stays.
void CSettingsSheet::DuplexFromModes(WORD layoutId)
{
    SheetControls& c = controls_;
    WORD& duplex = settings_->priv.pdmDuplex;
    // Layout 3461 is one-sided whatever the boxes say, and layout 3466 does not need the mode
    // check 9467.
    if (layoutId == 3461 || (layoutId != 3466 && !On(c.mode9467)))
        duplex = 1;
    else if (On(c.mode9468))
        duplex = 3;
    else if (On(c.mode9469))
        duplex = 2;
}
