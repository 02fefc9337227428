#pragma once
// Dialog 4001: defines, names, stores and deletes custom paper sizes and sets the job's custom
// size. It edits the settings image's custom width, height and unit in place and keeps the
// named papers in its store. Closing it after a change hands the user's papers to the paper-size
// choice that opened it.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/static_controls.h"
#include "ui/settings/custpaper/custom_paper_controls.h"
#include "ui/settings/custpaper/custom_paper_store.h"

class CPaperSizeChoice;
class CSettingsSheet;

class CCustomPaperDialog : public CModalDialog {
public:
    // `sheet` owns the dialog's texts, printer and model; `launcher` is the paper-size choice
    // that opened it, or the one beside the sheet's custom paper button.
    CCustomPaperDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                       CMonitorClient* monitor, short helpTopic, COptionLists* lists, CDialogBase* sheet,
                       CPaperSizeChoice* launcher);
    ~CCustomPaperDialog() override;

    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void GetCustomSize(short* width, short* height, short* unit) override;
    void SetCustomSize(short width, short height, short unit) override;
    int BindControls() override;
    int SetControlDefaults() override;
    void LoadControls();
    void StoreControls();

    CCustomPaperStore& Store() { return store_; }

private:
    void BindPictures();
    void BindSaving();
    void BindSizes();
    void DrawName(const DRAWITEMSTRUCT& item);
    bool LauncherShowsUserPaper();
    void Close(WPARAM from);

    CGroupControl groups_[2];
    CCustomPaperStore store_;
    CCheckButton printerWide_;
    CCustomPaperListBox names_;
    CCustomPaperUnitLink widthLink_;
    CCustomPaperUnitLink heightLink_;
    CCustomPaperSizeEdit width_;
    CCustomPaperSizeEdit height_;
    CCustomPaperScroll widthScroll_;
    CCustomPaperScroll heightScroll_;
    CStaticControl statics_[4];
    // Says why the printer-wide choice is not offered where the printer keeps no user's sizes.
    CStaticControl note_;
    CBitmapControl pictures_[5];
    CCustomPaperSaveButton save_;
    CCustomPaperButton unit_;
    CCloseButton close_;
    CHelpButton helpButton_;
    COptionLists* lists_ = nullptr;
    CDialogBase* sheet_ = nullptr;
    CPaperSizeChoice* launcher_ = nullptr;
    WORD minWidth_ = 0;
    WORD maxWidth_ = 0;
    WORD minHeight_ = 0;
    WORD maxHeight_ = 0;
};

// Runs dialog 4001 over the sheet for `launcher`, on the sheet's settings; true when the job's
// custom width, height or unit changed.
bool RunCustomPaperDialog(CSettingsSheet& sheet, CPaperSizeChoice* launcher);
