/*
 * Runs the modal print-time options dialog for a job and carries the user's choices back to it.
 * ShowPrintTimeDialog works on a copy of the job inside a State, RunDialog opens the printer's
 * template, and PrintTimeDlgProc attaches the State and passes messages on. Each change goes
 * through Command and ChangeSetting into the State and ends with a refresh, while OK rereads the
 * controls in Confirm. Page data is shared with the caller's job and changes at once; copies,
 * two-sided values and options are copied back after the dialog closes. If the dialog cannot be
 * opened, the job prints with the settings it has.
 */
#include "ddi/dialogs/print_time_dialog.h"

#include <algorithm>
#include <memory>
#include <new>

#include "common/c32/csperprinter.h"
#include "ddi/ddi_job.h"
#include "ddi/dialogs/print_time_controls.h"
#include "ddi/dialogs/print_time_rules.h"
#include "inc/monitor.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "platform/module/resource.h"

using namespace print_time;

namespace {

constexpr UINT_PTR kAcceptTimer = 1;
// A timeout of exactly this many seconds means waiting for the user without limit, just as 0 does.
constexpr DWORD kNeverAccept = 60000;
constexpr WORD kCopiesLimit = 999;
constexpr WORD kCopiesDigits = 3;
constexpr WORD kOneCopyText = 1405;
constexpr WORD kCopiesText = 1244;
constexpr WORD kTitleText = 2080;
constexpr WORD kDocumentFormat = 2081;
constexpr WORD kKeepDialogNoticeText = 2086;
constexpr WORD kKeepDialogNoticeArgument = 2089;
constexpr WORD kReportJobFlag = 0x100;
constexpr WORD kPrintWithoutDialog = 1;
// The order follows the Bitmap values, which index state.bitmaps; reordering one without the other
// would draw the wrong pictures.
constexpr WORD kBitmapIds[kBitmapCount] = {2768, 2800, 2801, 2802, 2803};

constexpr HelpTopic kPrintTimeHelpTopics[] = {
    {IDOK, 1210},           {IDCANCEL, 1212},       {kPrinterHelp, 672},      {kCopiesEdit, 1209},
    {kCopiesBar, 1209},     {kCopiesUnit, 1209},    {kMediaBox, 1204},        {kDocumentText, 1216},
    {kQualityBest, 1201},   {kQualityNormal, 1202}, {kQualityDraft, 1203},    {kTwoSidedLabel, 1205},
    {kTwoSided, 1205},      {kGrey, 1206},          {kGreyHighQuality, 1208}, {kPenGrey, 1208},
    {kGreyBlackOnly, 1207}, {kKeepDialog, 1215},    {kPrintPreview, 1211},    {kBindingBook, 1213},
    {kBindingTablet, 1214}, {kBothSides, 525},      {kFlipUp, 541},
};

// Accepts 1 to 999. Callers ignore anything else, such as 0 or 1000, and the last valid count
// stands.
bool IsCopies(UINT value)
{
    return value >= 1 && value <= kCopiesLimit;
}

void SetCopiesUnit(HWND dialog, int copies)
{
    // The singular text serves both 0 and 1; the plural starts at 2.
    SetDlgItemTextW(dialog, kCopiesUnit, LoadText(copies < 2 ? kOneCopyText : kCopiesText).c_str());
}

void SetTitles(HWND dialog, const State& state)
{
    WCHAR port[kPortChars] = {};
    state.dc.pPrinter->GetStr(CSPerPrinterPortName, port, kPortChars);
    SetWindowTextW(dialog, FormatText(kTitleText, {state.printerName, port}).c_str());
    // The document's name may fill its field without a terminator.
    const auto& name = state.dc.szDocName;
    const std::u16string_view document(name, std::find(std::begin(name), std::end(name), u'\0') - std::begin(name));
    SetDlgItemTextW(dialog, kDocumentText, FormatText(kDocumentFormat, {document}).c_str());
}

// The masked bits of the options word hold the delay in seconds and the timer wants milliseconds,
// so 30 becomes 30000. If no timer can be created, the flag stays false and the dialog simply
// waits.
void StartAcceptTimer(HWND dialog, State& state)
{
    const DWORD seconds = state.dc.dwOptions & kDCOptionTimeoutMask;
    if (seconds == 0 || seconds == kNeverAccept)
        return;
    state.timerRunning = SetTimer(dialog, kAcceptTimer, seconds * 1000, nullptr) != 0;
}

// The flag makes repeated calls harmless: Command stops the timer on the first command, and Finish
// calls this again on the way out.
void StopAcceptTimer(HWND dialog, State& state)
{
    if (state.timerRunning)
        KillTimer(dialog, kAcceptTimer);
    state.timerRunning = false;
}

void SetUpCopies(HWND dialog, const State& state)
{
    const WORD copies = state.dc.wCopies;
    SendDlgItemMessageW(dialog, kCopiesEdit, EM_LIMITTEXT, kCopiesDigits, 0);
    SetDlgItemInt(dialog, kCopiesEdit, copies, FALSE);
    const HWND bar = GetDlgItem(dialog, kCopiesBar);
    SetScrollRange(bar, SB_CTL, 0, kCopiesLimit, FALSE);
    // A count outside the range puts the bar at 1, although the edit box shows the count as it is:
    // the text limit restrains typing, not text set by the program. A job with 1500 copies shows
    // 1500 with the bar at 1.
    SetScrollPos(bar, SB_CTL, copies == 0 || copies > kCopiesLimit ? 1 : copies, TRUE);
    SetCopiesUnit(dialog, copies);
}

void Initialise(HWND dialog, State& state)
{
    // Attached before anything else, because later messages find their State through the dialog.
    AttachDialogState(dialog, &state, state.dc, state.printerName);
    for (int i = 0; i < kBitmapCount; ++i)
        state.bitmaps[i] = state.gui ? LoadBitmapW(state.gui, MAKEINTRESOURCEW(kBitmapIds[i])) : nullptr;
    state.font = SetNormalWeightFont(dialog);
    state.background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    SetTitles(dialog, state);
    StartAcceptTimer(dialog, state);
    const PAGEPRIVATE& page = PageRecord(state);
    // Worked out before the next two calls, as both the two-sided conditions and the media filter
    // read it.
    state.report = VPCapabilities::Is_Report6x6(page.wMediaId, page.wQuality,
                                                (ddi::OptionFlags(state.dc) & kReportJobFlag) != 0) != 0;
    SetUpTwoSided(dialog, state);
    // This may replace the page's media, so it comes before the quality buttons, which are enabled
    // by that media's resolutions.
    FillMediaList(dialog, state);
    EnableQualitiesAtStart(dialog, state);
    SetUpPen(dialog, state);
    Check(dialog, kKeepDialog, true);
    SetUpCopies(dialog, state);
    PresentDialog(dialog);
    // The controls now have their starting states, so the dependent ones, including the
    // information buttons, can be derived from them.
    Refresh(dialog, state);
    // Set last: filling the controls sends notifications such as EN_CHANGE, and Command ignores
    // them until this is true, so set-up is not mistaken for user input.
    state.ready = true;
}

void ScrollCopies(HWND dialog, WORD request)
{
    const HWND bar = GetDlgItem(dialog, kCopiesBar);
    int position = GetScrollPos(bar, SB_CTL);
    // The up arrow adds a copy, the reverse of a scroll bar's usual sense, where up lowers the
    // position. Line and page requests both move by one, and dragging the thumb does nothing.
    if (request == SB_LINEUP || request == SB_PAGEUP)
        ++position;
    else if (request == SB_LINEDOWN || request == SB_PAGEDOWN)
        --position;
    else
        return;
    // The bar can reach 0, but the edit box is not given that value. Going down from 1 leaves the
    // bar at 0 and the edit box still showing 1.
    position = std::clamp(position, 0, static_cast<int>(kCopiesLimit));
    SetScrollPos(bar, SB_CTL, position, TRUE);
    SetCopiesUnit(dialog, position);
    if (IsCopies(static_cast<UINT>(position)))
        SetDlgItemInt(dialog, kCopiesEdit, static_cast<UINT>(position), FALSE);
}

// Both OK and Cancel leave through here, so the bitmaps, font and brush are released and the timer
// stopped in one place. The bitmaps go before ShowPrintTimeDialog frees the library they were
// loaded from.
void Finish(HWND dialog, State& state, INT_PTR result)
{
    for (HBITMAP& bitmap : state.bitmaps)
        DeleteGdiObject(bitmap);
    DeleteGdiObject(state.font);
    DeleteGdiObject(state.background);
    StopAcceptTimer(dialog, state);
    EndDialog(dialog, result);
}

// The inverse of the checks made in SetUpTwoSided: 1 for one-sided, 2 for tablet or flip up, 3 for
// two-sided otherwise.
WORD ChosenTwoSided(HWND dialog, const State& state)
{
    if (UsesFirstTwoSidedSet(state))
        return !IsChecked(dialog, kTwoSided) ? 1 : IsChecked(dialog, kBindingTablet) ? 2 : 3;
    return !IsChecked(dialog, kBothSides) ? 1 : IsChecked(dialog, kFlipUp) ? 2 : 3;
}

void ConfirmPen(HWND dialog, State& state)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    PAGEPRIVATE& page = PageRecord(state);
    // The grey box decides first, but a chosen black pen overrides it below, since that pen
    // implies grey. If neither pen button is checked, the stored pen and the option flag are left
    // alone.
    page.wColorMode = IsChecked(dialog, kPenGrey) ? kGreyColourFlags : 0;
    if (IsChecked(dialog, kBlackPenOn)) {
        SetOptionFlag(state.dc, ddi::kOptionBlackPen, true);
        page.wColorMode = kGreyColourFlags;
        store.StoreWord(u"Black Pen", 1);
    } else if (IsChecked(dialog, kBlackPenOff)) {
        SetOptionFlag(state.dc, ddi::kOptionBlackPen, false);
        store.StoreWord(u"Black Pen", 0);
    }
    // Passes the pen as it was when the dialog opened: going from off to on hands over 0.
    store.RetrieveOrStoreWord(u"Pen Cache", state.penAtStart);
}

