#pragma once
// Radio groups: a group box keeping a set of member buttons with exactly one selected, and
// the settings sheet's variants that move a linked control's enabled state or show and
// reset the colour sliders with the selection.
#include "ui/kit/static_controls.h"
#include "ui/kit/wnd_map.h"

// A member whose selection enables a control of its own (the Ex group moves it).
class CLinkedMember {
public:
    virtual ~CLinkedMember() = default;
    virtual CControl* GetLinkedControl() = 0;
};

class CRadioGroup;

// A per-page control that depends on a group and registers it.
class CGroupClient {
public:
    virtual ~CGroupClient() = default;
    virtual void SetRadioGroup(CRadioGroup* group) = 0;
};

// What the list group tells about colour-mode changes (the settings sheet's picture strip).
class CColorPartner {
public:
    virtual ~CColorPartner() = default;
    virtual void UpdateColorSliders() = 0;
    virtual void ShowGrayPicture() = 0;
    virtual void ShowSixteenColorPicture() = 0;
    virtual void ShowSepiaPicture() = 0;
    virtual void ShowColorPicture() = 0;
    // The partner keeps the sliders it re-reads.
    virtual void RegisterSlider(CControl* slider) = 0;
};

class CRadioGroup : public CGroupControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* target) override;
    void OnSetFocus() override;
    using CGroupControl::Init;

    virtual void AddMember(CControl* member);
    virtual int HasMember(CControl* member);
    virtual void OnMemberAttached(CControl* member);
    virtual void SelectById(short itemId);
    virtual void OnMemberClicked(CControl* member);
    virtual void UpdateFromMembers();
    virtual CControl* GetSelected();
    virtual void EnableAllMembers();
    virtual void RepaintDisabledMembers();
    virtual void Select(CControl* member);
    virtual void DisableById(short itemId);
    virtual void DisableMember(CControl* member);
    virtual void EnableById(short itemId);
    virtual void EnableMember(CControl* member);
    virtual CControl* FindMemberById(short itemId);

protected:
    CRadioMemberMap members_;
    CControl* selected_ = nullptr;
};

class CRadioGroupEx : public CRadioGroup {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CControl* target, CGroupClient* const* first,
                      CGroupClient* const* second, CGroupClient* const* third);
    void OnMemberClicked(CControl* member) override;
    using CRadioGroup::Init;
};

class CRadioGroupList : public CRadioGroup {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CControl* target, CColorPartner* partner);
    virtual void AddListMember(CControl* member);
    virtual void SetLinkedControl(CControl* control);
    virtual void ShowListMembers(int visible, int enabled);
    virtual void OnSelectionChanged(CControl* member);
    virtual CControl* FindListMember(short keyId);
    void OnMemberClicked(CControl* member) override;
    void UpdateFromMembers() override;
    void Select(CControl* member) override;
    using CRadioGroup::Init;

    void SetNotify(short notify) { notify_ = notify; }
    short GetNotify() const { return notify_; }
    CColorPartner* GetColorPartner() const { return partner_; }
    CControl* GetLinkedControl() const { return linked_; }

private:
    CColorPartner* partner_ = nullptr;
    CControl* linked_ = nullptr;
    CControlMap listMembers_;
    short notify_ = 0;
};
