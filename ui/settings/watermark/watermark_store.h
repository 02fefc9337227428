#pragma once
// CWatermarkStore: the watermarks the sheet offers. Index 0 is none, 1-5 the built-in ones,
// then the user's own watermarks and the printer-wide ones in stored order; the sheet's name
// list 9251 shows them at the same indexes. The watermark dialog edits the current lists; OK
// writes them back, Cancel returns to the saved ones.
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "ui/settings/watermark/watermark_record.h"

class CControl;
class CControlLink;
class CDialogBase;
class CListControl;
class CWatermarkDialog;
class CWatermarkList;
class CWatermarkTextEdit;
class CMarkNewButton;
class CFeatureDeleteButton;
class CCapabilityAccess;
class CMonitorClient;
class COptionLists;
class CChoiceControl;
struct SHEETSETTINGS;

namespace qx::settings {
class ValueStore;
}

inline constexpr short kBuiltInWatermarks = 6;
inline constexpr int kUserWatermarkLimit = 15;
inline constexpr int kPrinterWatermarkLimit = 10;

class CWatermarkStore {
public:
    CWatermarkStore() = default;
    virtual ~CWatermarkStore();
    CWatermarkStore(const CWatermarkStore&) = delete;
    CWatermarkStore& operator=(const CWatermarkStore&) = delete;

    virtual void Init(CDialogBase* sheet, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                      CMonitorClient* monitor, COptionLists* optionLists);
    // Nothing for a built-in index or one past the lists.
    virtual void Remove(short index);
    virtual void ClearCurrent();
    virtual void Load();
    virtual void FillNames();
    // The index of the new watermark: a user one, or a printer-wide one while option C is set.
    virtual short Add(const WCHAR* text);
    // False when a write failed; the failure is logged.
    virtual bool Save();
    virtual void Select(short index, int toDialog);
    virtual int IsOptionChecked();
    virtual int Purge(int perUser);
    virtual int IsBlank(const WCHAR* text);
    virtual void CopyToSettings(const WATERMARKITEM& item);
    virtual void ConfirmAll();
    virtual short GetUserCount() { return static_cast<short>(userCurrent_.size()); }
    virtual short GetPrinterCount() { return static_cast<short>(printerCurrent_.size()); }
    virtual void Rename(const WCHAR* text, short index);
    // The selected user watermark follows an edit of the dialog's control `keyId`; a
    // printer-wide one only for an administrator (message 1399 otherwise).
    virtual void OnControlChanged(short keyId);
    virtual int CanEdit(short index);
    virtual void Revert(int cancel);

    // What the dialog's New does: at the limit of the kind option C chooses (10 printer-wide,
    // 15 of the user's own) message 1227 or 1226 and -1; otherwise a watermark named
    // "Untitled " (string 1389 and a blank), or "Untitled #2", #3, ... while that name is
    // taken, and its index.
    short AddUntitled();

    // The dialog's controls, while it runs; the list, the text edit and the two buttons
    // learn the store in turn.
    void SetWatermarkList(CWatermarkList* list);
    void SetTextEdit(CWatermarkTextEdit* edit);
    void SetDeleteButton(CFeatureDeleteButton* button);
    void SetNewButton(CMarkNewButton* button);
    void SetHueList(CChoiceControl* list) { hueList_ = list; }
    void SetShadeList(CChoiceControl* list) { shadeList_ = list; }
    void SetStyleList(CChoiceControl* list) { styleList_ = list; }
    void SetFaceList(CListControl* list) { faceList_ = list; }
    void SetHorizontalBox(CControl* box) { horizontalBox_ = box; }
    void SetDiagonalBox(CControl* box) { diagonalBox_ = box; }
    void SetCustomAngleBox(CControl* box) { customAngleBox_ = box; }
    void SetOptionA(CControl* check) { optionA_ = check; }
    void SetSizeLink(CControlLink* link) { sizeLink_ = link; }
    void SetAngleLink(CControlLink* link) { angleLink_ = link; }
    void SetOptionCheck(CControl* check) { optionCheck_ = check; }
    void SetDialog(CWatermarkDialog* dialog) { dialog_ = dialog; }
    CWatermarkTextEdit* GetTextEdit() const { return textEdit_; }
    CFeatureDeleteButton* GetDeleteButton() const { return deleteButton_; }
    // Forgets every control of the dialog, which is going away.
    void UnbindDialog();

    // Null for a built-in index or one past the lists.
    WATERMARKITEM* ItemAt(short index);

private:
    using Items = std::vector<std::unique_ptr<WATERMARKITEM>>;
    void LoadKind(qx::settings::ValueStore& values, int chars, Items& current, Items& saved);
    bool SaveKind(qx::settings::ValueStore& values, int chars, const Items& current, const Items& saved);
    void ShowSaveFailure();
    std::u16string PrinterName() const;
    // Which loaded watermark each current one was, by its place in the saved list; a watermark
    // added in the dialog has none.
    void RememberOrigins();
    void Forget(const WATERMARKITEM* item);
    WATERMARKITEM BuiltIn(short index);
    void ApplyControl(short keyId, WATERMARKITEM& item);
    // Message `textId` under the watermarks' caption (string 3924).
    void ShowError(WORD textId, HWND owner);
    static Items Copy(const Items& from);

    CDialogBase* sheet_ = nullptr;
    SHEETSETTINGS* settings_ = nullptr;
    COptionLists* optionLists_ = nullptr;
    CCapabilityAccess* capabilities_ = nullptr;
    CMonitorClient* monitor_ = nullptr;
    CWatermarkList* watermarkList_ = nullptr;
    CWatermarkTextEdit* textEdit_ = nullptr;
    CFeatureDeleteButton* deleteButton_ = nullptr;
    CMarkNewButton* newButton_ = nullptr;
    CChoiceControl* hueList_ = nullptr;
    CChoiceControl* shadeList_ = nullptr;
    CChoiceControl* styleList_ = nullptr;
    CListControl* faceList_ = nullptr;
    CControl* horizontalBox_ = nullptr;
    CControl* diagonalBox_ = nullptr;
    CControl* customAngleBox_ = nullptr;
    CControl* optionA_ = nullptr;
    CControlLink* sizeLink_ = nullptr;
    CControlLink* angleLink_ = nullptr;
    CControl* optionCheck_ = nullptr;
    CWatermarkDialog* dialog_ = nullptr;
    Items userCurrent_, printerCurrent_, userSaved_, printerSaved_;
    std::map<const WATERMARKITEM*, size_t> origin_;
};
