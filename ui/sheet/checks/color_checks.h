#pragma once
// The colour-adjustment checks: greyscale (9084), black only (9319), the colour-slider check
// (9304) with its two mode boxes, and the bind-time colour-mode initialiser of class (0,2).
// Each moves the three colour sliders of the colour group and the photograph the strip shows.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/radio_group.h"
#include "ui/sheet/checks/sheet_checks.h"

class CSheetCheck9;

// Greyscale (9084), held on while the black-only option 9319 is on.
class CSheetCheck8 : public CCheckButton {
public:
    // Registers with the black-only check, which keeps this as its partner.
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CSheetCheck9* blackOnly, CRadioGroupList* colorGroup);
    using CCheckButton::Init;
    void OnClick(int activate) override;
    void Refresh() override;

private:
    CSheetCheck9* blackOnly_ = nullptr;
    CRadioGroupList* colorGroup_ = nullptr;
};

class CColorSliderCheck;

// Black only (9319): on class (0,0) it takes the greyscale check with it; on class (1,0) it
// chooses the grey mode of the colour-slider check.
class CSheetCheck9 : public CCheckButton {
public:
    // Becomes the colour group's linked control.
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CRadioGroupList* colorGroup);
    using CCheckButton::Init;
    void SetGreyscale(CControl* greyscale) { greyscale_ = greyscale; }
    void SetColorSliderCheck(CColorSliderCheck* check) { sliderCheck_ = check; }
    void OnClick(int activate) override;

private:
    void OnClassOneClick(bool checked);

    CColorSliderCheck* sliderCheck_ = nullptr;
    CRadioGroupList* colorGroup_ = nullptr;
    CControl* greyscale_ = nullptr;
};

// The colour-slider check (9304): with its first box a grey photograph, with its second a
// sepia one, clear the colour photograph.
class CColorSliderCheck : public CCheckButton {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* firstBox, CControl* secondBox, CRadioGroupList* colorGroup);
    using CCheckButton::Init;
    void OnClick(int activate) override;
    void Refresh() override;
    CControl* FirstBox() const { return firstBox_; }
    CControl* SecondBox() const { return secondBox_; }

private:
    // Applies the mode the check and boxes show; returns 1 for a grey or sepia mode.
    int ApplyMode();

    CControl* firstBox_ = nullptr;
    CControl* secondBox_ = nullptr;
    CRadioGroupList* colorGroup_ = nullptr;
};

// Never bound to a window: brings the colour controls of class (0,2) in line with the
// settings image's colour mode.
class CSheetCheck17 : public CSheetCheck {
public:
    void Link(CDialogBase* sheet, CControl* greyscale, CControl* blackOnly, CRadioGroupList* colorGroup);
    // Runs only once all four partners are linked.
    void ApplyColorMode();

private:
    CDialogBase* sheet_ = nullptr;
    CControl* greyscale_ = nullptr;
    CControl* blackOnly_ = nullptr;
    CRadioGroupList* colorGroup_ = nullptr;
};