void ConfirmGrey(HWND dialog, State& state)
{
    const bool grey = IsChecked(dialog, kGrey);
    // The value 8 marks black-only grey, the same bit that SetUpPen tests when it fills the
    // controls.
    PageRecord(state).wColorMode = !grey ? 0 : IsChecked(dialog, kGreyHighQuality) ? kGreyColourFlags : 8;
}

void Confirm(HWND dialog, State& state)
{
    BOOL translated = FALSE;
    const UINT copies = GetDlgItemInt(dialog, kCopiesEdit, &translated, FALSE);
    // An empty or out-of-range entry is skipped, so the job keeps the last valid count.
    if (translated && IsCopies(copies))
        state.dc.wCopies = static_cast<WORD>(copies);
    TakeChosenMedia(dialog, state);
    // When the controls are hidden, the job's own request and mode must survive, so neither is
    // recomputed.
    if (state.twoSidedShown) {
        const WORD selection = ChosenTwoSided(dialog, state);
        state.dc.wDuplexRequest = selection;
        // The final mode depends on the orientation, the layout and the pages per sheet as well as
        // on the choice, so it is derived here once all are settled.
        state.dc.wDuplex = TwoSidedMode(selection, state.dc.pPageData->wOrientation == 2, ddi::LayoutWord(state.dc),
                                        ddi::NupCode(state.dc));
    }
    if (HasPenChoice(state))
        ConfirmPen(dialog, state);
    else
        ConfirmGrey(dialog, state);
    // Clearing the box acts twice: the stored word covers later jobs, and clearing the bit keeps
    // this job from asking again.
    if (!IsChecked(dialog, kKeepDialog)) {
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        store.StoreWord(u"Options", kPrintWithoutDialog);
        state.dc.dwOptions &= ~kDCOptionPrintDialog;
    }
    Finish(dialog, state, kDialogPrint);
}

