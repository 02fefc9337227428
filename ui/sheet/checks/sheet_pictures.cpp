/*
 * Keeps bitmaps in step with the page layout: Init creates the control, stores its layout group
 * and registers it there, and later layout changes go to the shared layout rule.
 */
#include "ui/sheet/checks/sheet_pictures.h"

#include "ui/driverui/util/ui_util.h"
#include "ui/sheet/layout/moving_radio_group.h"

void CSheetPicture::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                         int visible, int enabled, short imageId, CMovingRadioGroup* layoutGroup)
{
    CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, imageId);
    layoutGroup_ = layoutGroup;
    // The group pointer must already be stored, as the overrides register nothing without it.
    RegisterWithGroup();
}

void CSheetPicture::OnLayoutChanged(WORD layoutId, int phase) { ApplyLayoutRule(this, layoutId, phase); }

void CSheetPicture2::RegisterWithGroup()
{
    if (layoutGroup_)
        layoutGroup_->SetLayoutPicture(this, this);
}

void CSheetPictureButton::RegisterWithGroup()
{
    if (layoutGroup_)
        layoutGroup_->AddCheck(this);
}
