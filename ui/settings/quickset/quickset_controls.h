#pragma once
// The Quick Set pair every settings page carries: the combo box that lists the sets and shows
// the current one (or "Untitled"), and the button beside it that saves, renames or deletes.
// What one page's pair shows, every page's pair shows.
#include "ui/kit/name_list.h"

class CQuickSetStore;

class CQuickSetCombo : public CListControl {
public:
    // An untitled combo reads "Untitled" once its window is filled.
    void Attach() override;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Refresh() override;
    virtual void SetUntitled(int flag) { untitled_ = flag; }
    virtual int IsUntitled() { return untitled_; }
    // Takes its list again and shows the list's chosen entry, selected and as its text.
    void ShowChosen();

private:
    void OnNameEdited();
    int untitled_ = 0;
};

class CQuickSetButton : public CActionButton {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CListControl* list) override;
    using CActionButton::Init;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnClick(int activate) override;
    // Every page's button takes the mode and its caption.
    void SetMode(BYTE mode) override;
    virtual void StoreMode(BYTE mode) { CActionButton::SetMode(mode); }

private:
    void SaveOrRename();
    // After a save or delete that stored nothing, every pair shows what the store holds.
    void ShowAsStored(CQuickSetStore* store, bool wasUntitled);
    // The set chosen in the list is the settings' set, shown on every pair.
    void ShowChosenSet(CQuickSetStore* store);
    // The settings name no set: every pair reads "Untitled".
    void ShowUntitled();
    void DeleteSelected();
    CQuickSetCombo* combo_ = nullptr;
};

// The pairs of every page of `owner`, in page order; empty for an owner without them.
struct QuickSetPairs {
    CQuickSetCombo* combos = nullptr;
    CQuickSetButton* buttons = nullptr;
    int count = 0;
};
QuickSetPairs PairsOf(CDialogBase* owner);
// Every pair of `owner` reads "Untitled", Factory Defaults chosen but not applied, its button
// offering Save.
void ResetPairsToUntitled(CDialogBase* owner);