// The grey box follows the pen: choosing black checks it and sets the grey flags, while choosing
// it off clears both. The user may then switch grey on separately.
void ChoosePen(HWND dialog, State& state, bool blackPen)
{
    SetOptionFlag(state.dc, ddi::kOptionBlackPen, blackPen);
    Check(dialog, kPenGrey, blackPen);
    PageRecord(state).wColorMode = blackPen ? kGreyColourFlags : 0;
    SetPenText(dialog, blackPen);
}

void ChooseGrey(HWND dialog, State& state)
{
    const bool grey = IsChecked(dialog, kGrey);
    PageRecord(state).wColorMode = grey ? (IsChecked(dialog, kGreyBlackOnly) ? 8 : kGreyColourFlags) : 0;
    // The two options are only disabled, not unchecked, so switching grey on again returns to the
    // earlier choice.
    EnableWindow(GetDlgItem(dialog, kGreyHighQuality), grey);
    EnableWindow(GetDlgItem(dialog, kGreyBlackOnly), grey);
}

void ChoosePenGrey(HWND dialog, State& state)
{
    // The black pen prints in grey: it cannot be switched off while the pen is chosen.
    if (HasPenPictures(state) && IsChecked(dialog, kBlackPenOn))
        Check(dialog, kPenGrey, true);
    else
        PageRecord(state).wColorMode = IsChecked(dialog, kPenGrey) ? kGreyColourFlags : 0;
}

