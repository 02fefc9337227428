#pragma once
// The base of every dialog and property-page object: its windows, resources, the settings
// image it edits, the dialog face colours, its registered controls and subclassed item
// windows, a read-only mode, and the routing of messages to the dialog or its controls.
#include "ui/kit/control.h"
#include "ui/kit/wnd_map.h"

struct SHEETSETTINGS;
class CCapabilityAccess;
class CMonitorClient;
class COptionLists;
class CQuickSetStore;
class CWatermarkStore;

inline constexpr size_t kSettingsImageBytes = 1984;
inline constexpr int kMaxDialogChildren = 255;

// The dialog face: shadow, highlight and face colours, a zero word, the face brush and a
// second brush.
struct DialogColors {
    COLORREF shadow;
    COLORREF highlight;
    COLORREF face;
    DWORD zero;
    HBRUSH faceBrush;
    HBRUSH secondBrush;
};

class CDialogBase {
public:
    CDialogBase();
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int Run();
    virtual void SetKeyId(short keyId);
    virtual short GetKeyId();
    virtual SHEETSETTINGS* GetSettings();
    virtual CMonitorClient* GetMonitorClient();
    virtual CCapabilityAccess* GetCapabilities();
    virtual HINSTANCE GetInstance();
    virtual DialogColors* GetColors();
    virtual HWND GetParentWindow();
    virtual short GetUILevel();
    virtual int IsBusy();
    virtual void SetBusy();
    virtual int FindSubclass(HWND window, WNDPROC* previous);
    virtual void AddSubclass(HWND window, WNDPROC previous);
    virtual LRESULT WindowProc(int fromChild, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void DispatchToControl(const void* target, HWND dialog, short code, int first, LPARAM second, short mode);
    virtual void Broadcast(HWND dialog, short code, int first, LPARAM second);
    virtual void SetEditable(int editable);
    virtual int IsEditable();
    virtual void OnControlModified();
    virtual void OnControlsUnmodified();
    virtual void OnMouseMove(int value);
    virtual void RegisterControl(CControl* control);
    virtual void UpdatePreview();
    virtual void DrawPreview(int first, int second, int third, int fourth);
    virtual int GetPageCount();
    virtual int GetGroupSelection();
    virtual int GetChoiceSelection();
    virtual COptionLists* GetOptionLists();
    virtual void SetWindow(HWND window);
    virtual void GetCustomSize(short* width, short* height, short* unit);
    virtual void SetCustomSize(short width, short height, short unit);
    virtual HANDLE GetPrinterHandle();
    virtual HANDLE OpenPrinterHandle(HANDLE printer);
    virtual void GetPrinterName(WCHAR* out);
    virtual CQuickSetStore* GetQuickSetStore();
    virtual CWatermarkStore* GetWatermarkStore();
    virtual void OnListCommand(int command);
    virtual void OnControlChanged(short itemId);
    virtual void* GetQuickSetButtons();
    virtual void* GetQuickSetCombos();
    virtual short GetHelpTopic();
    virtual void GetOptionFlags(int* out);
    virtual void StoreOptionFlags(int flags);
    virtual void EnableEditControls(int enable);
    virtual CControl* GetCheck9272();
    virtual CControl* GetCheck9208();
    virtual int BindControls();
    virtual void DeleteControls();
    virtual int SetControlDefaults();
    virtual void ResetColors();
    virtual void DeleteBrushes();
    virtual void CreateBrushes();

    void SetMonitorClient(CMonitorClient* monitor) { monitor_ = monitor; }
    HWND GetWindow() const { return window_; }
    // In read-only mode, items whose parent is this window still take input.
    void SetExemptWindow(HWND window) { exemptWindow_ = window; }
    int GetChildCount() const { return childCount_; }

protected:
    // A handle given in its 16-bit form becomes the item of the same id under its parent.
    static HWND NormaliseHandle(HWND window);

    HWND parentWindow_ = nullptr;
    HWND window_ = nullptr;
    HINSTANCE instance_ = nullptr;
    short uiLevel_ = 310;
    CCapabilityAccess* capabilities_ = nullptr;
    CMonitorClient* monitor_ = nullptr;
    int busy_ = 0;
    int spare_ = 0;
    short keyId_ = 2;
    alignas(8) BYTE ownSettings_[kSettingsImageBytes] = {};
    SHEETSETTINGS* settings_ = nullptr;
    short spare16_ = 0;
    DialogColors colors_{};
    CControl* children_[kMaxDialogChildren] = {};
    short childCount_ = 0;
    struct SubclassRecord {
        HWND window;
        WNDPROC previous;
    };
    SubclassRecord subclasses_[kMaxDialogChildren] = {};
    short subclassCount_ = 0;
    int editable_ = 1;
    HWND exemptWindow_ = nullptr;
    WCHAR printerName_[255] = {};
};

// The message routing every dialog class's static procedure shares: the window, or else
// its parent, is looked up in the process-wide map. On WM_INITDIALOG the object in lParam is
// registered for the window (after it learns its window when `setWindow` is set).
LRESULT RouteDialogMessage(CDialogMap& map, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           bool setWindow);
