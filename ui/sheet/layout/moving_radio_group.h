#pragma once
// The layout group (key 9420): holds the sheet's current layout id, shows its name as the
// group caption (or the fitted-page picture for 3462), and hands every layout change to the
// controls registered with it, then to the layout coordinator.
#include <vector>

#include "ui/kit/bitmap_controls.h"
#include "ui/kit/static_controls.h"
#include "ui/sheet/layout/layout_member.h"

class CLayoutGroup;

class CMovingRadioGroup : public CGroupControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* target) override;
    using CGroupControl::Init;
    void OnMouseMove() override;

    void AddCheck(CLayoutMember* control) { checks_.push_back(control); }
    void SetMouseMovePartner(CControl* control) { mouseMovePartner_ = control; }
    void SetCoordinator(CLayoutGroup* coordinator) { coordinator_ = coordinator; }
    void AddRadioGroup(CLayoutMember* group) { radioGroups_.push_back(group); }
    void SetLayoutPicture(CBitmapControl* picture, CLayoutMember* member);
    void SetTileButton(CLayoutMember* button) { tileButton_ = button; }
    void AddNumEdit(CLayoutMember* control) { numEdits_.push_back(control); }
    void AddScroll(CLayoutMember* control) { scrolls_.push_back(control); }
    // Told last, once the controls it frames follow the layout.
    void AddFramingBox(CLayoutMember* box) { framingBoxes_.push_back(box); }
    void RemoveRadioGroup(CLayoutMember* group);
    void RemoveCheck(CLayoutMember* control);

    // A quick change: caption and phase 0 only; the caller stores the layout first.
    void ShowLayout(WORD layoutId);
    // A full change: phase 2 to every receiver, then phase 1, the caption, and the owner told.
    void SetLayout(WORD layoutId);
    // Takes the layout id of the layout choice's current item.
    void TakeLayoutQuick(WORD layoutId);
    void TakeLayout(WORD layoutId);
    void NotifyLayout(WORD layoutId, int phase);
    WORD GetLayout() const { return layout_; }
    void NotifyOwner();

private:
    void ShowCaption(WORD layoutId);
    static void Notify(const std::vector<CLayoutMember*>& members, WORD layoutId, int phase);

    WORD layout_ = 0;
    CControl* mouseMovePartner_ = nullptr;
    CLayoutGroup* coordinator_ = nullptr;
    CBitmapControl* layoutPicture_ = nullptr;
    CLayoutMember* pictureMember_ = nullptr;
    CLayoutMember* tileButton_ = nullptr;
    std::vector<CLayoutMember*> checks_;
    std::vector<CLayoutMember*> radioGroups_;
    std::vector<CLayoutMember*> numEdits_;
    std::vector<CLayoutMember*> scrolls_;
    std::vector<CLayoutMember*> framingBoxes_;
};
