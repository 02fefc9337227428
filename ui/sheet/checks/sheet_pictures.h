#pragma once
// Bitmaps of the page-layout area that follow the layout rule: the picture buttons beside the
// layout checks and the fitted-page picture the layout group shows for layout 3462.
#include "ui/kit/bitmap_controls.h"
#include "ui/sheet/layout/layout_member.h"

class CMovingRadioGroup;

class CSheetPicture : public CBitmapControl, public CLayoutMember {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short imageId, CMovingRadioGroup* layoutGroup);
    using CBitmapControl::Init;
    void OnLayoutChanged(WORD layoutId, int phase) override;

protected:
    virtual void RegisterWithGroup() {}

    CMovingRadioGroup* layoutGroup_ = nullptr;
};

// Follows the layouts by its own rule; the one beside a check is told through the check too.
class CSheetPictureButton : public CSheetPicture {
protected:
    void RegisterWithGroup() override;
};

// The layout group's own picture.
class CSheetPicture2 : public CSheetPicture {
protected:
    void RegisterWithGroup() override;
};
