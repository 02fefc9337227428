/*
 * Applies one state to the pictures of every page of the owner. Init must come first, as it stores
 * the picture arrays and page ids that the other methods index. The layout selection then decides
 * which kinds are visible, the chosen photograph goes to the special page, and slider positions
 * become levels for the colour adjustment. Without an owner the page loops do nothing.
 */
#include "ui/sheet/pictures/picture_strip.h"

#include "ui/driverui/capability_access.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/slider.h"

namespace {

constexpr int kUnitPictureKinds[] = {1, 4, 6}; // 9802, 9805, 9807
constexpr WORD kNormalLayout = 3461;

} // namespace

void CPictureStrip::Init(CDialogBase* owner, CSettingPicture* const* pictures, CPicture9806* photographs,
                         WORD specialPage)
{
    CControl::Init(owner, -1, 9800, 0, 0, 0, 1, 1);
    pictures_ = pictures;
    photographs_ = photographs;
    specialPage_ = specialPage;
    levels_[0] = levels_[1] = levels_[2] = 2;
    for (int page = 0; owner && page < owner->GetPageCount(); ++page) {
        photographs_[page].SetStrip(this);
        for (int kind : kUnitPictureKinds)
            Picture(kind, page).SetStrip(this);
    }
    // The ids must be loaded before ShowPhotograph below, which finds the special page by them.
    if (CCapabilityAccess* caps = owner ? owner->GetCapabilities() : nullptr)
        caps->GetPageIds(pageIds_);
    photograph_ = 2787;
    ShowPhotograph();
}

CSettingPicture& CPictureStrip::Picture(int kind, int page) const
{
    // Photographs are indexed through their own type; stepping through them with a base class
    // pointer would use the wrong element size.
    return kind == kPhotographPicture ? photographs_[page] : pictures_[kind][page];
}

bool CPictureStrip::IsSpecialPage(int page) const
{
    // A special page of 0 means there is none, and pages beyond the id table are ordinary.
    return specialPage_ != 0 && page < static_cast<int>(std::size(pageIds_)) && pageIds_[page] == specialPage_;
}

void CPictureStrip::ShowPhotograph()
{
    for (int page = 0; owner_ && page < owner_->GetPageCount(); ++page)
        if (IsSpecialPage(page))
            photographs_[page].SetImageId(photograph_);
}

void CPictureStrip::Show(short imageId, int colorMode)
{
    photograph_ = imageId;
    colorMode_ = colorMode;
    ShowPhotograph();
}

void CPictureStrip::ShowPictures(int kind, int on)
{
    for (int page = 0; owner_ && page < owner_->GetPageCount(); ++page) {
        CSettingPicture& picture = Picture(kind, page);
        const bool special = IsSpecialPage(page);
        // The special page shows the photograph whatever `on` says and hides the other kinds;
        // ordinary pages follow `on`. The photograph there is visible but disabled.
        const bool shown = kind == kPhotographPicture && special ? true : !special && on;
        picture.SetEnabled(shown && !special ? 1 : 0);
        picture.SetVisible(shown ? 1 : 0);
        picture.UpdateDisplay();
        if (shown)
            picture.Redraw();
    }
}

void CPictureStrip::UpdatePictureVisibility()
{
    if (!owner_ || owner_->GetChoiceSelection() != owner_->GetGroupSelection())
        return;
    const bool normal = owner_->GetGroupSelection() == kNormalLayout;
    // The normal layout shows kinds 5 and 6, other layouts kinds 0 to 4.
    for (int kind = 0; kind < kPictureKinds; ++kind)
        ShowPictures(kind, (kind >= kPhotographPicture) == normal ? 1 : 0);
}

void CPictureStrip::UpdateColorSliders()
{
    for (int i = 0; i < 3; ++i) {
        for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member)) {
            if (member->GetKeyId() != 9300 + i)
                continue;
            auto* slider = dynamic_cast<CSliderControl*>(member);
            const int low = slider ? slider->GetMin() : 0;
            const int high = slider ? slider->GetMax() : 8;
            // Scales the slider's range to -4..4 in whole numbers: 50 in 0..100 gives 0. An empty
            // range would divide by zero, so the earlier level is kept.
            if (high > low)
                levels_[i] = static_cast<short>((member->GetValue() - low) * 8 / (high - low) - 4);
        }
    }
    // Levels are stored in key order from 9300, while SetLevels takes the white point, 9302,
    // first.
    adjust_.SetLevels(levels_[2], levels_[1], levels_[0]);
}

int CPictureStrip::GetUnits() { return owner_ && owner_->GetSettings() ? owner_->GetSettings()->priv.pdmUnits : 0; }

void CPictureStrip::SetUnits(int units)
{
    if (owner_ && owner_->GetSettings())
        owner_->GetSettings()->priv.pdmUnits = static_cast<WORD>(units);
}