void ChooseTwoSided(HWND dialog, State& state, int control)
{
    switch (control) {
    case kTwoSided:
        // Switching two-sided on needs a binding, and book is used unless tablet is already
        // checked.
        if (IsChecked(dialog, kTwoSided) && !IsChecked(dialog, kBindingTablet))
            Check(dialog, kBindingBook, true);
        break;
    case kBindingBook:
    case kBindingTablet:
        // A binding means nothing while two-sided is off, so the request is left unchanged; flip
        // up is handled in the same way.
        if (!IsChecked(dialog, kTwoSided))
            return;
        break;
    case kFlipUp:
        if (!IsChecked(dialog, kBothSides))
            return;
        break;
    default:
        break;
    }
    // Only the request is updated during the dialog, which is enough for the pictures and the
    // media filter. The mode that follows from it is set in Confirm.
    state.dc.wDuplexRequest = ChosenTwoSided(dialog, state);
}

void ChangeSetting(HWND dialog, State& state, int control, int notification)
{
    switch (control) {
    case kQualityBest:
    case kQualityNormal:
    case kQualityDraft:
        // Relies on the three quality ids being consecutive, in the order best, normal, draft, to
        // give 0, 1 and 2.
        PageRecord(state).wQuality = static_cast<WORD>(control - kQualityBest);
        break;
    case kMediaBox:
        if (notification == CBN_SELCHANGE)
            ChangeMedia(dialog, state);
        break;
    case kCopiesEdit: {
        BOOL translated = FALSE;
        const UINT copies = GetDlgItemInt(dialog, kCopiesEdit, &translated, FALSE);
        if (notification == EN_CHANGE && translated && IsCopies(copies))
            state.dc.wCopies = static_cast<WORD>(copies);
        break;
    }
    case kGrey:
        ChooseGrey(dialog, state);
        break;
    case kGreyHighQuality:
    case kGreyBlackOnly:
        PageRecord(state).wColorMode = control == kGreyHighQuality ? kGreyColourFlags : 8;
        break;
    case kPenGrey:
        ChoosePenGrey(dialog, state);
        break;
    case kBlackPenOn:
    case kBlackPenOff:
        ChoosePen(dialog, state, control == kBlackPenOn);
        break;
    case kTwoSided:
    case kBindingBook:
    case kBindingTablet:
    case kBothSides:
    case kFlipUp:
        ChooseTwoSided(dialog, state, control);
        break;
    case kKeepDialog:
        if (!IsChecked(dialog, kKeepDialog))
            ShowNotice(dialog, kKeepDialogNoticeText, kKeepDialogNoticeArgument, kNoticeCaption);
        break;
    default:
        // Commands from other controls change nothing, so they return without the refresh.
        return;
    }
    // Refilling the media box here does not lead back to ChangeMedia, because selecting an entry
    // by message sends no CBN_SELCHANGE.
    Refresh(dialog, state);
}

