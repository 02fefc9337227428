#include "ui/sheet/pictures/setting_pictures.h"

#include "ui/kit/dialog_base.h"
#include "ui/sheet/pictures/picture_strip.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr int kPreviewBaseItem = 4070;
constexpr short kPortraitItem = 3716;
constexpr short kLandscapeItem = 3717;

} // namespace

void CSettingPicture::Configure(WORD drawFlag, PictureClick click)
{
    drawFlag_ = drawFlag;
    click_ = click;
}

void CSettingPicture::DrawThroughSheet(const DRAWITEMSTRUCT* item)
{
    auto* sheet = dynamic_cast<CSettingsSheet*>(owner_);
    if (!sheet || !IsBound() || !GetParentHwnd())
        return;
    // The sheet fills the first pointer only; the preview draws into the item the flag chooses.
    const PREVIEWTARGETS targets{GetSysColor(COLOR_BTNFACE), item, nullptr, nullptr, nullptr, nullptr, nullptr};
    sheet->DrawPicture(GetParentHwnd(), kPreviewBaseItem, static_cast<short>(drawFlag_), &targets);
}

void CSettingPicture::OnDrawItem(DRAWITEMSTRUCT* item) { DrawThroughSheet(item); }
void CSettingPicture::Redraw() { DrawThroughSheet(nullptr); }

void CSettingPicture::OnClick(int activate)
{
    if (activate != 1)
        return;
    if (click_ == PictureClick::Orientation && orientation_) {
        CControl* selected = orientation_->GetSelected();
        const short item = selected ? selected->GetItemId() : 0;
        if (item == kPortraitItem || item == kLandscapeItem)
            if (CControl* other = orientation_->FindMemberById(item == kPortraitItem ? kLandscapeItem : kPortraitItem))
                orientation_->OnMemberClicked(other);
    } else if (click_ == PictureClick::Unit && strip_) {
        strip_->SetUnits(strip_->GetUnits() == 1 ? 0 : 1);
        strip_->UpdatePictureVisibility();
    }
}

// The photograph is painted by its own page's drawing; the preview library draws the rest.
void CPicture9806::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (photograph_ == 0)
        CSettingPicture::OnDrawItem(item);
}

void CPicture9806::Redraw()
{
    if (photograph_ != 0) {
        if (GetHwnd())
            InvalidateRect(GetHwnd(), nullptr, TRUE);
        return;
    }
    CSettingPicture::Redraw();
}
