/*
 * Shows the black-pen warning and turns the user's choice into stored switches, an option flag and
 * the page's colour mode. ShowPenWarningDialog works on a copy of the device context and passes
 * it, inside a state block, to the dialog procedure. Initialise fills the state and Confirm writes
 * the choice; both confirming and cancelling free the drawing objects before ending the dialog.
 * The copy shares the page data with the original, so colour changes reach the job directly, while
 * the option flags are copied back at the end.
 */
#include "ddi/dialogs/pen_warning_dialog.h"

#include "common/c32/percis.h"
#include "ddi/ddi_job.h"
#include "ddi/dialogs/dialog_bitmaps.h"
#include "ddi/dialogs/dialog_support.h"
#include "inc/monitor.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

#include <memory>
#include <new>

namespace {

constexpr int kKeepWarning = 4127;
constexpr int kPrinterPicture = 4149;
constexpr WORD kPenBitmap = 2768;
constexpr WORD kPrinterBitmap = 2804;
constexpr WORD kNoticeText = 2092;
constexpr WORD kNoticeArgument = 2093;
constexpr HelpTopic kHelpTopics[] = {
    {IDOK, 1219},         {IDCANCEL, 1212},    {kPrinterHelp, 672},
    {kKeepWarning, 1220}, {kBlackPenOn, 1217}, {kBlackPenOff, 1218},
};

// Lives on the heap for one run of the dialog. The bitmaps, font and brush are freed by
// DeleteObjects, the library by ShowPenWarningDialog.
struct PenWarningState {
    DeviceContext dc;
    UISETTINGS settings;
    HBITMAP penBitmap;
    HBITMAP printerBitmap;
    HFONT font;
    HBRUSH background;
    bool greyRequested;
    WORD penAtStart;
    WCHAR printerName[kPrinterNameChars];
    HMODULE gui;
};

void Initialise(HWND dialog, PenWarningState& state)
{
    // Goes first because the steps below send messages to the dialog, and its procedure ignores
    // them until the state is attached.
    AttachDialogState(dialog, &state, state.dc, state.printerName);
    state.penBitmap = LoadBitmapW(state.gui, MAKEINTRESOURCEW(kPenBitmap));
    state.printerBitmap = LoadBitmapW(state.gui, MAKEINTRESOURCEW(kPrinterBitmap));
    state.font = SetNormalWeightFont(dialog);
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // A machine with no stored choice counts as having the black pen on.
    const bool blackPen = ReadStoredWord(store, u"Black Pen", 1) != 0;
    SetOptionFlag(state.dc, ddi::kOptionBlackPen, blackPen);
    CheckDlgButton(dialog, kBlackPenOn, blackPen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kBlackPenOff, blackPen ? BST_UNCHECKED : BST_CHECKED);
    state.penAtStart = blackPen ? 1 : 0;
    // Remembered now because Confirm may overwrite the colour mode. It is true when the pen was
    // off at the start and either of the two low bits is set: mode 2 counts, mode 4 does not.
    state.greyRequested = !blackPen && (state.dc.pPageData->abPrivate.wColorMode & 0x3) != 0;
    state.background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CheckDlgButton(dialog, kKeepWarning, BST_CHECKED);
    PresentDialog(dialog);
}

void DeleteObjects(PenWarningState& state)
{
    DeleteGdiObject(state.penBitmap);
    DeleteGdiObject(state.printerBitmap);
    DeleteGdiObject(state.font);
    DeleteGdiObject(state.background);
}

void Confirm(HWND dialog, PenWarningState& state)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // The box starts ticked, so the warning is turned off just when the user has cleared it and
    // confirmed.
    if (IsDlgButtonChecked(dialog, kKeepWarning) != BST_CHECKED) {
        store.StoreWord(u"ShowWarning", 0);
        state.dc.dwOptions &= ~kDCOptionShowWarning;
    }
    // The colour flags sit at an odd offset of the packed page record: assigned, never bound.
    auto& page = state.dc.pPageData->abPrivate;
    // With the pen on, the page always goes to grey, whatever mode it had.
    if (IsDlgButtonChecked(dialog, kBlackPenOn) == BST_CHECKED) {
        SetOptionFlag(state.dc, ddi::kOptionBlackPen, true);
        page.wColorMode = kGreyColourFlags;
        store.StoreWord(u"Black Pen", 1);
        store.RetrieveOrStoreWord(u"Pen Cache", state.penAtStart);
    } else {
        SetOptionFlag(state.dc, ddi::kOptionBlackPen, false);
        store.StoreWord(u"Black Pen", 0);
        const WORD penCache = store.RetrieveOrStoreWord(u"Pen Cache", state.penAtStart);
        // Grey survives switching the pen off only if the cached pen is 0 and the job asked for
        // grey at the start. With cache 0 and a starting mode of 1 the result is kGreyColourFlags;
        // with cache 1 it is 0.
        page.wColorMode = penCache == 0 && state.greyRequested ? kGreyColourFlags : 0;
    }
    // The font and brush go too: the dialog runs once per job in the spooler's process.
    DeleteObjects(state);
    EndDialog(dialog, kDialogPrint);
}

