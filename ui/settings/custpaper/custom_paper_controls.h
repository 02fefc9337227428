#pragma once
// The custom paper dialog's controls: the owner-drawn name box of stored papers, the
// Save/Delete/Rename button, the unit button, and the width and height as measurement text in
// an edit field with a scroll bar beside it. Sizes are held in 1/300 inch and shown in inches
// (unit 1) or millimetres (unit 0).
#include "ui/kit/control_links.h"
#include "ui/kit/name_list.h"
#include "ui/kit/numeric_controls.h"
#include "ui/kit/static_controls.h"

class CCustomPaperStore;

class CCustomPaperListBox : public CListControl {
public:
    // A stored paper chosen: its name, size and unit fill the dialog; the button offers Delete.
    void Refresh() override;
    // Typing a name turns Delete into Rename.
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetStore(CCustomPaperStore* store) { store_ = store; }
    CCustomPaperStore* GetStore() const { return store_; }

private:
    CCustomPaperStore* store_ = nullptr;
};

class CCustomPaperSaveButton : public CActionButton {
public:
    void OnClick(int activate) override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CListControl* list, CControl* printerWideCheck);
    using CActionButton::Init;
    void SetStore(CCustomPaperStore* store) { store_ = store; }
    CCustomPaperStore* GetStore() const { return store_; }
    // A locked button stays disabled whatever is chosen or typed: the user may save nothing.
    void SetLocked(bool locked);
    void SetEnabled(int flag) override;

private:
    void DeleteChosen(CCustomPaperListBox& names);
    void SaveTyped(CCustomPaperListBox& names);
    bool IsPrinterWideWanted();
    // 1 for a printer-wide paper, 0 for a user's; at 32 papers of the kind there is no room.
    bool HasRoom(bool printerWide);
    int AskToReplace();

    CCustomPaperStore* store_ = nullptr;
    CControl* check_ = nullptr;
    CListControl* names_ = nullptr;
    bool locked_ = false;
};

// Links an edit with its scroll bar and switches both to another unit.
class CCustomPaperUnitLink : public CControlLinkEx {
public:
    void SwitchUnit(int unit);
};

class CCustomPaperSizeEdit : public CRangeNumEdit {
public:
    void UpdateDisplay() override;
    void ReadWindowState() override;
    void SetValue(int value) override;
    int AcceptChar(WCHAR character) override;
    int CheckInsert(WCHAR character) override;
    void ReadAndNotify(int notify) override;
    void OnPartnerChanged(int value) override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short minimum, short maximum, short stepped, CControlLink* link, int unit,
              CCustomPaperStore* store);
    using CRangeNumEdit::Init;
    void SetValueText(int value);
    // The value becomes the text's, kept in range, and the text is written again from it.
    void Normalize();
    // The text is read in the old unit and written again in the new one.
    void SwitchUnit(int unit);

private:
    bool TextAsTyped(WCHAR character, size_t readChars, std::u16string* text);

    int unit_ = 1;
    CCustomPaperStore* store_ = nullptr;
    CControlLink* link_ = nullptr;
    WCHAR text_[121] = {};
};

class CCustomPaperScroll : public CRangeScroll {
public:
    // Codes 0 and 2 step up on a vertical bar and down on a horizontal one, 1 and 3 the
    // reverse; 4 and 5 take the thumb's position.
    void OnScroll(WPARAM wParam, LPARAM lParam, int vertical) override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short minimum, short maximum, short lineStep, short stepped, CControlLink* link, int unit,
              CCustomPaperStore* store);
    using CRangeScroll::Init;
    void StepUp(int large);
    void StepDown(int large);
    void SetUnit(int unit) { unit_ = unit; }

private:
    void Take(int value);

    int unit_ = 1;
    CCustomPaperStore* store_ = nullptr;
    CControlLink* link_ = nullptr;
};

class CCustomPaperButton : public CPushButton {
public:
    void OnClick(int activate) override;
    void Init(int unit, CCustomPaperUnitLink* width, CCustomPaperUnitLink* height, CStaticControl* widthLabel,
              CStaticControl* heightLabel);
    using CPushButton::Init;
    void ShowUnit(int unit);
    int GetUnit() const { return unit_; }
    void SetUnit(int unit) { unit_ = unit; }

private:
    int unit_ = 1;
    CCustomPaperUnitLink* links_[2] = {};
    CStaticControl* labels_[2] = {};
};

// A size edit or scroll bar being changed: the button goes back to Save and the name box
// offers the untitled name.
void StartNewCustomPaper(CCustomPaperStore* store, CDialogBase* owner);

// An error message of the custom paper dialog: text `textId` with the dialog's problem caption,
// from the owner's monitor client, with no owner window.
void ShowCustomPaperError(CDialogBase* owner, WORD textId);
