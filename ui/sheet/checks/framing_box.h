#pragma once
// A group box with no key of its own that frames layout-bound controls: it shows while one of
// them shows, so a layout that hides them all leaves no empty box behind.
#include <vector>

#include "ui/kit/static_controls.h"
#include "ui/sheet/layout/layout_member.h"

class CMovingRadioGroup;

class CFramingBox : public CGroupControl, public CLayoutMember {
public:
    // The layout group tells the box after the controls it frames.
    void Init(CDialogBase* owner, short itemId, CMovingRadioGroup* layoutGroup, std::vector<CWndObject*> framed);
    using CGroupControl::Init;
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    std::vector<CWndObject*> framed_;
};
