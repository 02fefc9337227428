#pragma once
// The tile selection of a poster (3803): the tiles as a grid of numbered cells in the shape of
// the paper; the chosen ones become the settings' tile mask (bit i for tile i + 1) at OK.
#include "ui/kit/bitmap_controls.h"
#include "ui/settings/dialogs/editor_dialog.h"
#include "ui/settings/dialogs/tile_grid.h"

class CTileSelectDialog;

// One tile: its value is its bit while selected, 0 while not.
class CTileCell : public CBitmapControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled) override;
    using CBitmapControl::Init;
    void OnClick(int activate) override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    void SetValue(int selected) override;
    int GetValue() override { return static_cast<int>(value_); }
    void ResetToDefault() override;
    void SetBit(DWORD bit) { bit_ = bit; }

private:
    void Paint();

    DWORD value_ = 0;
    DWORD bit_ = 0;
};

// Selects (value 1) or clears (value 0) every tile of the grid.
class CTileButton : public CPushButton {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CTileSelectDialog* dialog);
    using CPushButton::Init;
    void OnClick(int activate) override;
    void SetDefault(int value) override { value_ = value; }
    int GetDefault() override { return value_; }

private:
    CTileSelectDialog* dialog_ = nullptr;
    int value_ = 0;
};

class CTileSelectDialog : public CEditorDialog {
public:
    CTileSelectDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                      CMonitorClient* monitor, short helpTopic, int across, int down, WORD paperWidth,
                      WORD paperHeight);

    // Ready only for a grid it can lay out: 1 to 25 cells on a paper of two non-zero sides.
    int IsReady();
    int BindControls() override;
    int SetControlDefaults() override;
    void OnControlModified() override { UpdateCount(); }
    // Lays the grid out on the dialog window and shows the mask in it.
    void LoadControls();
    void SetAllCells(int selected);
    // The number of tiles chosen; OK is offered only with one at least.
    int UpdateCount();
    void ReadMask();
    void WriteMask();

    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    void StoreControls() override { WriteMask(); }

private:
    int CellCount() const { return grid_.across * grid_.down; }
    void ShowCell(int index, const TileCellPlace& place);
    void HideCell(int index);

    TileGrid grid_;
    DWORD mask_ = 0;
    CBitmapControl picture_;
    CTileButton selectAll_;
    CTileButton clearAll_;
    CTileCell cells_[kMaxTiles];
};
