/*
 * Declares the C-linkage functions, message numbers, style bits and message structures through
 * which windows and dialogs are built and driven. A program registers a class, creates windows of
 * it, then loops over GetMessageW, TranslateMessage and DispatchMessageW, which hands each message
 * to the class's WNDPROC; unhandled messages go on to DefWindowProcW. Dialogs put a DLGPROC in
 * front of the default handling, and their controls report back to the parent through WM_COMMAND,
 * WM_NOTIFY and WM_DRAWITEM. Two 16-bit values often share one parameter, so the packing and
 * unpacking helpers belong with the notification codes and mouse coordinates. The constants carry
 * the platform's own numbers, so they must keep their values.
 */
#pragma once
// The window manager's interface as the driver's dialogs call it: windows, messages and
// queues, dialogs from templates, the standard controls' messages, focus, input and timers.
#include "platform/sync/thread.h"
#include "platform/win/message_box.h"
#include "platform/win/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// GetMessageW returns 0 when it takes this message, which ends the usual loop, so no window
// procedure gets to see it.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_WININICHANGE = 0x001A;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_NOTIFY = 0x004E;
// Stands out of numeric order. Its lParam says how to read wParam: nonzero means wParam is the
// control to focus, zero means wParam is a direction. Prefer it to SetFocus inside a dialog, since
// it also moves the default-button border.
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
// The dialog procedure returns TRUE to let the dialog set the initial focus, or FALSE when it has
// already called SetFocus itself.
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
// The WM_CTLCOLOR messages run without a gap from 0x0132 to 0x0138, so a range test covers them.
// wParam is the device context and lParam the control; a dialog procedure returns the background
// brush directly instead of through DWLP_MSGRESULT.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_DROPFILES = 0x0233;
// Private messages of a window class start here, and their meaning depends on the class.
// DM_GETDEFID is WM_USER + 0, so a dialog that used WM_USER for itself would collide with it;
// WM_APP upward avoids that.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_SYSCOMMAND commands; WM_ACTIVATE states.
inline constexpr WPARAM SC_CLOSE = 0xF060;
// Compare these with the low word of wParam. The high word carries the minimised state, so testing
// the whole of wParam against zero can give the wrong answer.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;

// Hit-test answers.
inline constexpr LRESULT HTCLIENT = 1;

// Virtual keys.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F4 = 0x73;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_BORDER = 0x00800000;
// Equals WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A test for a caption must therefore be
// (style & WS_CAPTION) == WS_CAPTION, because a plain nonzero test also accepts a window with just
// a border.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
// This is the top bit of a 32-bit style, so a popup's style reads as a negative number once it is
// held in a signed 32-bit value. Test it with a mask, not by comparing sizes.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
// Dialog styles live in the low 16 bits, which each window class reads its own way: 0x80 is
// DS_MODALFRAME on a dialog but ES_AUTOHSCROLL on an edit field. Check the class before testing
// such a bit.
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// Window data indexes.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_ID = -12;
// The GWL_ names for the procedure and id are aliases of the GWLP_ ones, so both spellings reach
// the same slot. Negative indexes name the window's built-in data; indexes from 0 up are byte
// offsets into its extra bytes.
inline constexpr int GWL_WNDPROC = GWLP_WNDPROC;
inline constexpr int GWL_ID = GWLP_ID;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
// The DWLP_ offsets 0, 8 and 16 are spaced for 8-byte pointers and apply to dialogs. A dialog
// procedure stores a message's result here and returns TRUE; for most messages its own return
// value just says whether it handled them.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Null as the `after` argument of SetWindowPos means the top of the Z order, not "no change". To
// leave the order alone, pass SWP_NOZORDER.
inline const HWND HWND_TOP = nullptr;

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
// Button kinds are values, not separate flags, so mask first and compare: 0x50010009 & 0xF is 9,
// BS_AUTORADIOBUTTON. Testing that style with & BS_AUTOCHECKBOX (3) would give 1 and wrongly look
// like a match.
inline constexpr DWORD BS_TYPEMASK = 0xF;
// Lies outside BS_TYPEMASK, so it combines with a kind: 0x1003 is still an automatic check box,
// drawn like a push button.
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
// BM_GETSTATE combines these bits with the check state, so mask its answer: 0xD means checked (1),
// pushed (4) and focused (8) together.
inline constexpr UINT BST_PUSHED = 4;
inline constexpr UINT BST_FOCUS = 8;
inline constexpr WORD BN_CLICKED = 0;

