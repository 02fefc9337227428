#pragma once
// The dialog that confirms a Quick Set's save or rename: whether the set is public and
// whether it belongs to the current application. Template 3315 offers the public choice to an
// administrator saving a new set; 3316 serves a rename and every other user.
#include "ui/kit/modal_dialog.h"

class CQuickSetStore;

class CQuickSetPublicCheck : public CCheckButton {};

// Shows the name being saved; the user does not edit it here.
class CQuickSetNameField : public CControl {
public:
    virtual void SetName(const WCHAR* text);
};

class CQuickSetSaveDialog : public CModalDialog {
public:
    enum Item : short {
        kPictureItem = 3338,
        kHelpItem = 3322,
        kBindItem = 3318,
        kPublicItem = 3319,
        kNameItem = 3320,
    };
    static constexpr WORD kAdministratorTemplate = 3315;
    static constexpr WORD kPlainTemplate = 3316;

    // The out-flags are written only when bindToAppOut and isPrivateOut are both given.
    CQuickSetSaveDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                        CMonitorClient* monitor, short helpTopic, CQuickSetStore* store, int isRename,
                        int* bindToAppOut, int* isPrivateOut, int* confirmedOut, const WCHAR* name);
    ~CQuickSetSaveDialog() override;

    static INT_PTR QuickSetSaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BindControls() override;
    virtual void StoreControls();
    WORD GetTemplateId() const { return templateId_; }

private:
    void OnInitDialog(HWND window);

    CBitmapControl picture_;
    CQuickSetPublicCheck bindCheck_;
    CQuickSetPublicCheck publicCheck_;
    CQuickSetNameField nameField_;
    CQuickSetStore* store_;
    int isRename_;
    const WCHAR* name_;
    int* bindToAppOut_;
    int* isPrivateOut_;
    int* confirmedOut_;
};
