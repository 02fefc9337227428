#pragma once
// Small shared pieces of the user interface: the module's image table, the layout rules of
// the sheet controls, paper measurements as text, the printer-class, feature, installed-option
// and administrator tests, and window and bitmap helpers.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

class CDialogBase;
class CWndObject;

// A row of the image table: image id, kind (0 bitmap, 1 icon), key-colour flag, 0.
struct BITMAPENTRY {
    WORD wImageId;
    WORD wKind;
    WORD wKeyColour;
    WORD wZero;
};
static_assert(sizeof(BITMAPENTRY) == 8);

// Copies the id's row and returns 1, or returns 0 leaving *out as it was.
int FindBitmapEntry(WORD imageId, BITMAPENTRY* out);
// Hands the table to the control library's bitmap controls (at module attach).
void ProvideBitmapTable();

// Layout ids 3461..3468. Rule bits: 1 the control exists (is attached), 2 visible, 4 enabled.
inline constexpr WORD kFirstLayoutId = 3461;
inline constexpr WORD kLastLayoutId = 3468;
inline constexpr WORD kTwoSidedLayout = 3466;
inline constexpr BYTE kRuleExists = 1;
inline constexpr BYTE kRuleVisible = 2;
inline constexpr BYTE kRuleEnabled = 4;

// Whether the control has a row; *out gets its rule for a layout id in range.
int GetLayoutRule(WORD keyId, WORD layoutId, BYTE* out);
// Phase 0: a quick change (enabled and visible); 2 then 1: a full change, 2 detaching the
// controls the layout lacks and 1 attaching the ones it has. A control without a row is
// left as it is.
void ApplyLayoutRule(CWndObject* control, WORD layoutId, int phase);

// Measurements: 300-dpi dots shown in inches (unit 1) or millimetres, with "." as the
// decimal mark whatever the locale. `text` takes kMeasurementChars characters.
inline constexpr int kMeasurementChars = 16;
inline constexpr int kUnitInches = 1;
void FormatMeasurement(DWORD dots, WCHAR* text, int unit);
// The unit is inches when nonzero. Rounded up to whole dots; text that starts with no digit
// reads as 0.
DWORD ParseMeasurement(const WCHAR* text, int unit);
// Step kind 0: 0.1 inch or 1 mm; 1: 1 inch or 10 mm; others leave the value. Never below 0.
DWORD StepMeasurement(DWORD dots, int unit, int kind, int down);
SHORT ClampShort(int value, int minimum, int maximum);

// Tests on the model and the printer through the dialog; 1 or 0.
int IsPrinterClass(CDialogBase* dialog, int printerClass, int variant);
int HasUIFeature(CDialogBase* dialog, DWORD bits);
// Options: 1 "DuplexBooklet", 2 "InstallableTray2", 3 "ManualFeed".
int GetInstalledOption(CDialogBase* dialog, int option, int defaultValue);
int IsUserAdministrator();

// A handle below 0x10000 is a control id: it becomes the item of that id under the window's
// parent. 1 when the handle is usable.
int GetControlHandle(HWND* window);
// Centred in the window's client area; without a device context the window's own is used.
void DrawIconCentered(HWND window, HICON icon, HDC dc);
void DrawBitmapCentered(HWND window, HBITMAP bitmap, HDC dc);
// The bitmap's key-colour pixels (0x000080) become the button face.
void SetBitmapBackground(HWND window, HBITMAP bitmap);
void LowerCaseString(WCHAR* text);