// Edit fields.
inline constexpr DWORD ES_LEFT = 0x0;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// Edit notifications arrive in the high word of WM_COMMAND's wParam, with the control id in the
// low word. EN_CHANGE from control 1001 (0x3E9) gives 0x030003E9.
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;

// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOSEL = 0x4000;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
// The message carries no buffer size, so the caller must ask LB_GETTEXTLEN first and allow one
// more character for the terminator.
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
// Negative, so keep the answer in a signed type and test it before using it as an index.
// LB_GETCURSEL gives it when nothing is selected. With LB_GETITEMDATA, an item whose stored data
// is -1 looks the same as a failure.
inline constexpr LRESULT LB_ERR = -1;
// Has the same value as CBN_SELCHANGE, and other codes overlap between classes too, so a
// WM_COMMAND handler must check the control id as well as the code.
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

// Combo boxes.
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// Equals CBS_SIMPLE | CBS_DROPDOWN as bits but is a kind of its own, without an edit field.
// Compare style & 3 with the three kinds instead of testing single bits.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
// An owner-drawn combo box without this style keeps just the 32- or 64-bit item data, and text
// messages then work on that data rather than on strings.
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
// The id of a combo box's edit field.
inline constexpr int kComboEditId = 1001;

// Scroll bars.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// Tells the scroll functions that the window passed is itself a scroll bar control. SB_HORZ and
// SB_VERT mean the bars a window has along its own edges.
inline constexpr int SB_CTL = 2;
inline constexpr DWORD SBS_HORZ = 0;
inline constexpr DWORD SBS_VERT = 1;
inline constexpr WORD SB_LINEUP = 0;
// Horizontal and vertical names share their numbers. The message, WM_HSCROLL or WM_VSCROLL, tells
// the axis, so one switch can't list both SB_LINEUP and SB_LINELEFT as cases.
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGERIGHT = 3;
// For this code and SB_THUMBTRACK the high word of wParam holds the position: 0x00780004 is a
// thumb released at 120. That is 16 bits, so larger positions have to be read from the scroll bar.
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_ENDSCROLL = 8;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_OWNERDRAW = 0xD;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
// Static kinds are values to be masked and compared, as with buttons. SS_NOTIFY and SS_SUNKEN lie
// above the mask and combine with a kind.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;

// Dialogs.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
// Goes in the high word of the answer to DM_GETDEFID, with the default button's id in the low
// word. Id 1 gives 0x534B0001, while 0 means there is no default button.
inline constexpr LRESULT DC_HASDEFID = 0x534B;
// The DLGC_ values are bits that a control combines in its answer to WM_GETDLGCODE.
// IsDialogMessageW uses them to decide whether a key moves the focus or goes to the control.
inline constexpr LRESULT DLGC_WANTARROWS = 0x1;
inline constexpr LRESULT DLGC_WANTTAB = 0x2;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x4;
inline constexpr LRESULT DLGC_HASSETSEL = 0x8;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x10;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x20;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x40;
inline constexpr LRESULT DLGC_WANTCHARS = 0x80;
inline constexpr LRESULT DLGC_STATIC = 0x100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Owner drawing.
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
// ODA_ bits belong to itemAction and ODS_ bits to itemState, and their numbers differ: ODA_FOCUS
// is 0x4, which in itemState means ODS_DISABLED, while ODS_FOCUS is 0x10. Testing the wrong field
// misreads the item.
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1;
inline constexpr UINT ODS_DISABLED = 0x4;
inline constexpr UINT ODS_FOCUS = 0x10;

