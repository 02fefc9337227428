// The choice controls and the settings image: the option lists' selections from the image,
// the layout list and the layout-bound choices, and back.
#include "ui/sheet/settings_sheet.h"

#include <cstring>

#include "ui/driverui/capability_access.h"
#include "ui/sheet/sheet_flags.h"

namespace {

constexpr size_t kImageWatermarkTextChars = sizeof(SHEETPRIVATE::pdmWatermarkText) / sizeof(WCHAR);

constexpr short kResetLists[] = {9052, 9051, 9523, 9506, 9489, 9542, 9466, 9449, 9054, 9057, 9058, 9055, 9056, 9060,
                                 9059, 9051, 9061, 9524, 9507, 9490, 9543, 9215, 9562, 9563, 9217, 9218, 9216, 9221};

// The layout list's entry for a layout id; the list shows the layouts in this order.
int LayoutIndex(WORD layoutId, bool classOne, bool twoSided, int unchanged)
{
    switch (layoutId) {
    case 3461: return 0;
    case 3462: return 1;
    case 3463: return 2;
    case 3464: return 3;
    case 3465: return 4;
    case 3466: return 5;
    case 3467: return classOne ? (twoSided ? 6 : 4) : unchanged;
    case 3468: return twoSided ? 7 : 5;
    default: return 0;
    }
}

// Poster sizes 2..6 and the poster choice's entries.
int PosterIndex(WORD size)
{
    switch (size) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 0;
    default: return 1;
    }
}

WORD PosterSize(int index)
{
    switch (index) {
    case 0: return 6;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: return 2;
    }
}

} // namespace

void CSettingsSheet::ChoicesFromSettings(int reset)
{
    SheetControls& c = controls_;
    const SHEETSETTINGS& s = *settings_;
    // The media is chosen from the whole list; the two-sided filter follows the record after.
    c.media9053.NarrowMedia(0);
    optionLists_.SelectFromSettings(settings_);
    if (reset)
        for (short key : kResetLists)
            if (CPaperChoice* choice = layoutCoordinator_.FindMember(key))
                choice->SetList(optionLists_.GetListForKey(key, 0));
    const WORD layoutId = LayoutIdOfImage();
    const bool classOne = IsClass(1, 0) && !IsClass(0, 0);
    c.layoutChoice9403.SetValue(
        LayoutIndex(layoutId, classOne, twoSidedAllowed_ != 0, c.layoutChoice9403.GetValue()));
    c.media9400.UpdateFromMembers();
    layoutCoordinator_.Recompute(layoutId);
    KeepTheMediaOverTwoSided();
    const int code = s.priv.pdmNup & 0x3F;
    if (code >= 1 && code <= 6)
        c.nupOrderChoice9217.SetValue((s.priv.pdmNup >> 6) & 3);
    c.posterChoice9218.SetValue(PosterIndex(s.priv.pdmPosterSize));
    const WORD order = s.priv.pdmPageOrder;
    static constexpr int kOrderChoice[] = {0, 2, 1, 0, 2, 1};
    c.pageOrderChoice9216.SetValue(order <= 5 ? kOrderChoice[order] : 0);
    // The text sits unaligned in the image: it is compared from an aligned copy.
    WCHAR text[kImageWatermarkTextChars] = {};
    std::memcpy(text, s.priv.pdmWatermarkText, sizeof text - sizeof(WCHAR));
    const bool watermark = (s.priv.pdmFlags & sheet_flags::kWatermark) != 0;
    c.watermark9221.SetValue(watermark ? c.watermark9221.FindIndexOfText(text) : 0);
    c.layoutChoice9403.PassLayoutQuick();
    c.media9053.NarrowMedia(c.twoSided9266.GetValue() != 0 ? 1 : 0);
    c.media9053.UpdateAll();
    if (IsClass(0, 2)) {
        c.media9053.SetList(optionLists_.GetListForKey(9053, 0));
        c.media9053.FilterMedia(c.twoSided9266.GetValue());
    } else if (reset) {
        c.media9053.SetList(optionLists_.GetListForKey(9053, 0));
    }
    const bool differs = c.sheet9524.IsEnabled() && c.sheet9524.IsVisible() &&
                         c.paper9523.GetValue() != c.sheet9524.GetValue();
    c.paper9523.SetPartnerMode(differs ? 1 : 0);
    c.paper9523.SetEnabled(1);
}

// A record can hold two-sided printing with a media that two-sided printing does not offer
// (saved while the list still offered every media): the media names the paper loaded, so it
// stays, and the print is one-sided.
void CSettingsSheet::KeepTheMediaOverTwoSided()
{
    SheetControls& c = controls_;
    if (c.twoSided9266.GetValue() == 0 || c.media9053.ListedMediaTakesBothSides())
        return;
    settings_->priv.pdmDuplex = 1;
    for (CControl* check : {static_cast<CControl*>(&c.twoSided9266), static_cast<CControl*>(&c.binding9268)}) {
        check->SetValue(0);
        check->UpdateDisplay();
    }
}

void CSettingsSheet::ChoicesToSettings(WORD layoutId)
{
    SHEETSETTINGS& s = *settings_;
    // A fitted page takes its papers from the lists in view: "More sheet papers" shows others.
    const int alternate = layoutId == 3462 && controls_.alternate9520.GetValue() == 1 ? 1 : 0;
    s.dmPaperSize = optionLists_.GetLayoutPaper(layoutId, alternate);
    s.priv.pdmPaperSizeCopy = static_cast<WORD>(s.dmPaperSize);
    s.priv.pdmMediaType = optionLists_.GetMediaForLayout(layoutId);
    s.dmDefaultSource = optionLists_.GetBinForLayout(layoutId);
    s.priv.pdmTargetPaper = optionLists_.GetTargetPaper(alternate, s.priv.pdmLayout);
    // The tray check may have moved the source to the first tray.
    if (IsClass(0, 2)) {
        CheckTrayMedia();
        s.dmDefaultSource = optionLists_.GetBinForLayout(layoutId);
    }
}

void CSettingsSheet::PosterFromControls()
{
    SheetControls& c = controls_;
    SHEETSETTINGS& s = *settings_;
    const int index = c.posterChoice9218.GetValue();
    s.priv.pdmPosterSize = PosterSize(index);
    if (index != 0)
        return;
    s.priv.pdmTileMask &= 3;
    const WORD layout = s.priv.pdmLayout;
    if (layout == 8 || layout == 256 || layout == 512) {
        CCapabilityAccess& caps = *capabilities_;
        s.priv.pdmLayout = caps.GetFitLayoutBit(caps.PaperSizeFromDevmode(static_cast<WORD>(s.dmPaperSize)),
                                                caps.PaperSizeFromDevmode(s.priv.pdmTargetPaper));
    }
}