INT_PTR Command(HWND dialog, PenWarningState& state, int control, int notification)
{
    switch (control) {
    case kKeepWarning:
        // The notice appears on clearing the box, not on ticking it again. Nothing is stored until
        // Confirm.
        if (notification == BN_CLICKED && IsDlgButtonChecked(dialog, kKeepWarning) != BST_CHECKED)
            ShowNotice(dialog, kNoticeText, kNoticeArgument, kNoticeCaption);
        return TRUE;
    case kPrinterHelp:
        OpenPrinterHelp(dialog, state.dc);
        return TRUE;
    case IDOK:
        Confirm(dialog, state);
        return TRUE;
    case IDCANCEL:
        // Cancelling skips the store and the page's colour mode, so the machine's switches stay as
        // they were.
        DeleteObjects(state);
        EndDialog(dialog, kDialogCancel);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

extern "C" INT_PTR PenWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        Initialise(dialog, *reinterpret_cast<PenWarningState*>(lParam));
        // FALSE keeps the focus that PresentDialog has put on the OK button.
        return FALSE;
    }
    PenWarningState* state = DialogState<PenWarningState>(dialog);
    // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, when no state is
    // attached yet.
    if (!state)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return Command(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlID == kPenPicture || item.CtlID == kPrinterPicture)
            DrawDialogBitmapItem(item, item.CtlID == kPenPicture ? state->penBitmap : state->printerBitmap);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // For the colour messages a dialog procedure returns the brush itself as its result. The
        // state keeps ownership, so the brush must last as long as the dialog paints.
        return reinterpret_cast<INT_PTR>(state->background);
    case WM_HELP:
    case WM_CONTEXTMENU:
        AnswerHelpMessage(dialog, message, wParam, lParam, kHelpTopics, state->printerName);
        return TRUE;
    default:
        return FALSE;
    }
}

extern "C" int ShowPenWarningDialog(DeviceContext* dc)
{
    // The braces zero the block, so handles that are never loaded stay null and DeleteGdiObject
    // passes over them.
    auto state = std::unique_ptr<PenWarningState>(new (std::nothrow) PenWarningState{});
    if (!state)
        return 1;
    state->gui = LoadLibraryW(u"QELTAGUI");
    state->dc = *dc;
    // Printing is the default, so missing capabilities or a missing template let the job go on.
    INT_PTR result = kDialogPrint;
    VPCapabilities* caps = nullptr;
    if (VPCapabilities::VPCapGetPointer(caps, *dc->pPrinter) >= 0 && caps->GetUISettings(&state->settings) >= 0) {
        if (const HGLOBAL loaded = Monitor::MonLoadTemplate(MAKEINTRESOURCEW(kPenWarningTemplate)))
            result = DialogBoxIndirectParamW(Monitor::hInst, LockResource(loaded), nullptr, PenWarningDlgProc,
                                             reinterpret_cast<LPARAM>(state.get()));
    }
    // The library is released after the dialog has ended, since Initialise loads the bitmaps from
    // it.
    if (state->gui)
        FreeLibrary(state->gui);
    // The colour flags are in the page data the copy shares; only the option flags come back.
    SetDevmodeField<WORD>(*dc, ddi::kOptionFlagsAt, ddi::OptionFlags(state->dc));
    // Only an explicit cancel stops the job: 20 gives 0, while 10, or the -1 of a dialog that
    // could not be created, gives 1.
    return result == kDialogCancel ? 0 : 1;
}