INT_PTR Command(HWND dialog, State& state, int control, int notification)
{
    if (!state.ready)
        return TRUE;
    // Any command shows that someone is at the dialog, so the automatic acceptance is called off.
    // The OK posted by the timer also passes here, which keeps it from firing twice.
    StopAcceptTimer(dialog, state);
    switch (control) {
    case IDOK:
        Confirm(dialog, state);
        return TRUE;
    case IDCANCEL:
        Finish(dialog, state, kDialogCancel);
        return TRUE;
    case kPrintPreview:
        state.dc.dwOptions |= kDCOptionPreview;
        // Preview is an ordinary confirmation with one more option bit: the posted OK runs the
        // whole of Confirm, so the controls are still read.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    case kPrinterHelp:
        OpenPrinterHelp(dialog, state.dc);
        return TRUE;
    default:
        if (IsInformationButton(control))
            ShowInformation(dialog, control);
        else
            ChangeSetting(dialog, state, control, notification);
        return TRUE;
    }
}

} // namespace

extern "C" INT_PTR PrintTimeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        Initialise(dialog, *reinterpret_cast<State*>(lParam));
        // FALSE tells the system not to set the default focus itself.
        return FALSE;
    }
    // Some messages arrive before WM_INITDIALOG, when no State is attached yet, and they get the
    // default handling.
    State* state = DialogState<State>(dialog);
    if (!state)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return Command(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kCopiesBar))
            ScrollCopies(dialog, LOWORD(wParam));
        return TRUE;
    case WM_TIMER:
        // Acceptance is posted as OK, so it follows the same path as a click. The flag is checked
        // because stopping a timer does not remove a WM_TIMER already in the queue.
        if (wParam == kAcceptTimer && state->timerRunning)
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    case WM_DRAWITEM:
        DrawItem(dialog, *state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
        AnswerHelpMessage(dialog, message, wParam, lParam, kPrintTimeHelpTopics, state->printerName);
        return TRUE;
    default:
        return FALSE;
    }
}

namespace {

INT_PTR RunDialog(State& state, const DeviceContext& dc)
{
    VPCapabilities* capabilities = nullptr;
    // Without capabilities, settings or a template there is nothing to ask, and each of these
    // failures lets the job print instead of cancelling it.
    if (VPCapabilities::VPCapGetPointer(capabilities, *dc.pPrinter) < 0 ||
        capabilities->GetUISettings(&state.settings) < 0)
        return kDialogPrint;
    state.capabilities = capabilities;
    const HGLOBAL loaded = Monitor::MonLoadTemplate(MAKEINTRESOURCEW(state.settings.wDialogTemplate));
    if (!loaded)
        return kDialogPrint;
    return DialogBoxIndirectParamW(Monitor::hInst, LockResource(loaded), nullptr, PrintTimeDlgProc,
                                   reinterpret_cast<LPARAM>(&state));
}

} // namespace

extern "C" int ShowPrintTimeDialog(DeviceContext* dc)
{
    auto state = std::unique_ptr<State>(new (std::nothrow) State{});
    // Running out of memory also counts as consent to print.
    if (!state)
        return 1;
    state->summary = LoadLibraryW(u"QELTASUM");
    state->gui = LoadLibraryW(u"QELTAGUI");
    // The preview needs both libraries. If either is missing, the dialog still opens but its
    // preview pictures stay empty.
    if (state->summary && state->gui)
        state->drawPreview = reinterpret_cast<DrawPreviewFunction>(GetProcAddress(state->summary, "DrawCPreviewDC"));
    state->dc = *dc;
    const INT_PTR result = RunDialog(*state, *dc);
    // Freed only after the dialog has closed, since drawing calls into the one library and the
    // bitmaps come from the other.
    if (state->summary)
        FreeLibrary(state->summary);
    if (state->gui)
        FreeLibrary(state->gui);
    // Colour flags, media and quality are in the page data the copy shares.
    dc->wCopies = state->dc.wCopies;
    dc->wDuplexRequest = state->dc.wDuplexRequest;
    dc->wDuplex = state->dc.wDuplex;
    dc->dwOptions = state->dc.dwOptions;
    // The option flags are a word inside the devmode, so they are written back by their offset and
    // not as a member.
    SetDevmodeField<WORD>(*dc, ddi::kOptionFlagsAt, ddi::OptionFlags(state->dc));
    // Only an explicit cancel returns 0; confirming and failing to open both let the job go on.
    return result == kDialogCancel ? 0 : 1;
}
