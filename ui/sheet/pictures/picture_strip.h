#pragma once
// CPictureStrip: keeps the seven per-page picture arrays in step: which pictures a page shows,
// which photograph 9806 shows, and the colour-slider levels that tint it.
#include "ui/kit/control.h"
#include "ui/kit/radio_group.h"
#include "ui/kit/wnd_map.h"
#include "ui/sheet/pictures/color_adjust.h"
#include "ui/sheet/pictures/setting_pictures.h"

inline constexpr int kPictureKinds = 7;
// The kind of picture 9806, which can show the sample photograph.
inline constexpr int kPhotographPicture = 5;

class CPictureStrip : public CControl, public CColorPartner {
public:
    // `pictures[k]` is the per-page array of picture 9801 + k.
    void Init(CDialogBase* owner, CSettingPicture* const* pictures, CPicture9806* photographs, WORD specialPage);
    using CControl::Init;

    void ShowPhotograph();
    void UpdatePictureVisibility();
    // Kind 0..6 for pictures 9801..9807.
    void ShowPictures(int kind, int on);
    void UpdateColorSliders() override;
    void TransformColor(BYTE& red, BYTE& green, BYTE& blue) const { adjust_.Apply(red, green, blue); }
    void RegisterSlider(CControl* slider) override { members_.AddMember(slider); }
    void ShowColorPicture() override { Show(2787, 0); }
    void ShowGrayPicture() override { Show(2788, 1); }
    void ShowSepiaPicture() override { Show(2787, 3); }
    void ShowSixteenColorPicture() override { Show(2789, 2); }
    int GetColorMode() const { return colorMode_; }
    int GetUnits();
    void SetUnits(int units);
    const CColorAdjust& Adjust() const { return adjust_; }

private:
    void Show(short imageId, int colorMode);
    bool IsSpecialPage(int page) const;
    CSettingPicture& Picture(int kind, int page) const;

    CSettingPicture* const* pictures_ = nullptr;
    CPicture9806* photographs_ = nullptr;
    WORD specialPage_ = 0;
    CColorAdjust adjust_;
    short levels_[3] = {2, 2, 2};
    CControlMap members_;
    short photograph_ = 2787;
    WORD pageIds_[21] = {};
    int colorMode_ = 0;
};
