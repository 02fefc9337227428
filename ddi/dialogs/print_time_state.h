#pragma once
// The print-time options dialog's state block and the ids of its controls, shared by the files that
// build it.
#include "ddi/dialogs/dialog_support.h"
#include "inc/capability_records.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/preview_targets.h"
#include "platform/module/module.h"

class VPCapabilities;

namespace print_time {

inline constexpr int kCopiesLabel = 3710;
inline constexpr int kCopiesEdit = 3711;
inline constexpr int kCopiesBar = 3712;
inline constexpr int kCopiesUnit = 4126;
inline constexpr int kMediaBox = 4104;
inline constexpr int kDocumentText = 4116;
inline constexpr int kQualityBest = 4117;
inline constexpr int kQualityNormal = 4118;
inline constexpr int kQualityDraft = 4119;
inline constexpr int kTwoSidedLabel = 4122;
inline constexpr int kGrey = 4123;
inline constexpr int kGreyHighQuality = 4124;
inline constexpr int kGreyBlackOnly = 4125;
inline constexpr int kKeepDialog = 4127;
inline constexpr int kPrintPreview = 4128;
inline constexpr int kPenGrey = 4129;
inline constexpr int kTwoSided = 4138;
inline constexpr int kBindingBook = 4139;
inline constexpr int kBindingTablet = 4140;
inline constexpr int kBindingLabel = 4141;
inline constexpr int kPenPictures = 4144;
inline constexpr int kPenText = 4146;
inline constexpr int kBothSides = 4147;
inline constexpr int kFlipUp = 4148;
inline constexpr int kFirstPicture = 4071;
inline constexpr int kLastPicture = 4077;
inline constexpr int kInfoDraft = 4614;
inline constexpr int kInfoBothSides = 4615;
inline constexpr int kInfoBook = 4626;
inline constexpr int kInfoTablet = 4627;
inline constexpr int kInfoGreyHighQuality = 4628;
inline constexpr int kInfoGreyBlackOnly = 4629;
inline constexpr int kInfoBest = 4630;
inline constexpr int kInfoNormal = 4631;

// Pen flags of the model's user-interface settings.
inline constexpr DWORD kPenChoice = 0x1;
inline constexpr DWORD kFirstTwoSidedSet = 0x2;
inline constexpr DWORD kPenChoiceWithPictures = 0x100001;

inline constexpr WORD kColourFlagsGreyMask = 0x3;

enum Bitmap { kBitmapPen, kBitmapInfo, kBitmapInfoTurned, kBitmapPensWithBlack, kBitmapPensWithoutBlack, kBitmapCount };

// An option with an information button, and whether its control is there and enabled.
struct InfoOption {
    bool present;
    bool enabled;
};
inline constexpr int kInfoCount = 8;

using DrawPreviewFunction = int (*)(HWND, DWORD, DWORD, const PREVIEWTARGETS*, const DeviceContext*);

struct State {
    DeviceContext dc;
    VPCapabilities* capabilities;
    UISETTINGS settings;
    HBITMAP bitmaps[kBitmapCount];
    HFONT font;
    HBRUSH background;
    WORD penAtStart;
    bool timerRunning;
    bool report;
    bool twoSidedShown;
    // Commands from controls filled during set-up are not the user's.
    bool ready;
    WCHAR printerName[kPrinterNameChars];
    InfoOption info[kInfoCount];
    DrawPreviewFunction drawPreview;
    HMODULE summary;
    HMODULE gui;
};

// The job's page record, where media, quality and colour flags are chosen. Its fields are
// packed: read and assigned by value.
inline PAGEPRIVATE& PageRecord(State& state)
{
    return state.dc.pPageData->abPrivate;
}
inline DWORD PenFlags(const State& state)
{
    return state.settings.dwClassFlags;
}
inline bool HasPenChoice(const State& state)
{
    return (PenFlags(state) & kPenChoice) != 0;
}
inline bool HasPenPictures(const State& state)
{
    return PenFlags(state) == kPenChoiceWithPictures;
}
inline bool UsesFirstTwoSidedSet(const State& state)
{
    return (PenFlags(state) & kFirstTwoSidedSet) != 0;
}
inline bool IsChecked(HWND dialog, int control)
{
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}
inline void Check(HWND dialog, int control, bool on)
{
    CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace print_time
