/*
 * Declares a property sheet as a dialog whose overrides receive window messages and control
 * changes, with its controls, option lists and stores held as members for its whole life. Data
 * moves between a settings image and the controls in two directions: the methods named
 * FromSettings fill controls, those named FromControls or ToSettings fill the image, each split by
 * concern like the Bind methods. State that exists once per page sits in arrays, so work on a page
 * window starts by finding its index. Members are destroyed in reverse order of declaration, so
 * the option lists and both stores outlive the controls declared after them.
 */
#pragma once
// CSettingsSheet: the object behind the document settings dialog. It edits a copy of the
// job's settings image on the pages the model lists, keeps its controls and the image in
// step, and at apply hands the image back with the machine-wide options written.
#include <memory>

#include "platform/compstui/common_property_sheet.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/kit/dialog_base.h"
#include "ui/sheet/layout/layout_group.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/page_desc.h"
#include "ui/sheet/pictures/picture_strip.h"
#include "ui/sheet/sheet_controls.h"

class PerMachine;
class CQuickSetCombo;
class CQuickSetButton;

// The page title buffer, in characters with the terminator.
inline constexpr int kSheetTitleChars = 160;

class CSettingsSheet : public CDialogBase {
public:
    // `image` is copied; `addPage` only marks that the pages go to the common property sheet.
    CSettingsSheet(HWND parent, HINSTANCE instance, const SHEETSETTINGS* image, const void* addPage,
                   PROPSHEETUI_INFO* info, LPARAM spare, HANDLE printer);
    // Must be defined where CQuickSetCombo and CQuickSetButton are complete types: the member
    // arrays of both are deleted here, and this header itself only forward declares them.
    ~CSettingsSheet() override;

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int Run() override;
    void OnControlModified() override;
    void OnControlsUnmodified() override;
    void UpdatePreview() override;
    // The preview library draws the pictures of `flags` into the page window's items.
    void DrawPicture(HWND window, short baseItemId, short flags, const PREVIEWTARGETS* targets);
    int GetPageCount() override { return pageCount_; }
    int GetGroupSelection() override { return controls_.layoutGroup9420.GetLayout(); }
    int GetChoiceSelection() override { return controls_.layoutChoice9403.GetCurrentLayoutId(); }
    COptionLists* GetOptionLists() override { return &optionLists_; }
    CQuickSetStore* GetQuickSetStore() override { return quickSetStore_.get(); }
    CWatermarkStore* GetWatermarkStore() override { return watermarkStore_.get(); }
    // Points at the first element of the array, with its type lost, so a caller has to cast back
    // to CQuickSetCombo* before indexing. The sheet keeps ownership, and the result is null until
    // the array has been made.
    void* GetQuickSetCombos() override { return quickSetCombos_.get(); }
    void* GetQuickSetButtons() override { return quickSetButtons_.get(); }
    void OnControlChanged(short itemId) override;
    HANDLE GetPrinterHandle() override { return printer_; }
    HANDLE OpenPrinterHandle(HANDLE printer) override;
    void GetOptionFlags(int* out) override;
    void StoreOptionFlags(int flags) override;
    CControl* GetCheck9272() override { return &controls_.check9272; }
    CControl* GetCheck9208() override { return &controls_.check9208; }
    int BindControls() override;
    int SetControlDefaults() override;
    void DeleteControls() override;

    int SetCurrentPage(HWND pageWindow);
    int GetPageIndex(HWND pageWindow) const;
    int GetPageIndexOfPsp(const PROPSHEETPAGEW* record) const;
    int IsReady();
    void ShowPageHelp(HWND pageWindow);
    int GetCustomPaperValue(int index);
    DWORD GetUIFlags() const { return uiFlags_; }
    // Not a copy: the pointer is writable and leads into baseline_, so a change made through it
    // alters what later readers of the baseline see. It dies with the sheet.
    SHEETSETTINGS* GetOriginalSettings() { return &baseline_; }
    int WriteStatusOptions();
    int ReadStatusOptions(int reset);
    int SavePenState();
    void CheckQuickSetName();
    int IsDuplexUnitInstalled() const { return duplexInstalled_; }
    int IsManualFeedInstalled() const { return manualFeedInstalled_; }
    int IsStatusPortUsable(DWORD uiFlags);
    short GetTray2State() const { return static_cast<short>(tray2State_); }
    int IsRightToLeft();
    int BuildPageList();
    // Sets a flag of its own and leaves rightToLeft_ as it is, so code that decides the reading
    // order has two members to consider.
    void MarkLeftToRight() { leftToRight_ = 1; }
    int ControlsFromSettings(int reset);
    int SettingsFromControls();
    void ForgetPageWindow(HWND pageWindow);

    // IsPrinterClass for this sheet's printer.
    bool IsClass(int printerClass, int variant);
    int IsTwoSidedAllowed() const { return twoSidedAllowed_; }
    const WCHAR* GetTitle() const { return title_; }
    SheetControls& Controls() { return controls_; }
    CPictureStrip& PictureStrip() { return pictureStrip_; }
    // Picture 9801 + kind of a page.
    CSettingPicture& SettingPicture(int kind, int page)
    {
        // By the numbering 9801 + kind, picture 9806 is kind 5; its objects are of another class
        // and live in photographs_, while any other kind is found in pictures_. Neither index is
        // checked: the array of that kind must exist, kind must be below kPictureKinds and page
        // below the number of entries made.
        return kind == kPhotographPicture ? photographs_[page] : pictures_[kind][page];
    }

private:
    // The same two item ids return on each page of the dialog, so one of these controls is
    // identified by its page window together with the id.
    static constexpr short kQuickSetComboItem = 3311;
    static constexpr short kQuickSetButtonItem = 3312;

