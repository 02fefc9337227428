/*
 * Declares a family of dialog controls that build on one image-holding base. One branch keeps a
 * current and a default state for toggles, radio-group buttons and check boxes. Another draws
 * words that pass a click on to a different control through a focus link, and push buttons derive
 * straight from the base. A control is set up with one of the Init overloads, which tie it to its
 * dialog, page and item id. Derived classes re-export the inherited overloads with using
 * declarations, because declaring their own Init would otherwise hide them.
 */
#pragma once
// Controls drawn from a bitmap or icon of the module, two-state toggles, radio-group
// buttons, check boxes, owner-drawn check-box texts and push buttons.
#include "platform/module/resource.h"
#include "ui/kit/control.h"

class CRadioGroup;
class CFocusLink;

// One row of the bitmap table: the image id, its kind (0 bitmap, 1 icon) and whether its
// key colour is replaced by the dialog face colour.
struct IMAGEROW {
    // Two 16-bit fields and one 32-bit field pack into eight bytes with no padding; the assertion
    // below stops the build if an added field changes the row size.
    SHORT imageId;
    SHORT kind;
    int32_t keyColor;
};
static_assert(sizeof(IMAGEROW) == 8);

// The table the bitmap controls copy their rows from; the driver's UI tables provide it.
void SetBitmapTable(const IMAGEROW* rows, size_t count);

// COLORREF keeps red in its lowest byte, so 0x000080 is red 128 with no green or blue: a dark red,
// not navy.
inline constexpr COLORREF kKeyColor = 0x000080;

// The bitmap's key-colour pixels become `face`, through a mask made on the window's device
// context; nothing when the face is the key colour itself.
void ReplaceKeyColour(HWND window, HBITMAP bitmap, COLORREF face);

class CBitmapControl : public CControl {
public:
    ~CBitmapControl() override;

    void UpdateDisplay() override;
    int IsImageDrawn() override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;

    virtual int LoadImage(short imageId);
    virtual void SetImage(short imageId);
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short imageId);
    virtual void GetImageRow(IMAGEROW* out);
    virtual void ReplaceKeyColor();
    // The qualified call bypasses virtual dispatch, so a subclass that overrides the nine-argument
    // Init, as CToggleControl does, does not have its version run from here. Image id 0 is passed
    // for a control that names no image.
    void InitPlain(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                   int visible, int enabled)
    {
        CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, 0);
    }
    using CControl::Init;

    // Hands out the member handle itself, null as long as no bitmap has been set, so a caller must
    // not delete it.
    HBITMAP GetBitmap() const { return bitmap_; }

protected:
    HBITMAP bitmap_ = nullptr;
    HICON icon_ = nullptr;
    short imageId_ = 0;
    IMAGEROW row_{};
};

// The words stand in for a small button beside them. A press takes the mouse capture, so a release
// outside the words still arrives, and that release or a typed space activates the control at the
// first end of the link.
class CTextButton : public CBitmapControl {
public:
    ~CTextButton() override;

    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;

    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short imageId, CFocusLink* link);
    virtual void OnLButtonDown();
    virtual void OnLButtonUp();
    virtual void OnLButtonDblClk();
    virtual void OnChar(WCHAR character);
    using CBitmapControl::Init;

private:
    HFONT font_ = nullptr;
    int focusDrawn_ = 0;
    short captureCount_ = 0;
    CFocusLink* link_ = nullptr;
};

class CToggleControl : public CBitmapControl {
public:
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnClick(int activate) override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetDefault(int value) override;
    int GetDefault() override;
    void ResetToDefault() override;
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short imageId) override;
    using CBitmapControl::Init;

protected:
    short state_ = 0;
    short defaultState_ = 0;
};

class CToggleButton : public CToggleControl {
public:
    void Attach() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnClick(int activate) override;
    void ResetToDefault() override;

    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short imageId, CRadioGroup* group);
    using CToggleControl::Init;
    CRadioGroup* GetGroup() const { return group_; }

protected:
    // May stay null: a check box can be set up with no group at all.
    CRadioGroup* group_ = nullptr;
};

class CCheckBox : public CToggleButton {
public:
    void UpdateDisplay() override;
    void ReadWindowState() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnClick(int activate) override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;

    // Takes nine arguments like the inherited image overload and differs from it only in the last
    // type. A CRadioGroup pointer or nullptr selects this one and a short selects the image one,
    // while a literal 0 converts equally well to both and does not compile.
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CRadioGroup* group);
    using CToggleButton::Init;
};

class CLinkedCheckBox : public CCheckBox {
public:
    void SetEnabled(int flag) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnClick(int activate) override;

    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CRadioGroup* group, CFocusLink* link);
    using CCheckBox::Init;

private:
    // The same link object is given to the words beside the box, and clicks on them then reach
    // this control without a separate SetFirst call.
    CFocusLink* link_ = nullptr;
};

class CCheckButton : public CToggleControl {
public:
    // Replaces the eight-argument Init, so this two-state control takes neither a group nor an
    // image id.
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled) override;
    void UpdateDisplay() override;
    void ReadWindowState() override;
    int IsImageDrawn() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnClick(int activate) override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    using CToggleControl::Init;
};

class CPushButton : public CBitmapControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled) override;
    int IsImageDrawn() override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    using CBitmapControl::Init;
};
