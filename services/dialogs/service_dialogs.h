#pragma once
// The dialog kinds with behaviour of their own, and the default object of each slot.
#include <memory>
#include <string>

#include "services/dialogs/dialog_registry.h"
#include "services/jobs/pml.h"

namespace qx::services {

// Dialog ids.
inline constexpr WORD kTestPageDialog = 162;
inline constexpr WORD kTestPageDialogAlt = 1665;
inline constexpr WORD kCleanFirstDialog = 164;
inline constexpr WORD kCleanSecondDialog = 165;
inline constexpr WORD kCleanThirdDialog = 166;
inline constexpr WORD kCleanLastDialog = 167;
inline constexpr WORD kAlignIntroDialog = 171;
inline constexpr WORD kInfoDialog = 180;
inline constexpr WORD kAlignSetsDialog = 181;
inline constexpr WORD kAlignResultDialog = 182;
inline constexpr WORD kColorPairDialog = 183;
inline constexpr WORD kCalibrateIntroDialog = 184;
inline constexpr WORD kPrinterServicesDialog = 189;
inline constexpr WORD kAlignResultDialogAlt = 190;
inline constexpr WORD kAlignIntroDialogAlt = 1659;
inline constexpr WORD kCleanFirstDialogAlt = 1660;
inline constexpr WORD kCleanSecondDialogAlt = 1661;
inline constexpr WORD kCleanThirdDialogAlt = 1662;
inline constexpr WORD kCleanLastDialogAlt = 1663;

// Answers.
inline constexpr int kLevel1Clean = 1400;
inline constexpr int kLevel2Clean = 1401;
inline constexpr int kLevel3Clean = 1402;
inline constexpr int kAlignCommand = 1409;
inline constexpr int kContinueCommand = 3507;
inline constexpr int kCalibrateCommand = 888;
inline constexpr int kUseDefaultsCommand = 889;
inline constexpr int kDoneCommand = 890;

// Items.
inline constexpr int kInfoTextItem = 842;
inline constexpr int kTestPageTextItem = 841;
inline constexpr int kAlignButton = 4009;
inline constexpr int kCleanButton = 4010;
inline constexpr int kCalibrateButton = 4013;
inline constexpr int kCalibrateLabel = 4020;

inline constexpr size_t kNameBytes = 256;
inline constexpr int kTreStringBytes = 256;
inline constexpr int kTreCaptionBytes = 80;

std::unique_ptr<CToolboxDlg> MakeDialogObject(DialogSlot slot);

// Dialog 181: five sets A-E of five radio buttons; its data is the run's AlignValues.
class CAlignSetsDlg final : public CToolboxDlg {
public:
    CAlignSetsDlg();
    INT_PTR OnInitDialog(HWND window, HWND focus, LPARAM param) override;
    INT_PTR OnCommand(HWND window, int id, HWND control, UINT notification) override;
    INT_PTR OnSysCommand(HWND window, WPARAM command, int x, int y) override;

private:
    bool AllChosen() const;
    void Choose(HWND window, int id, int first, int set, LONG value);

    AlignValues* values_ = nullptr;
    bool chosen_[5] = {};
};

// Dialog 183: nine colour pairs A-I; its data is the printer and port names.
struct PrinterNames {
    const char* printer = nullptr;
    const char* port = nullptr;
};

class CColorPairDlg final : public CToolboxDlg {
public:
    CColorPairDlg();
    INT_PTR OnInitDialog(HWND window, HWND focus, LPARAM param) override;
    INT_PTR OnCommand(HWND window, int id, HWND control, UINT notification) override;
    void OnDrawItem(HWND window, const DRAWITEMSTRUCT* item) override;
    const LONG* Values() const { return values_; }
    bool Chosen() const { return chosen_; }

private:
    std::string printer_;
    std::string port_;
    LONG values_[4] = {};
    bool chosen_ = false;
};

// Dialog 180: a text and a caption; its data is an InfoText.
struct InfoText {
    const char* text = nullptr;
    const char* caption = nullptr;
};

class CToolboxInfoDlg final : public CToolboxDlg {
public:
    explicit CToolboxInfoDlg(WORD picture);
    INT_PTR OnInitDialog(HWND window, HWND focus, LPARAM param) override;
};

// Dialogs 162 and 1665: caption, text and button label from the string module QELTATRE.
class CTestPageDlg final : public CToolboxDlg {
public:
    CTestPageDlg(UINT caption, UINT text, UINT button);
    INT_PTR OnInitDialog(HWND window, HWND focus, LPARAM param) override;

private:
    UINT caption_;
    UINT text_;
    UINT button_;
};

// Dialog 189: the Printer Services dialog; its data is the printer name.
class CPrinterServicesDlg final : public CToolboxDlg {
public:
    CPrinterServicesDlg();
    INT_PTR OnInitDialog(HWND window, HWND focus, LPARAM param) override;
    INT_PTR OnCommand(HWND window, int id, HWND control, UINT notification) override;

private:
    std::string printer_;
    std::string port_;
};

// The dialog procedure of dialog 189: the slot's procedure, and at start the dialog
// centred on the desktop (at the origin when that would place it off screen) and repainted.
INT_PTR PrinterServicesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The string module of the services, loaded from this module's own directory; null when missing.
HMODULE LoadTreModule();
// String `id` of the module into a string of at most `bytes` - 1 bytes.
std::string TreString(HMODULE tre, UINT id, int bytes);

} // namespace qx::services
