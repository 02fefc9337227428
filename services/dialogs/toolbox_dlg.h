#pragma once
// The dialog objects of the printer services: one object per kind of dialog, kept for the
// process and reused by every run; virtual handlers for the messages.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include <vector>

namespace qx::services {

// What every dialog is run with: where its window handle is written while it runs, and
// what the object of its kind reads at start.
struct ToolboxParam {
    HWND* handleSlot = nullptr;
    const void* data = nullptr;
};

// Item ids the base draws.
inline constexpr int kEtchedLineItem = 843;
inline constexpr int kLogoItem = 954;
inline constexpr int kIconButtonItem = 3503;
inline constexpr int kIconItem = 3505;
inline constexpr int kPictureItem = 3504;
inline constexpr WORD kLogoBitmap = 2751;
inline constexpr COLORREF kPictureKeyColour = RGB(128, 0, 0);
inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;

struct DialogLook {
    WORD picture = 0; // 0: none
    std::vector<int> fontItems;
    std::vector<int> endCommands;
    bool topmost = false;
};

class CToolboxDlg {
public:
    explicit CToolboxDlg(DialogLook look);
    virtual ~CToolboxDlg();
    CToolboxDlg(const CToolboxDlg&) = delete;
    CToolboxDlg& operator=(const CToolboxDlg&) = delete;

    virtual INT_PTR OnInitDialog(HWND window, HWND focus, LPARAM param);
    virtual INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR OnCommand(HWND window, int id, HWND control, UINT notification);
    virtual INT_PTR OnCtlColor(HWND window, HDC dc, HWND control, UINT message);
    virtual void OnDrawItem(HWND window, const DRAWITEMSTRUCT* item);
    virtual void SetNotTopmost(HWND window);
    virtual INT_PTR OnSysCommand(HWND window, WPARAM command, int x, int y);
    virtual void DrawItemIcon(HWND window, int itemId, HICON icon, HDC dc);
    virtual void EndDialog(HWND window, INT_PTR result);
    virtual HFONT CreateDialogFont(HWND window, LONG weight);
    virtual void SetControlsFont(HWND window, const std::vector<int>& items, HFONT font);

    // Lets go of the font and bitmaps without deleting them (at process end).
    void ReleaseGdiObjects();

protected:
    // A bitmap of the module with the key colour made the button face; null when missing.
    static HBITMAP LoadRecoloured(WORD id);
    // Draws the bitmap centred in the box, scaled down to the largest whole percentage that
    // leaves 4 pixels of room when it would leave less than 3; nothing without room.
    static void DrawCentred(HDC dc, HBITMAP bitmap, const RECT& box);
    void DrawPicture(const DRAWITEMSTRUCT& item);

    WORD picture_;

private:
    HFONT font_ = nullptr;
    bool ownsFont_ = false;
    HICON icon_ = nullptr;
    HBITMAP pictureBitmap_ = nullptr;
    HBITMAP logo_ = nullptr;
    HWND* handleSlot_ = nullptr;
    bool topmost_;
    std::vector<int> fontItems_;
    std::vector<int> endCommands_;
};

} // namespace qx::services
