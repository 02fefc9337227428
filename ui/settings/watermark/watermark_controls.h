#pragma once
// The controls only the watermark dialog uses. Each keeps its partners and the watermark store;
// after a change it repaints the preview and tells the dialog, which hands the control's key to
// the store so that the selected watermark follows.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/choice_list.h"
#include "ui/kit/name_list.h"
#include "ui/kit/numeric_controls.h"
#include "ui/kit/radio_group.h"
#include "ui/settings/watermark/watermark_record.h"

class CControlLink;
class CWatermarkStore;
class CWatermarkNameList;
class CFeatureButton;
class CWatermarkPreview;

// Repaints the preview, erased first; nothing without one.
void RepaintPreview(CControl* preview);

// A one-line text of at most 44 characters.
class CTextEdit : public CControl {
public:
    void Attach() override;
    void UpdateDisplay() override;
    void ReadWindowState() override;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnKillFocus() override { Refresh(); }

    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, int maxLength);
    virtual void SetMaxLength(int maxLength);
    // Texts of 45 characters or more are refused.
    virtual void SetValueText(const WCHAR* text);
    virtual const WCHAR* GetValueText() const { return value_; }
    virtual void SetDefaultText(const WCHAR* text);
    virtual const WCHAR* GetDefaultText() const { return default_; }
    void ResetToDefault() override;
    virtual void CopyValue(WCHAR* out, int chars) const;
    virtual int AcceptChar(WCHAR character);
    virtual int InsertChar(WCHAR character);
    using CControl::Init;

protected:
    // The edit line as the window shows it, at most `chars` − 1 characters.
    std::u16string WindowText(int chars);

    WCHAR value_[kWatermarkTextChars] = {};
    WCHAR default_[kWatermarkTextChars] = {};
    int maxLength_ = kWatermarkTextChars;
};

class CWatermarkList;

// The selected watermark's text: typing over a built-in entry makes a new watermark of the
// user's; typing over one of the user's renames it.
class CWatermarkTextEdit : public CTextEdit {
public:
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CWatermarkList* list, CWatermarkNameList* names, CFeatureButton* deleteButton,
              CFeatureButton* newButton, CWatermarkPreview* preview);
    void SetSelection(int count);
    void SetWindowText(const WCHAR* text);
    void SetStore(CWatermarkStore* store) { store_ = store; }
    // The edit reported a change of its text.
    void OnTextChanged();
    void SetTypedFlag(int typed) { typed_ = typed; }
    using CTextEdit::Init;

private:
    // The position of the list's entry, after New has made one for a built-in entry.
    short EnsureUserEntry();
    void AfterEdit(short position);

    CWatermarkStore* store_ = nullptr;
    CWatermarkList* list_ = nullptr;
    CWatermarkNameList* names_ = nullptr;
    CFeatureButton* delete_ = nullptr;
    CFeatureButton* new_ = nullptr;
    CWatermarkPreview* preview_ = nullptr;
    int typed_ = 1;
};

// Hue, shade and style: a new choice repaints the preview and tells the dialog.
class CWatermarkListBase : public CChoiceControl {
public:
    void Refresh() override;
    void SetPreview(CControl* preview) { preview_ = preview; }

protected:
    CControl* preview_ = nullptr;
};

// The watermarks: choosing one shows it in the dialog and its text in the edit.
class CWatermarkList : public CWatermarkListBase {
public:
    void Refresh() override;
    void SetDeleteButton(CFeatureButton* button) { delete_ = button; }
    void SetTextEdit(CWatermarkTextEdit* edit) { edit_ = edit; }
    short GetCount();
    void GetItem(WCHAR* name, short* value, short* secondValue, short index);
    CWatermarkNameList* GetNames();
    // The entry's shown name: a built-in entry's string, empty without a monitor client.
    std::u16string NameAt(short index);
    void ShowInTextEdit();
    void SetStore(CWatermarkStore* store) { store_ = store; }

private:
    CFeatureButton* delete_ = nullptr;
    CWatermarkTextEdit* edit_ = nullptr;
    CWatermarkStore* store_ = nullptr;
};

// The font faces.
class CWatermarkListBox : public CListControl {
public:
    void Refresh() override;
    void SetPreview(CControl* preview) { preview_ = preview; }

private:
    CControl* preview_ = nullptr;
};

class CFeatureButton : public CPushButton {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CWatermarkList* list, CWatermarkNameList* names, CWatermarkTextEdit* edit,
              CFeatureButton* other, CControl* preview);
    int GetInitialSelection() const { return initialSelection_; }
    using CPushButton::Init;

protected:
    bool HasPartners() const { return list_ && names_ && edit_ && other_; }

    CWatermarkList* list_ = nullptr;
    CWatermarkNameList* names_ = nullptr;
    CWatermarkTextEdit* edit_ = nullptr;
    CFeatureButton* other_ = nullptr;
    CControl* preview_ = nullptr;
    int initialSelection_ = 0;
};

class CMarkNewButton : public CFeatureButton {
public:
    void OnClick(int activate) override;
    void SetStore(CWatermarkStore* store) { store_ = store; }
    static const char* GetClassName() { return "CMarkNewButton"; }

private:
    CWatermarkStore* store_ = nullptr;
};

class CFeatureDeleteButton : public CFeatureButton {
public:
    void OnClick(int activate) override;
    void SetStore(CWatermarkStore* store) { store_ = store; }
    static const char* GetClassName() { return "CFeatureDeleteButton"; }

private:
    CWatermarkStore* store_ = nullptr;
};

class CWatermarkCheck : public CCheckButton {
public:
    void OnClick(int activate) override;
};

// Diagonal, horizontal or a custom angle; the angle's edit and scroll bar take input only
// for the custom angle.
class CWatermarkRadioGroup : public CRadioGroup {
public:
    void OnMemberClicked(CControl* member) override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* target, CControlLink* angleLink, CWatermarkPreview* preview);
    using CRadioGroup::Init;

private:
    CControlLink* angleLink_ = nullptr;
    CWatermarkPreview* preview_ = nullptr;
};

class CWatermarkScroll : public CRangeScroll {
public:
    void OnScroll(WPARAM wParam, LPARAM lParam, int vertical) override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short minimum, short maximum, short lineStep, short stepped, CControlLink* link,
              CWatermarkPreview* preview);
    using CRangeScroll::Init;

private:
    CControlLink* link_ = nullptr;
    CWatermarkPreview* preview_ = nullptr;
};

// The page with the watermark across it, as the dialog's values give it.
class CWatermarkPreview : public CBitmapControl {
public:
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, int orientation);
    void SetDirectionMode(int mode) { directionMode_ = mode; }
    void SetAngle(int angle) { angle_ = angle; }
    using CBitmapControl::Init;

private:
    int orientation_ = 1;
    int directionMode_ = 1;
    int angle_ = 0;
};
