#pragma once
// The common property sheet user interface (compstui): runs a caller's property-sheet
// function through its reasons (INIT, GET_INFO_HEADER, SET_RESULT, DESTROY), shows the pages
// that it and the functions it adds (a printer driver's) add in one property sheet, and draws
// pages of option items (a tree of items, each with a choice of entries) that report changes
// to the caller's callback.
#include "platform/compstui/prsht.h"
#include "platform/spool/compstui.h"

#include <string_view>

using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

inline constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

// The sheet's functions, reached through PROPSHEETUI_INFO::pfnComPropSheet.
inline constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
// Adds another property-sheet function (lParam1) with its initial parameter (lParam2): it is
// called with INIT at once, its pages join the sheet, and its results reach the function that
// added it; only the first caller is asked for the sheet's header.
inline constexpr UINT CPSFUNC_ADD_PFNPROPSHEETUIW = 5;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;
inline constexpr UINT CPSFUNC_INSERT_PSUIPAGEW = 17;

// Results.
inline constexpr LONG CPSUI_CANCEL = 0;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;
inline constexpr LONG ERR_CPSUI_NO_PROPSHEETPAGE = -14;

// What the page a dialog page of the sheet gets right after its PROPSHEETPAGEW record.
struct PSPINFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hComPropSheet;
    HANDLE hCPSUIPage;
    PFNCOMPROPSHEET pfnComPropSheet;
};

// The SET_RESULT reason's parameter.
struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};

// Option items.
struct OPTPARAM {
    WORD cbSize;
    BYTE Flags;
    BYTE Style;
    LPWSTR pData; // the entry's text, or a string id below 0x10000
    ULONG_PTR IconID;
    LPARAM lParam;
    ULONG_PTR dwReserved[2];
};

inline constexpr BYTE TVOT_2STATES = 0;
inline constexpr BYTE TVOT_COMBOBOX = 6;

struct OPTTYPE {
    WORD cbSize;
    BYTE Type;
    BYTE Flags;
    WORD Count;
    WORD BegCtrlID;
    OPTPARAM* pOptParam;
    WORD Style;
    WORD wReserved[3];
    ULONG_PTR dwReserved[3];
};

// An item; one without a type is a header over the items of the next level that follow it.
struct OPTITEM {
    WORD cbSize;
    BYTE Level;
    BYTE DlgPageIdx;
    DWORD Flags;
    ULONG_PTR UserData;
    LPWSTR pName; // text, or a string id below 0x10000
    LONG Sel;     // the chosen entry
    void* pExtChkBox;
    OPTTYPE* pOptType;
    DWORD HelpIndex;
    BYTE DMPubID;
    BYTE UserItemID;
    WORD wReserved;
    void* pOIExt;
    ULONG_PTR dwReserved[3];
};

// The callback's parameter and its reasons and answers.
struct CPSUICBPARAM {
    WORD cbSize;
    WORD Reason;
    HWND hDlg;
    OPTITEM* pOptItem;
    WORD cOptItem;
    WORD Flags;
    OPTITEM* pCurItem;
    LONG OldSel;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
using _CPSUICALLBACK = LONG (*)(CPSUICBPARAM* param);

inline constexpr WORD CPSUICB_REASON_SEL_CHANGED = 0;
inline constexpr WORD CPSUICB_REASON_APPLYNOW = 8;
inline constexpr LONG CPSUICB_ACTION_NONE = 0;
inline constexpr LONG CPSUICB_ACTION_OPTIF_CHANGED = 1;

// Without CPSUIF_UPDATE_PERMISSION the items are shown but cannot be changed.
inline constexpr WORD CPSUIF_UPDATE_PERMISSION = 0x0001;

struct COMPROPSHEETUI {
    WORD cbSize;
    WORD Flags;
    HINSTANCE hInstCaller; // string ids of items and entries are its strings
    LPWSTR pCallerName;
    ULONG_PTR UserData;
    LPWSTR pHelpFile;
    _CPSUICALLBACK pfnCallBack;
    OPTITEM* pOptItem;
    void* pDlgPage;
    WORD cOptItem;
    WORD cDlgPage;
    ULONG_PTR IconID;
    LPWSTR pOptItemName;
    WORD CallerVersion;
    WORD OptItemVersion;
    ULONG_PTR dwReserved[4];
};

// CPSFUNC_INSERT_PSUIPAGEW's record: dwData1 holds what is inserted.
inline constexpr BYTE PSUIPAGEINSERT_PCOMPROPSHEETUI = 1;
inline constexpr BYTE INSPSUIPAGE_MODE_LAST_CHILD = 3;

struct INSERTPSUIPAGE_INFO {
    WORD cbSize;
    BYTE Type;
    BYTE Mode;
    ULONG_PTR dwData1;
    ULONG_PTR dwData2;
    ULONG_PTR dwData3;
};

extern "C" {
// Runs the function's sheet over `owner`: CPSUI_OK or CPSUI_CANCEL as the sheet closed, a
// negative ERR_CPSUI_ value when it could not be shown. *result gets the function's
// PROPSHEETUI_INFO::Result at the end.
LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result);
}

namespace qx::compstui {

// The control ids of an option page: part 0 is the item's label, parts 1 and 2 its choice
// (a combo box in part 1, or the two buttons of a two-state item).
constexpr int OptionControlId(int itemIndex, int part) { return 0x400 + itemIndex * 4 + part; }

// compstui's own texts, by id (64798, 64731, 64730, ...); empty for an id it does not have.
std::u16string_view OwnText(UINT id);

} // namespace qx::compstui