    void Init(HWND parent, HINSTANCE instance, const SHEETSETTINGS* image);
    void LoadPreviewLibrary();
    int PageIndexOfWindow(HWND pageWindow) const;
    // The layout id the image's layout stands for on this printer.
    WORD LayoutIdOfImage();
    int CheckTrayMedia();
    void StartOptionsFromStore(PerMachine& store, int reset);

    // Page handling.
    LRESULT OnInitPage(HWND page, const PROPSHEETPAGEW* record);
    void HideUnboundItems(HWND page);
    LRESULT OnNotify(HWND page, const NMHDR* header);
    void OnApply(HWND page);
    LRESULT OnColour(HWND page, HDC dc);
    void PatchFrameCaption(HWND page);
    int ShowAlone();

    // Binding, by concern.
    void BindGroupsAndStatics();
    void BindColourControls();
    void LinkColourControls();
    void BindTextButtonsAndPictures();
    void BindChecks();
    void BindLayoutModes();
    void BindNumbers();
    void BindChoices();
    void BindLabels();
    void BindMediaAndOptionGroups();
    void BindButtons();
    void BindInfoButtons();
    int BindPrinterPictures();
    int BindSettingPictures();
    // The bound control of a key; the first when several share it.
    CControl* ControlOfKey(short key);
    void BindPaperChoices();
    void BindQuickSetPairs();
    void ShowCurrentQuickSets();

    // Image to controls and back, by concern.
    void QualityFromSettings();
    void FlagsFromSettings(int reset);
    void PenFromSettings(int reset, PerMachine& store);
    void ColourFromSettings(int reset);
    void CopiesAndOrientationFromSettings(int reset);
    void LayoutFromSettings(int reset);
    void ChoicesFromSettings(int reset);
    void KeepTheMediaOverTwoSided();
    void ChoicesToSettings(WORD layoutId);
    void PosterFromControls();
    void DuplexFromSettings(int reset);
    void PaperDimensionsFromControls();
    void PenAndColourFromControls();
    void OptionsFromButton();
    void CopiesAndCollationFromControls(WORD layoutId);
    void NupAndLevelsFromControls();
    void DuplexFromControls(WORD layoutId);
    void DuplexFromModes(WORD layoutId);
    void TwoSidedModesFromSettings(WORD duplex);


    short currentPage_ = 0;
    // A unique_ptr to an array does not know its length; pageCount_ next to it gives the bound,
    // and zero means there is no page to index yet.
    std::unique_ptr<CPageDesc[]> pages_;
    short pageCount_ = 0;
    // This and the next flag start at 1, so both units count as installed until something clears
    // them. tray2State_ starts at 0 instead.
    int duplexInstalled_ = 1;
    int manualFeedInstalled_ = 1;
    int tray2State_ = 0;
    SHEETSETTINGS baseline_{};
    HANDLE printer_ = nullptr;
    int commonSheet_ = 0;
    PROPSHEETUI_INFO* commonInfo_ = nullptr;
    using PreviewFunction = LONG (*)(HWND window, SHORT baseItemId, SHORT flags, const PREVIEWTARGETS* targets,
                                     const SHEETSETTINGS* settings);
    // Null until an entry point is found, and callable only while the library that holds it stays
    // loaded. previewLibrary_ is a bare handle, which its own destruction does not release.
    PreviewFunction preview_ = nullptr;
    HMODULE previewLibrary_ = nullptr;
    std::unique_ptr<PROPSHEETPAGEW[]> pageRecords_;
    int titlePatched_ = 0;
    WCHAR modelName_[256] = {};
    DWORD uiFlags_ = 0;
    int twoSidedAllowed_ = 0;
    int penChanged_ = 0;
    int rightToLeft_ = 0;
    int leftToRight_ = 0;
    WORD acceptedPaperSize_ = 0;
    WORD acceptedMediaType_ = 0;
    // Room for 159 characters and the terminator. GetTitle returns a pointer into this array, so
    // its caller sees later changes and must not keep it past the sheet.
    WCHAR title_[kSheetTitleChars] = {};
    COptionLists optionLists_;
    std::unique_ptr<CWatermarkStore> watermarkStore_;
    std::unique_ptr<CQuickSetStore> quickSetStore_;
    std::unique_ptr<CQuickSetCombo[]> quickSetCombos_;
    std::unique_ptr<CQuickSetButton[]> quickSetButtons_;
    CLayoutGroup layoutCoordinator_;
    SheetControls controls_;
    std::unique_ptr<CPrinterPicture[]> printerPictures_;
    // Setting pictures 9801..9807 per page; 9806 has its own class.
    std::unique_ptr<CSettingPicture[]> pictures_[kPictureKinds];
    std::unique_ptr<CPicture9806[]> photographs_;
    // Plain pointers that own nothing and start null; the objects they lead to have to be owned
    // elsewhere.
    CSettingPicture* pictureArrays_[kPictureKinds] = {};
    CPictureStrip pictureStrip_;
};
