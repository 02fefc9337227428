#pragma once
// The sheet's buttons that open its dialogs, start the printer services, explain a control in
// a message box, or open the hidden configuration menu from the printer picture. A dialog that
// cannot be made or is not ready is skipped as if it had closed unchanged.
#include <string>
#include <vector>

#include "ui/kit/bitmap_controls.h"
#include "ui/sheet/layout/layout_member.h"

class CChoiceControl;
class CPaperSizeChoice;
class COptionLists;
class CRadioGroup;
class CLayoutGroup;
class CSettingsSheet;
class CWatermarkChoice;

// What every launcher does around its dialog: nothing for a right click or an unbound button;
// afterwards the focus comes back and, where `tellOwner`, the sheet learns of a change.
class CLauncherButton : public CPushButton {
public:
    void OnClick(int activate) override;

protected:
    virtual bool TellsOwner() const { return true; }
    virtual void RunDialog() {}
    virtual void AfterDialog() {}
};

class CWatermarkDialogButton : public CLauncherButton {
public:
    void SetPartners(COptionLists* lists, CControl* orientation, CChoiceControl* choice, CControl* check);

protected:
    void RunDialog() override;
    void AfterDialog() override;

private:
    COptionLists* lists_ = nullptr;
    CControl* orientation_ = nullptr;
    CChoiceControl* choice_ = nullptr;
    CControl* check_ = nullptr;
};

class CDialog3605Button : public CLauncherButton {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CRadioGroup* group);
    using CLauncherButton::Init;

protected:
    bool TellsOwner() const override { return false; }
    void RunDialog() override;
};

class CMachineOptionsButton : public CLauncherButton {
protected:
    void RunDialog() override;
};

class CVersionButton : public CLauncherButton {
protected:
    void RunDialog() override;
};

class CCustomPaperDialogButton : public CLauncherButton {
public:
    void SetPaperChoice(CPaperSizeChoice* choice) { choice_ = choice; }

protected:
    void RunDialog() override;
    void AfterDialog() override;

private:
    CPaperSizeChoice* choice_ = nullptr;
};

// The tile selection of a poster; it opens only for a grid and a paper it can show.
class CTileDialogButton : public CPushButton, public CLayoutMember {
public:
    void SetPartners(COptionLists* lists, CControl* orientation, CControl* tiles);
    void OnClick(int activate) override;
    void ResetToDefault() override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

    struct Grid {
        int across;
        int down;
        WORD orientation;
    };
    // The grid for the tile-count choice's index and the page orientation.
    static Grid GridFor(int tileChoice, WORD orientation);

private:
    COptionLists* lists_ = nullptr;
    CControl* orientation_ = nullptr;
    CControl* tiles_ = nullptr;
};

// Dialog 4400's check: its dialog value carries the options the dialog edits.
class CDialog4400Button : public CCheckButton {
public:
    void SetPartners(CLayoutGroup* coordinator, CControl* layoutChoice, CWatermarkChoice* watermark);
    void OnClick(int activate) override;
    void SetDialogValue(WORD value) { dialogValue_ = value; }
    WORD GetDialogValue() const { return dialogValue_; }

private:
    CControl* layoutChoice_ = nullptr;
    CWatermarkChoice* watermark_ = nullptr;
    WORD dialogValue_ = 0;
};

// Explains its partner control in a message box.
class CInfoButton : public CBitmapControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, short captionId,
              int visible, int enabled, short imageId, CControl* partner);
    using CBitmapControl::Init;
    void OnClick(int activate) override;

private:
    short captionId_ = 0;
};

// The printer's picture: a click shows the version, Ctrl+Shift+click the hidden menu.
class CPrinterPicture : public CBitmapControl {
public:
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnClick(int activate) override;
};

class CSheetPushButton : public CPushButton {
public:
    void OnClick(int) override {}
};

// The printer services start as rundll32 with the services library's entry and the printer
// name, each one argument.
class CServicesButton : public CPushButton {
public:
    void OnClick(int activate) override;
};

// The argument vector that starts the printer services of `printer` from `driverDir`; empty
// when the command would not fit the 512 characters the services take.
std::vector<std::u16string> ServicesArguments(std::u16string_view rundll, std::u16string_view driverDir,
                                              std::u16string_view printer);
