/*
 * Message handling is layered in four classes: a general window base, a dialog layer that adds
 * initialisation, OK and Cancel, a context-bound dialog, and a simple dialog with settable texts.
 * A dialog changes its behaviour by overriding single virtual handlers and can call its base for
 * the rest. InfoDlgProc's static functions create, find and delete dialogs by context, and a
 * caller then runs the dialog it got through DoDlg. Handles, flags and the result of a dialog sit
 * in one protected record, which derived classes read directly.
 */
#pragma once
// The monitor's small dialog class library: window and dialog messages turned into virtual
// calls, dialogs from the resource library's templates bound to a monitor context (at most
// one per context), and a message box built on a dialog template.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include <string>

class CSWndProc {
public:
    CSWndProc() = default;
    // Virtual because the registry hands out InfoDlgProc pointers to objects of derived classes,
    // and deleting through such a pointer must reach the derived destructor.
    virtual ~CSWndProc() = default;
    // Copying is ruled out: a second object would carry the same window handle and message state
    // as the first.
    CSWndProc(const CSWndProc&) = delete;
    CSWndProc& operator=(const CSWndProc&) = delete;

    virtual LRESULT ProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int save);
    virtual LRESULT DefProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void GetLastMsg(HWND* window, UINT* message, WPARAM* wParam, LPARAM* lParam);
    virtual void SaveLastMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnActivate(HWND window, WORD state, LPARAM other, WORD minimized);
    virtual void OnClose(HWND window);
    virtual void OnCommand(HWND window, WORD id, HWND control, WORD code);
    virtual LRESULT OnCreate(HWND window, CREATESTRUCTW* create);
    // The answer to a WM_CTLCOLOR message is a brush handle, hence the LRESULT instead of void.
    virtual LRESULT OnCtlColor(HWND window, HDC dc, HWND control, UINT message);
    virtual void OnDestroy(HWND window);
    virtual void OnDrawItem(HWND window, const DRAWITEMSTRUCT* item);
    virtual void OnDropFiles(HWND window, HANDLE drop);
    // For WM_ERASEBKGND a nonzero answer tells the system that the background has been erased.
    virtual LRESULT OnEraseBkgnd(HWND window, HDC dc);
    virtual void OnLButtonDown(HWND window, int doubleClick, int x, int y, UINT keys);
    virtual void OnRButtonDown(HWND window, int doubleClick, int x, int y, UINT keys);
    virtual void OnNCDestroy(HWND window);
    virtual void OnQuit(HWND window, int exitCode);
    virtual LRESULT OnNCActivate(HWND window, BOOL active);
    virtual void OnNCLButtonDown(HWND window, int doubleClick, int x, int y, UINT hitTest);
    virtual void OnPaint(HWND window);
    virtual LRESULT OnQueryDragIcon(HWND window);
    virtual void OnSetFocus(HWND window, HWND previous);
    virtual void OnShowWindow(HWND window, BOOL show, LPARAM status);
    virtual void OnSize(HWND window, WPARAM kind, int width, int height);
    virtual void OnSysColorChange(HWND window);
    virtual void OnSysCommand(HWND window, WPARAM command, int x, int y);
    virtual void OnTimer(HWND window, UINT_PTR id);
    virtual void OnWinIniChange(HWND window, LPCWSTR section);

protected:
    // Handlers that return void have no result to refuse a message with, so they do it here:
    // HACKER_ConfigDlgProc::OnPaint sets this to 0 when it leaves the painting to others.
    int handled_ = 0;
    HWND lastWindow_ = nullptr;
    UINT lastMessage_ = 0;
    WPARAM lastWParam_ = 0;
    LPARAM lastLParam_ = 0;
};

class CSDlgProc : public CSWndProc {
public:
    LRESULT ProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int save) override;
    LRESULT DefProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    // As with WM_INITDIALOG, a nonzero result lets the system put the focus on the given control,
    // and 0 means that the handler has placed it itself. The last parameter is the value given at
    // creation; HACKER_MsgDlgProc::DoModal passes the monitor context there.
    virtual LRESULT OnInitDialog(HWND window, HWND focus, LPARAM param);
    virtual void OnOK(HWND window);
    virtual void OnCancel(HWND window);
};

// Dialog codes: bit 31 modal, bit 30 required, bits 20 to 27 the kind.
inline constexpr DWORD kDialogModal = 0x80000000u;
// HACKER_MsgDlgProc::DoDlg returns 0 without showing anything when this bit is missing.
inline constexpr DWORD kDialogValid = 0x40000000u;
// The shift drops the low 20 bits and the mask removes the flag bits: 0xC1F00000 >> 20 is 0xC1F,
// and & 0xFF leaves 0x1F, the notice.
inline constexpr DWORD DialogKind(DWORD code) { return (code >> 20) & 0xFF; }
inline constexpr DWORD kKindMessage = 0x11;
inline constexpr DWORD kKindHackerNotice = 0x1F;
inline constexpr DWORD kKindHackerConfig = 0x20;
inline constexpr DWORD kKindLogOff = 0x21;