// WM_DRAWITEM's lParam points to this, and the parent paints the item into hDC within rcItem. The
// device context is lent by the control, so objects selected into it must be put back before
// returning.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // An empty list or combo box can ask for its focus to be drawn with an id of -1, which is
    // 0xFFFFFFFF in this unsigned field. Test for it before fetching the item's text or data.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};

// WM_MEASUREITEM's lParam points to this, and the receiver answers by writing the sizes into it.
// It has no window handle because the question can come while the control is still being created,
// even before WM_INITDIALOG, so identify the control by CtlID.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};

inline constexpr int HELPINFO_WINDOW = 1;
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    // With iContextType equal to HELPINFO_WINDOW this is the control's window handle, and needs a
    // cast to HWND before it is passed to WinHelpW.
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// WM_NCCREATE and WM_CREATE point to this with lParam. It holds CreateWindowExW's arguments, but
// size and position stand in the order cy, cx, y, x, the reverse of the call, so fill or read them
// by name.
struct CREATESTRUCTW {
    // The `param` argument of CreateWindowExW. A window procedure commonly takes its object
    // pointer from here during WM_NCCREATE and stores it under GWLP_USERDATA for later messages.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// BeginPaint fills this and EndPaint needs the same one back, so keep it unchanged between the two
// calls. A WM_PAINT handler must make the pair even when it draws nothing; otherwise the area
// stays invalid and WM_PAINT keeps coming.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// The common head of WM_NOTIFY's data. Some notifications place it at the start of a larger
// structure, so check the sender and code before casting lParam to the larger type.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes reserved in each window of the class, reached with the window-data functions by
    // offsets from 0. A class built on DefDlgProcW must leave room for the DWLP_ slots.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HANDLE hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
// A flag for GetGuiResources, not a system metric, although it stands among them. It shares the
// value 0 with SM_CXSCREEN, so passing it to GetSystemMetrics would ask for the screen width.
inline constexpr DWORD GR_GDIOBJECTS = 0;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;

// Exit requests.
inline constexpr UINT EWX_LOGOFF = 0;

// Puts `low` in bits 0 to 15 and `high` in bits 16 to 31, the layout of WM_COMMAND: control id
// low, notification code high.
inline WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
// The cast through int32_t extends bit 31 into the upper half of a 64-bit LPARAM. For x = 10 and y
// = -5 the words are 0x000A and 0xFFFB, giving 0xFFFB000A and then 0xFFFFFFFFFFFB000A.
inline LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(static_cast<int32_t>(MAKELONG(low, high))); }
// The cast to SHORT restores the sign, which matters while the mouse is captured or on a monitor
// left of the main one: the word 0xFFF6 becomes -10. A bare LOWORD would give 65526.
inline int GET_X_LPARAM(LPARAM l) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(l))); }
// Takes bits 16 to 31, so the sign extension made by MAKELPARAM doesn't disturb it:
// 0xFFFFFFFFFFFB000A gives 0xFFFB, which is -5.
inline int GET_Y_LPARAM(LPARAM l) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(l))); }

