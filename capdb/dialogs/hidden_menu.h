/*
 * Declares a notice dialog, the switch dialog built on top of it and the C entry point that takes
 * the printer, port and owner. The switch dialog inherits the notice's DoDlg, so a change to that
 * override reaches both. Its switches live in one vector of rows, and the results of a run stay in
 * the object as plain flags, to be read after the dialog has closed.
 */
#pragma once
// The hidden configuration menu: switches of driver behaviour kept as per-machine words,
// offered per system as the printer's capability data says.
#include "capdb/dialogs/dialog_framework.h"

#include <vector>

class VPCapabilities;

inline constexpr WORD kHackerNoticeTemplate = 3100;
inline constexpr WORD kHackerMenuTemplate = 3101;
inline constexpr WORD kHackerLogOffTemplate = 3102;
// The ids from 3103 to 3117 must stay one unbroken run of 15, since code steps through them by
// adding to the first; box 3104 is the second switch.
inline constexpr WORD kFirstSwitchBox = 3103;
inline constexpr WORD kLastSwitchBox = 3117;
inline constexpr WORD kDefaultsButton = 3129;
inline constexpr WORD kHelpButton = 3130;

// A modal notice; a missing template counts as Cancel.
class HACKER_MsgDlgProc : public InfoDlgProc {
public:
    using InfoDlgProc::InfoDlgProc;
    ~HACKER_MsgDlgProc() override = default;

    INT_PTR DoDlg() override;
    virtual SHORT DoModal();
};

struct HackerRow {
    WORD labelId;
    // Holds at most 59 characters and the terminating null.
    WCHAR valueName[60];
    WORD defaultValue;
    DWORD logOff;
    WORD valueAtOpening;
};

class HACKER_ConfigDlgProc : public HACKER_MsgDlgProc {
public:
    HACKER_ConfigDlgProc(const WCHAR* printerName, const WCHAR* port, SHORT templateId, const WORD* fontControls,
                         const WORD* closeIds, void* context, DWORD dialogCode, HWND owner);
    ~HACKER_ConfigDlgProc() override;

    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    void OnPaint(HWND window) override;
    LRESULT OnInitDialog(HWND window, HWND focus, LPARAM param) override;
    void OnCancel(HWND window) override;

    void OnOK(HWND window) override;
    void DoDefaultDialog(HWND window);
    void ConfigureDialog(HWND window);
    int GetDefaultValues();
    int ProcessCmdLine();
    void SaveCommand(const char* commandLine);
    void ShowMesBoxID(WORD id);
    int IsOKClicked() const { return okClicked_; }
    // Zero until a switch that needs a log-off sets the flag.
    int NeedRestart() const { return logOff_; }
    const std::vector<HackerRow>& Rows() const { return rows_; }

private:
    SHORT tableRows_ = 0;
    int helpResult_ = 0;
    int okClicked_ = 0;
    int logOff_ = 0;
    WCHAR commandLine_[256] = {};
    WCHAR printerName_[256] = {};
    WCHAR port_[256] = {};
    std::vector<BYTE> table_;
    std::vector<HackerRow> rows_;
    VPCapabilities* capabilities_ = nullptr;
};

extern "C" int HACKER_MENU(WCHAR* printerName, WCHAR* port, void* context, HWND owner, const char* commandLine);