// The state of one dialog. The pointers in it are plain ones, so whatever they refer to has to
// stay alive for as long as they are read.
struct InfoDlgRecord {
    void* context;
    DWORD dialogCode;
    HWND owner;
    HBRUSH background;
    HWND dialog;
    UINT notifyCreate;
    UINT notifyClose;
    BOOL running;
    BOOL resultValid;
    INT_PTR returnedButton;
    // May be null; HACKER_ConfigDlgProc::ConfigureDialog tests it and then leaves the controls
    // with the font they have.
    HFONT font;
    const WORD* fontControls;
    const WORD* closeIds;
};

class InfoDlgProc : public CSDlgProc {
public:
    InfoDlgProc(SHORT templateId, const WORD* fontControls, const WORD* closeIds, void* context, DWORD dialogCode,
                HWND owner);
    ~InfoDlgProc() override;

    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnCtlColor(HWND window, HDC dc, HWND control, UINT message) override;
    void OnDrawItem(HWND window, const DRAWITEMSTRUCT* item) override;
    void OnLButtonDown(HWND window, int doubleClick, int x, int y, UINT keys) override;
    void OnRButtonDown(HWND window, int doubleClick, int x, int y, UINT keys) override;
    void OnSysColorChange(HWND window) override;
    void OnSysCommand(HWND window, WPARAM command, int x, int y) override;
    LRESULT OnInitDialog(HWND window, HWND focus, LPARAM param) override;

    // INT_PTR is wide enough for both kinds of answer: the override in HACKER_MsgDlgProc returns a
    // button id for a modal dialog and the window handle for a modeless one.
    virtual INT_PTR DoDlg();
    virtual BOOL DoModalDlg();
    virtual HWND DoModelessDlg();
    virtual void SetNotifyCreateMsg(UINT message);
    virtual void SetNotifyCloseMsg(UINT message);
    virtual HWND GetDlgWnd();
    virtual void SetDlgWnd(HWND window);
    virtual DWORD GetDlgCode();
    virtual BOOL IsDialogBoxRunning();
    virtual BOOL IsValidReturnedValue();
    virtual INT_PTR ReturnedButtonID();
    virtual void CloseDialog(INT_PTR result, BOOL valid);
    virtual void LoadBitmaps();
    virtual HFONT CreateDlgFont(HWND window, int weight);
    virtual void SetDlgItemsFont(HWND window, const WORD* controls, HFONT font);
    virtual void DrawBitmap(HDC dc, const RECT* rect, HBITMAP bitmap, int x, int y);
    virtual void DrawBitmap(HDC dc, const RECT* rect, HBITMAP bitmap);

    // The registry of dialogs, one per monitor context.
    static InfoDlgProc* CreateDlgProc(void* context, DWORD code, HWND owner, void* spare, const WCHAR* printerName,
                                      const WCHAR* port, void* spare2);
    // Null is a possible answer here as in CreateDlgProc, so test the pointer before DoDlg.
    static InfoDlgProc* CreateDlgProcEx(void* context, DWORD code, HWND owner, void* spare, const WCHAR* printerName,
                                        const WCHAR* port, void* spare2, void* spare3, void* spare4);
    static InfoDlgProc* GetDlgProc(void* context);
    static void DeleteDlgProc(void* context);
    static INT_PTR MsgBox(void* context, const WCHAR* caption, const WCHAR* text, HWND owner, const WORD* buttonIds,
                          BOOL modal, UINT notifyCreate, UINT notifyClose);
    // The framework's dialog procedure.
    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The template of the resource library, loaded and locked; null when missing.
    const void* LockedTemplate(HGLOBAL* loaded) const;

    SHORT templateId_;
    // Value-initialised, so handles and pointers are null and flags are 0 until something fills
    // them in.
    InfoDlgRecord record_{};
};

class SimpleDlgProc : public InfoDlgProc {
public:
    SimpleDlgProc(SHORT templateId, const WORD* fontControls, const WORD* closeIds, void* context, DWORD dialogCode,
                  HWND owner);
    ~SimpleDlgProc() override;

    LRESULT OnInitDialog(HWND window, HWND focus, LPARAM param) override;
    virtual void SetCaption(const WCHAR* text);
    virtual void SetMessage(const WCHAR* text);
    virtual void SetButtonStrIDs(const WORD* ids);

private:
    // Only a pointer is kept, unlike the two strings below, which own their characters; the id
    // array must outlive its use.
    const WORD* buttonIds_ = nullptr;
    std::u16string caption_;
    std::u16string message_;
    // A separate flag, because an empty string alone cannot show whether a caption was ever set.
    bool haveCaption_ = false;
    bool haveMessage_ = false;
};
