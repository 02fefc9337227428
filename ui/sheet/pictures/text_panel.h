#pragma once
// The text panel (9406): the names of a choice list, one per line in grey, shown in place of
// the layout list while the page prints plainly.
#include <array>

#include "ui/kit/choice_list.h"

// The panel's text, in characters with the terminator; longer texts are cut.
inline constexpr int kTextPanelChars = 2000;

class CTextPanel : public CControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CChoiceList* list);
    using CControl::Init;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    // Joins the list's names, each followed by "\r".
    const WCHAR* BuildText();

private:
    CChoiceList* list_ = nullptr;
    std::array<WCHAR, kTextPanelChars> text_{};
};
