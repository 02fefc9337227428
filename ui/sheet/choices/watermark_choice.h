#pragma once
// The watermark choice: no watermark or one of the named watermarks; its check button works
// only while a watermark is chosen, and layouts that print none switch it off.
#include "ui/sheet/choices/paper_choice.h"

class CWatermarkChoice : public CPaperChoice {
public:
    void Init(CSettingsSheet* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short kind, CChoiceList* list, CLayoutGroup* coordinator, CControl* check,
              CControl* dialogButton);
    using CPaperChoice::Init;
    void Refresh() override;
    void OnLayoutChanged(WORD layoutId, int phase) override;
    // The index of the watermark showing the text; 0 when none does.
    short FindIndexOfText(const WCHAR* text);
    CControl* GetDialogButton() const { return dialogButton_; }

private:
    CControl* check_ = nullptr;
    CControl* dialogButton_ = nullptr;
};
