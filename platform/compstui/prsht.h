#pragma once
// The common controls' property sheet: pages from dialog templates in a frame with tabs and
// OK, Cancel, Apply and Help buttons, run modally. Pages are created when first shown and
// told of activation, leaving, apply, reset and help through WM_NOTIFY.
#include "platform/window/winuser.h"

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);
using HPROPSHEETPAGE = struct HPROPSHEETPAGE__*;

// Page flags.
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_RTLREADING = 0x0010;
inline constexpr DWORD PSP_HASHELP = 0x0020;

// A page. A record may be longer than this (dwSize says how long): the page's dialog gets the
// sheet's copy of all dwSize bytes as the lParam of WM_INITDIALOG.
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;   // a dialog resource of hInstance
        const void* pResource; // with PSP_DLGINDIRECT: the template itself
    };
    HICON hIcon;
    LPCWSTR pszTitle; // the tab's text with PSP_USETITLE, else the template's caption
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
};

// Sheet flags.
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_HASHELP = 0x0200;
inline constexpr DWORD PSH_RTLREADING = 0x0800;

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
    union {
        const PROPSHEETPAGEW* ppsp; // with PSH_PROPSHEETPAGE: an array of nPages records
        HPROPSHEETPAGE* phpage;     // else: pages made by CreatePropertySheetPageW
    };
    void* pfnCallback;
};

// Notifications, in an NMHDR-headed PSHNOTIFY; the page answers through DWLP_MSGRESULT.
inline constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
inline constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
inline constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
inline constexpr UINT PSN_RESET = static_cast<UINT>(-203);
inline constexpr UINT PSN_HELP = static_cast<UINT>(-205);
inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam; // PSN_APPLY: TRUE when OK was pressed, FALSE for Apply
};

// Messages a page sends its sheet (the page's parent).
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;

// The frame's buttons.
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int IDHELP = 9;

extern "C" {
// A copy of the record (its dwSize bytes); null for a record that is too short.
HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// 1 when changes were applied (OK, or Apply before closing), 0 when none were, -1 when the
// sheet cannot be shown (no pages, a page without its template).
INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);
}
