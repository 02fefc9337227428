/*
 * Declares a modal dialog whose controls are members bound to template items, the plain struct
 * handed to its preview painter, and a function that runs the dialog over a settings sheet. The
 * item numbers are public, so code outside the class can find a control with GetDlgItem. Messages
 * enter through a static procedure and the overridden handlers. The store and the option lists are
 * plain pointers to the caller's objects, which must outlive the dialog.
 */
#pragma once
// Dialog 3960: picks a watermark, makes and deletes the user's own, and sets the text, font,
// style, size, colour and direction of the chosen one, with a picture of the page. OK applies
// the chosen watermark to the settings and writes the stores; Cancel throws the edits away.
#include "ui/driverui/devmode/settings_image.h"
#include "ui/kit/control_links.h"
#include "ui/kit/modal_dialog.h"
#include "ui/settings/watermark/watermark_controls.h"

class CSettingsSheet;

// What the preview painter draws.
struct WATERMARKPREVIEW {
    int diagonal;
    int optionB;
    int optionA;
    DWORD colour;
    short size;
    short style;
    short angle;
    // Counted in characters, not bytes, and the terminator takes one of them.
    WCHAR text[255];
    // As long as LF_FACESIZE, the size of a Windows font face name with its terminator.
    WCHAR faceName[32];
};

class CWatermarkDialog : public CModalDialog {
public:
    static constexpr WORD kTemplateId = 3960;
    static constexpr short kListItem = 3501;
    static constexpr short kNewItem = 3502;
    static constexpr short kDeleteItem = 3503;
    static constexpr short kTextItem = 3505;
    static constexpr short kDiagonalItem = 3507;
    static constexpr short kHorizontalItem = 3508;
    static constexpr short kCustomAngleItem = 3509;
    static constexpr short kAngleItem = 3510;
    static constexpr short kAngleScrollItem = 3511;
    static constexpr short kOptionAItem = 3513;
    static constexpr short kOptionBItem = 3514;
    static constexpr short kFaceItem = 3517;
    static constexpr short kHueItem = 3519;
    static constexpr short kShadeItem = 3521;
    static constexpr short kStyleItem = 3523;
    static constexpr short kSizeScrollItem = 3525;
    static constexpr short kSizeItem = 3526;
    static constexpr short kPreviewItem = 3527;
    static constexpr short kOptionCItem = 3528;

    // `orientation` is the preview's page: 1 portrait, 2 landscape.
    CWatermarkDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                     CMonitorClient* monitor, short helpTopic, COptionLists* lists, int orientation,
                     CWatermarkStore* store);
    ~CWatermarkDialog() override;

    // Static, because Windows calls a dialog procedure without an object.
    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnListCommand(int keyId) override;
    // `index` is a row of the watermark list: 0 is "(none)", the other built-in ones follow, and
    // stored watermarks come after them.
    void EnableEditControls(int index) override;
    int BindControls() override;
    int SetControlDefaults() override;

    virtual void GetPreviewValues(WATERMARKPREVIEW* out);
    // A COLORREF holds red in its low byte: hue 4 with shade 2 is stored as 0xFFC0C0, a light
    // blue.
    virtual COLORREF ColourFromChoice(int hue, int shade, int dark);
    // Colours that match no choice exactly still get a pair: 0x123456 opens as hue 6, shade 8.
    virtual void ChoiceFromColour(COLORREF colour, int* hue, int* shade);
    virtual void ShowItem(const WATERMARKITEM& item);
    virtual void ItemFromControls(WATERMARKITEM* item);
    virtual void ControlsFromSettings();
    virtual void SettingsFromControls();
    virtual void SaveStore();

private:
    void BindLists();
    void BindDirection();
    void BindSizes();
    void DrawHue(const DRAWITEMSTRUCT& item);
    void Close(WPARAM code);
    void RestoreOpenedSettings();
    std::u16string SelectedName();

    CWatermarkList list_;
    CMarkNewButton new_;
    CFeatureDeleteButton delete_;
    CWatermarkTextEdit text_;
    CWatermarkRadioGroup direction_;
    CCheckBox diagonal_;
    CCheckBox horizontal_;
    CCheckBox customAngle_;
    CRangeNumEdit angle_;
    CWatermarkScroll angleScroll_;
    CWatermarkCheck optionA_;
    CCheckButton optionB_;
    CWatermarkListBox face_;
    CWatermarkListBase hue_;
    CWatermarkListBase shade_;
    CWatermarkListBase style_;
    CWatermarkScroll sizeScroll_;
    CRangeNumEdit size_;
    CWatermarkPreview preview_;
    CCheckButton optionC_;
    CBitmapControl picture_;
    CControlLink sizeLink_;
    CControlLink angleLink_;
    CWatermarkStore* store_ = nullptr;
    COptionLists* lists_ = nullptr;
    // Portrait until the constructor's argument says otherwise.
    int orientation_ = 1;
    int openedAt_ = 0;
    SHEETPRIVATE opened_{};
};

// Runs dialog 3960 over the sheet, on its settings and watermark store.
void RunWatermarkDialog(CSettingsSheet& sheet, COptionLists* lists, int orientation);