extern "C" {
// Classes and windows.
WORD RegisterClassW(const WNDCLASSW* windowClass);
// Fails while a window of the class exists.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// For a child window `menuOrId` is the control's id cast to HMENU. WM_NCCREATE and WM_CREATE reach
// the window procedure before this returns, so the procedure can't rely on a handle the caller
// stores from the result.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR text, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetDesktopWindow();
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// Returns the previous value. Code that replaces GWLP_WNDPROC must keep that result and pass
// unhandled messages to it through CallWindowProcW, or the control loses its own behaviour.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// The LONG result suits styles and ids. Read pointer-sized values, such as a procedure or user
// data, with GetWindowLongPtrW.
LONG GetWindowLongW(HWND window, int index);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
int GetClassNameW(HWND window, LPWSTR buffer, int size);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL IsIconic(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND GetActiveWindow();
BOOL BringWindowToTop(HWND window);

// Messages and queues.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so whatever a parameter points to must outlive the call;
// a local buffer that works with SendMessageW does not work here.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The message arrives with a null window, so DispatchMessageW has no procedure to call. The
// thread's own loop must recognise it, and a modal dialog's inner loop would lose it.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Despite the BOOL type the result can be -1 on failure, so a loop should test for a result
// greater than 0.
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Posts WM_CHAR for key presses and leaves the message itself as it was, so call it before
// DispatchMessageW; without it edit fields get no typed text.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
BOOL WaitMessage();
UINT RegisterWindowMessageW(LPCWSTR name);

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
BOOL InSendMessage();

// Focus and input.
HWND SetFocus(HWND window);
HWND GetFocus();
// The high bit means the key is down, which makes the SHORT negative; the low bit is the toggle
// state. Test for < 0, because a nonzero test also accepts a released key whose toggle is on.
SHORT GetKeyState(int virtualKey);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Timers, on the window system's clock.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Dialogs.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param);
// Makes a modeless dialog and returns at once. The caller's message loop must pass messages to
// IsDialogMessageW for Tab and Enter to work, and the dialog is closed with DestroyWindow, not
// EndDialog.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param);
// The template is the module's dialog resource of that name.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
// Runs its own message loop and returns the value given to EndDialog. Failure to create the dialog
// gives -1, so avoid that as a dialog's own result.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
// Marks the dialog to close; it goes away after the dialog procedure returns, so the statements
// after this call still run.
BOOL EndDialog(HWND dialog, INT_PTR result);
// A nonzero result means the message has been dealt with and must not go through TranslateMessage
// and DispatchMessageW again.
BOOL IsDialogMessageW(HWND dialog, MSG* message);
// For window procedures of private dialog classes. It calls the DLGPROC itself, so a DLGPROC that
// called it would recurse; that returns FALSE instead.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Zero is both a valid number and the failure result, so `translated` is what tells them apart.
// With isSigned set, -5 comes back as 0xFFFFFFFB and needs a cast to int.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Converts dialog units to pixels in place, by a quarter of the dialog font's average width and an
// eighth of its height. With an 8 by 16 font, 50 by 14 units become 100 by 28 pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Scroll bars.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);

// Menus: a menu resource of the module, held as a handle.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyMenu(HMENU menu);

// Metrics, cursors, help and the session.
int GetSystemMetrics(int index);
// GR_GDIOBJECTS: the drawing objects and device contexts the process holds, stock objects not
// counted. There is one process here, so the handle is not read.
DWORD GetGuiResources(HANDLE process, DWORD flags);
// A module's own cursor must be among its resources; with a null instance, the system's cursors
// (IDC_ARROW, IDC_WAIT) always load.
HANDLE LoadCursorW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyCursor(HANDLE cursor);
HANDLE SetCursor(HANDLE cursor);
BOOL WinHelpW(HWND owner, LPCWSTR helpFile, UINT command, ULONG_PTR data);
BOOL ExitWindowsEx(UINT flags, DWORD reason);
BOOL MessageBeep(UINT type);
}

// These are resource numbers carried in a pointer type, not addresses of text, so they must not be
// read as strings. They are const rather than constexpr because a reinterpret_cast isn't allowed
// in a constant expression.
inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(ULONG_PTR{32512});
inline const LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(ULONG_PTR{32514});

// WinHelp commands.
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
// With this and HELP_WM_HELP, WinHelpW's data points to pairs of control id and help context ended
// by zeros, and the window passed is the control. This one answers WM_CONTEXTMENU, the other
// WM_HELP.
inline constexpr UINT HELP_CONTEXTMENU = 0x000A;
inline constexpr UINT HELP_WM_HELP = 0x000C;
