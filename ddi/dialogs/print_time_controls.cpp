/*
 * Fills, updates and draws the groups of controls in the print-time options dialog. They share one
 * State, which holds a copy of the job, the printer's capabilities and what was found at start;
 * media, quality and colour are written straight to the page record. The set-up functions run
 * once, and SetUpTwoSided has to come before any refresh because it decides whether the two-sided
 * controls are shown. After a change, Refresh brings the dependent groups back into step, and
 * DrawItem paints the owner-drawn pictures from the same state.
 */
#include "ddi/dialogs/print_time_controls.h"

#include <algorithm>
#include <vector>

#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "ddi/ddi_job.h"
#include "ddi/dialogs/dialog_bitmaps.h"
#include "ddi/dialogs/print_time_rules.h"
#include "inc/page_data.h"
#include "inc/two_sided.h"
#include "inc/vp_cap.h"
#include "platform/spool/winspool.h"
#include "platform/win/message_box.h"

namespace print_time {
namespace {

constexpr WORD kBannerMediaText = 302;
constexpr WORD kConvertMediaToText = 7;
constexpr WORD kInformationCaption = 1792;
constexpr WORD kPenOnText = 2090;
constexpr WORD kPenOffText = 2091;
constexpr int kQualityButtons[] = {kQualityBest, kQualityNormal, kQualityDraft};
// The dialog offers two-sided printing in one of two forms: a check box with a book or tablet
// binding, or a check box with a flip-up option. UsesFirstTwoSidedSet decides which form applies,
// and the other set stays hidden.
constexpr int kFirstSetControls[] = {kTwoSided, kBindingLabel, kBindingBook, kBindingTablet, kInfoBook, kInfoTablet};
constexpr int kSecondSetControls[] = {kBothSides, kFlipUp, kInfoBothSides};

// Ties an information button to the option it explains. The button appears while that option is
// present but disabled, and clicking it shows the text. Entries marked firstSetOnly are also held
// back when the second two-sided set is in use.
struct Information {
    int button;
    int option;
    WORD text;
    bool firstSetOnly;
};
constexpr Information kInformation[kInfoCount] = {
    {kInfoDraft, kQualityDraft, 1793, false},
    {kInfoBothSides, kBothSides, 1807, false},
    {kInfoBook, kBindingBook, 1818, true},
    {kInfoTablet, kBindingTablet, 1819, true},
    {kInfoGreyHighQuality, kGreyHighQuality, 1816, true},
    {kInfoGreyBlackOnly, kGreyBlackOnly, 1817, true},
    {kInfoBest, kQualityBest, 1822, false},
    {kInfoNormal, kQualityNormal, 1823, false},
};

// The preview kinds of the pictures 4071 to 4077, in order.
constexpr DWORD kPictureKinds[] = {0x1, 0x40, 0x4, 0x8, 0x80, 0x100, 0x200};
constexpr int kPictureBase = kFirstPicture - 1;
// Pictures 4071 to 4075 form the detailed group and 4076 to 4077 the plain one; RefreshPictures
// shows one group at a time.
constexpr int kLastDetailedPicture = 4075;

// The page's quality as an index of the resolution lists. The field is packed: read by value.
size_t QualityIndex(const PAGEPRIVATE& page)
{
    const WORD quality = page.wQuality;
    // Qualities above 2 share the last entry, so a quality of 4 reads index 2 and the
    // three-element lists are never overrun.
    return std::min<WORD>(quality, 2);
}

// Asks for the row count first so that the buffer fits, then fills it. A failed query and a
// printer without media both give an empty table, which callers handle as nothing to list.
std::vector<MEDIAENTRY> MediaTable(VPCapabilities& capabilities)
{
    WORD count = 0;
    if (capabilities.GetMediaEntries(&count) < 0 || count == 0)
        return {};
    std::vector<MEDIAENTRY> table(count);
    if (capabilities.FillMediaTable(count, table.data()) < 0)
        return {};
    return table;
}

// Whether the capability query allows each row for the page's media and quality.
std::vector<bool> AllowedRows(VPCapabilities& capabilities, const PAGEPRIVATE& page, size_t rows)
{
    std::vector<PaperTypeandPQ> possible(rows);
    SHORT count = 0;
    std::vector<bool> allowed(rows, false);
    // When the query fails, no row is allowed, and it is left to MediaListed to decide what that
    // means for each media.
    if (capabilities.GetPossiblePaperTypeandPQ(page.wMediaId, page.wQuality, possible.data(), &count) < 0)
        return allowed;
    // The result is matched to the media table by row number. Rows past the reported count stay
    // disallowed, and a negative count is taken as 0: with 12 rows and a count of 10, rows 10 and
    // 11 remain false.
    for (size_t row = 0; row < rows && row < static_cast<size_t>(std::max<SHORT>(count, 0)); ++row)
        allowed[row] = possible[row].bQualityBits != 0;
    return allowed;
}

void AddMedia(HWND box, VPCapabilities& capabilities, WORD code)
{
    WORD textId = 0;
    capabilities.ConvertPaperTypes(kConvertMediaToText, code, &textId);
    const std::u16string text = LoadText(textId);
    const LRESULT at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The media code travels as item data, so a selection can be turned back into a code without
    // the table. The add message returns a negative value on failure, and then there is no item to
    // attach the code to.
    if (at >= 0)
        SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(at), code);
}

// The template is chosen by the printer's settings and need not contain every control, so a
// missing one is skipped.
void ShowControl(HWND dialog, int control, bool shown)
{
    if (const HWND window = GetDlgItem(dialog, control))
        ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
}

void EnableControl(HWND dialog, int control, bool enabled)
{
    if (const HWND window = GetDlgItem(dialog, control))
        EnableWindow(window, enabled ? TRUE : FALSE);
}

// Reads the window's own style bit. IsWindowVisible would also require the dialog itself to be
// visible, and so would report every control as hidden before the dialog is presented.
bool HasStyle(HWND window, DWORD style)
{
    return window && (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & style) != 0;
}

// The array is taken by reference so that its length of three is checked by the compiler. Callers
// use the values only when this returns true.
bool ReportedResolutions(State& state, WORD media, DWORD (&resolutions)[3])
{
    return state.capabilities->GetReportedRes(media, resolutions) >= 0;
}

// The printer's "DuplexBooklet" value; none when it cannot be read.
std::optional<std::u16string> DuplexBooklet(const State& state)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(state.printerName, &printer, nullptr))
        return std::nullopt;
    WCHAR value[16] = {};
    DWORD type = 0;
    DWORD needed = 0;
    // The size passed is one character short of the buffer, 30 of its 32 bytes, so the last
    // character stays zero and the text is terminated even if the stored data is not. A longer
    // value makes the call fail and gives none.
    const DWORD status = GetPrinterDataW(printer, u"DuplexBooklet", &type, reinterpret_cast<LPBYTE>(value),
                                         sizeof value - sizeof(WCHAR), &needed);
    // The handle is closed before the status is examined, so the failure path does not leak it.
    ClosePrinter(printer);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return std::u16string(value);
}

void RefreshPictures(HWND dialog, const State& state)
{
    // The detailed pictures are used as soon as the job has a layout, is mirrored or is two-sided;
    // a request of 1 means one-sided.
    const bool detailed = ddi::LayoutWord(state.dc) != 0 || (ddi::OptionFlags(state.dc) & ddi::kOptionMirror) != 0 ||
        state.dc.wDuplexRequest != 1;
    for (int control = kFirstPicture; control <= kLastPicture; ++control) {
        // Comparing the two conditions shows exactly one group. For a plain one-sided job detailed
        // is false, so 4071 to 4075 are hidden and 4076 to 4077 appear.
        ShowControl(dialog, control, (control <= kLastDetailedPicture) == detailed);
        // The pictures only display something; disabled, they take neither focus nor clicks.
        EnableControl(dialog, control, false);
        InvalidateRect(GetDlgItem(dialog, control), nullptr, TRUE);
    }
}

// Keeps the secondary choices usable only while their check box is on. In the second set the check
// box itself depends on the page's media, so this has to run after FillMediaList, which may
// replace that media.
void RefreshTwoSided(HWND dialog, State& state)
{
    if (!state.twoSidedShown)
        return;
    if (UsesFirstTwoSidedSet(state)) {
        EnableControl(dialog, kBindingBook, IsChecked(dialog, kTwoSided));
        EnableControl(dialog, kBindingTablet, IsChecked(dialog, kTwoSided));
        return;
    }
    EnableControl(dialog, kBothSides, MediaTakesTwoSided(PageRecord(state).wMediaId));
    EnableControl(dialog, kFlipUp, IsChecked(dialog, kBothSides));
}

void RefreshInformationButtons(HWND dialog, State& state)
{
    for (int i = 0; i < kInfoCount; ++i) {
        const Information& entry = kInformation[i];
        const HWND option = GetDlgItem(dialog, entry.option);
        // What is recorded here is the option's state as the other refresh steps left it. An
        // option missing from the template counts as neither present nor enabled.
        state.info[i] = {HasStyle(option, WS_VISIBLE), option && IsWindowEnabled(option)};
        // A hidden option gets no button, since there is nothing to explain. The kInfoBothSides
        // button is excluded by name and stays hidden even when its option is disabled.
        const bool shown = state.info[i].present && !state.info[i].enabled && entry.button != kInfoBothSides &&
            (!entry.firstSetOnly || UsesFirstTwoSidedSet(state));
        ShowControl(dialog, entry.button, shown);
        EnableControl(dialog, entry.button, shown);
    }
}

// A preview kind selects the one field of the targets that receives the item. 0x8 and 0x100 both
// draw the layout picture, and of the kinds in kPictureKinds, 0x80 and 0x200 fall through to the
// output box.
const DRAWITEMSTRUCT** TargetOf(PREVIEWTARGETS& targets, DWORD kind)
{
    switch (kind) {
    case 0x1:
        return &targets.documentPicture;
    case 0x40:
        return &targets.documentBox;
    case 0x4:
        return &targets.icon;
    case 0x8:
    case 0x100:
        return &targets.layoutPicture;
    default:
        return &targets.outputBox;
    }
}

// Null means that the control has no bitmap to draw, either because it is not one of these
// controls or because its bitmap failed to load; DrawItem then leaves it alone.
HBITMAP BitmapOf(HWND dialog, const State& state, int control)
{
    if (control == kPenPicture)
        return state.bitmaps[kBitmapPen];
    if (control == kPenPictures)
        return state.bitmaps[IsChecked(dialog, kBlackPenOn) ? kBitmapPensWithBlack : kBitmapPensWithoutBlack];
    if (IsInformationButton(control))
        return state.bitmaps[InformationBitmap(control, LoadText(786) == u"R")];
    return nullptr;
}

} // namespace

// Rebuilds the box from the capabilities each time, because the quality, the two-sided request and
// the report flag all affect which media are listed. It can also change the job: if the page's
// media is no longer listed, the first listed one replaces it.
void FillMediaList(HWND dialog, State& state)
{
    const HWND box = GetDlgItem(dialog, kMediaBox);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    if (ddi::LayoutWord(state.dc) == kLayoutBanner) {
        // The banner's own media: the page keeps its media.
        const std::u16string banner = LoadText(kBannerMediaText);
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(banner.c_str()));
        SendMessageW(box, CB_SETCURSEL, 0, 0);
        return;
    }
    PAGEPRIVATE& page = PageRecord(state);
    const std::vector<MEDIAENTRY> table = MediaTable(*state.capabilities);
    const std::vector<bool> allowed = AllowedRows(*state.capabilities, page, table.size());
    const WORD pageMedia = page.wMediaId;
    int selected = -1;
    int listed = 0;
    WORD firstListed = 0;
    for (size_t row = 0; row < table.size(); ++row) {
        const WORD code = table[row].wMediaId;
        if (!MediaListed(code, state.dc.wDuplexRequest != 1, state.report, allowed[row]))
            continue;
        AddMedia(box, *state.capabilities, code);
        if (listed == 0)
            firstListed = code;
        // The position counts listed media, not table rows. If rows 1 and 3 of five are filtered
        // out and the page uses row 4, the selection is 2.
        if (code == pageMedia)
            selected = listed;
        ++listed;
    }
    // With nothing listed the page keeps its media.
    if (selected < 0 && listed > 0) {
        selected = 0;
        page.wMediaId = firstListed;
    }
    // With an empty list selected is still -1, which clears the selection, and ChangeMedia and
    // TakeChosenMedia then see CB_ERR.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CheckQuality(HWND dialog, WORD quality)
{
    // Every value other than 0 and 1 checks Draft, in line with QualityIndex. All three buttons
    // are set, so exactly one ends up checked.
    const int checked = quality == 0 ? kQualityBest : quality == 1 ? kQualityNormal : kQualityDraft;
    for (const int button : kQualityButtons)
        Check(dialog, button, button == checked);
}

void EnableQualitiesAtStart(HWND dialog, State& state)
{
    const PAGEPRIVATE& page = PageRecord(state);
    DWORD resolutions[3] = {};
    if (ReportedResolutions(state, page.wMediaId, resolutions)) {
        const DWORD current = resolutions[QualityIndex(page)];
        // Only qualities that print at the page's present resolution can be chosen. With
        // resolutions 600, 300 and 300 and quality 1, Normal and Draft are enabled and Best is
        // not. If the resolutions cannot be read, the buttons stay as they are.
        for (int quality = 0; quality < 3; ++quality)
            EnableControl(dialog, kQualityButtons[quality], resolutions[quality] == current);
    }
    CheckQuality(dialog, page.wQuality);
}

// Moves the page to the media selected in the box while holding on to the resolution it had, then
// picks a quality that suits the new media.
void ChangeMedia(HWND dialog, State& state)
{
    const HWND box = GetDlgItem(dialog, kMediaBox);
    const LRESULT at = SendMessageW(box, CB_GETCURSEL, 0, 0);
    // The banner's single entry carries no media code, so its item data must not reach the page.
    if (at == CB_ERR || ddi::LayoutWord(state.dc) == kLayoutBanner)
        return;
    PAGEPRIVATE& page = PageRecord(state);
    const auto code = static_cast<WORD>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    DWORD before[3] = {};
    DWORD after[3] = {};
    // The old media's resolutions have to be read before the page's code is overwritten below.
    const bool known = ReportedResolutions(state, page.wMediaId, before) && ReportedResolutions(state, code, after);
    page.wMediaId = code;
    // Without both lists the new media still takes effect, but the quality and its buttons are
    // left untouched.
    if (!known)
        return;
    // The old resolution decides what stays enabled. If the lists go from 1200, 600, 300 to 600,
    // 600, 300 at quality 1, the resolution is 600, so Best and Normal are enabled and Draft is
    // not.
    const DWORD resolution = before[QualityIndex(page)];
    for (int quality = 0; quality < 3; ++quality)
        EnableControl(dialog, kQualityButtons[quality], after[quality] == resolution);
    const std::vector<MEDIAENTRY> table = MediaTable(*state.capabilities);
    const auto entry =
        std::find_if(table.begin(), table.end(), [code](const MEDIAENTRY& e) { return e.wMediaId == code; });
    if (entry == table.end())
        return;
    const WORD preferred = PreferredQuality(*entry, ddi::OptionFlags(state.dc));
    page.wQuality = QualityAfterMediaChange(page.wQuality, preferred, before, after);
    CheckQuality(dialog, page.wQuality);
}

void TakeChosenMedia(HWND dialog, State& state)
{
    const HWND box = GetDlgItem(dialog, kMediaBox);
    const LRESULT at = SendMessageW(box, CB_GETCURSEL, 0, 0);
    // With no selection or with the banner layout, the page keeps the media it has.
    if (at != CB_ERR && ddi::LayoutWord(state.dc) != kLayoutBanner)
        PageRecord(state).wMediaId = static_cast<WORD>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Handles three kinds of printer: without a pen choice the grey check box and its two options are
// set; with a choice but no pen pictures only the grey box is; with pictures the stored pen words
// decide.
void SetUpPen(HWND dialog, State& state)
{
    PAGEPRIVATE& page = PageRecord(state);
    // The flags are copied first because the pen branch below may overwrite them in the page.
    const WORD colour = page.wColorMode;
    if (!HasPenChoice(state)) {
        const bool grey = (colour & (kColourFlagsGreyMask | 0x8)) != 0;
        Check(dialog, kGrey, grey);
        // When grey is off, high quality is still preselected, so switching grey on starts there.
        // Flags of 8 with no mask bit select black only instead.
        Check(dialog, kGreyHighQuality, !grey || (colour & kColourFlagsGreyMask) != 0);
        Check(dialog, kGreyBlackOnly, grey && (colour & kColourFlagsGreyMask) == 0);
        EnableControl(dialog, kGreyHighQuality, grey);
        EnableControl(dialog, kGreyBlackOnly, grey);
        return;
    }
    Check(dialog, kPenGrey, (colour & kColourFlagsGreyMask) != 0);
    ShowControl(dialog, kPenPictures, HasPenPictures(state));
    if (!HasPenPictures(state))
        return;
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    const bool blackPen = ReadStoredWord(store, u"Black Pen", 1) != 0;
    const WORD penCache = ReadStoredWord(store, u"Pen Cache", 1);
    SetOptionFlag(state.dc, ddi::kOptionBlackPen, blackPen);
    Check(dialog, kBlackPenOn, blackPen);
    Check(dialog, kBlackPenOff, !blackPen);
    if (blackPen) {
        Check(dialog, kPenGrey, true);
    } else {
        // With the black pen off, grey survives only if the page asked for it and Pen Cache is 0.
        // The same page with Pen Cache 1 has its colour flags cleared and the box unchecked.
        const bool grey = penCache == 0 && (colour & kColourFlagsGreyMask) != 0;
        page.wColorMode = grey ? kGreyColourFlags : 0;
        Check(dialog, kPenGrey, grey);
    }
    SetPenText(dialog, blackPen);
    // Kept for ConfirmPen, which hands this starting value, not the later choice, to Pen Cache.
    state.penAtStart = blackPen ? 1 : 0;
}

void SetPenText(HWND dialog, bool blackPen)
{
    SetDlgItemTextW(dialog, kPenText, LoadText(blackPen ? kPenOnText : kPenOffText).c_str());
    // BitmapOf picks the picture from the state of the black-pen button, so it has to be repainted
    // whenever the pen changes.
    InvalidateRect(GetDlgItem(dialog, kPenPictures), nullptr, TRUE);
}

void SetUpTwoSided(HWND dialog, State& state)
{
    // The conditions below hold only a view of this text, so it must outlive the call to
    // TwoSidedControlsAllowed.
    std::optional<std::u16string> booklet = DuplexBooklet(state);
    TwoSidedConditions conditions{
        .dialogFlags = state.settings.dwUIFlags,
        .portType = CSGetPrinterPortType(*state.dc.pPrinter),
        .duplexBooklet = booklet ? std::optional<std::u16string_view>(*booklet) : std::nullopt,
        .optionFlags = ddi::OptionFlags(state.dc),
        .report = state.report,
        .layout = ddi::LayoutWord(state.dc),
    };
    // Saved in the state because RefreshTwoSided and the final confirmation both skip the
    // two-sided settings when the controls are hidden.
    state.twoSidedShown = TwoSidedControlsAllowed(conditions);
    const bool firstSet = UsesFirstTwoSidedSet(state);
    for (const int control : kFirstSetControls)
        ShowControl(dialog, control, state.twoSidedShown && firstSet);
    for (const int control : kSecondSetControls)
        ShowControl(dialog, control, state.twoSidedShown && !firstSet && control != kInfoBothSides);
    ShowControl(dialog, kTwoSidedLabel, state.twoSidedShown);
    // 1 is one-sided, 2 is tablet or flip up, and other values count as book. A one-sided job
    // therefore starts with book preselected, and switching two-sided on gives 3.
    const WORD selection = state.dc.wDuplexRequest;
    Check(dialog, firstSet ? kTwoSided : kBothSides, selection != 1);
    Check(dialog, kBindingBook, selection != 2);
    Check(dialog, kBindingTablet, selection == 2);
    Check(dialog, kFlipUp, selection == 2);
}

// The order matters. Filling the media list may change the page's media, the two-sided controls
// depend on that media, and the information buttons read the enabled states that the earlier steps
// leave behind.
void Refresh(HWND dialog, State& state)
{
    RefreshPictures(dialog, state);
    FillMediaList(dialog, state);
    RefreshTwoSided(dialog, state);
    RefreshInformationButtons(dialog, state);
}

bool IsInformationButton(int control)
{
    return std::any_of(std::begin(kInformation), std::end(kInformation),
                       [control](const Information& entry) { return entry.button == control; });
}

Bitmap InformationBitmap(int button, bool swapped)
{
    const bool greyKind = button == kInfoGreyHighQuality || button == kInfoGreyBlackOnly;
    // The two grey buttons take the turned bitmap and the others the normal one; swapping
    // exchanges them. For kInfoBest with swapped true, false differs from true, so the turned one
    // is used.
    return greyKind != swapped ? kBitmapInfoTurned : kBitmapInfo;
}

void ShowInformation(HWND dialog, int button)
{
    for (const Information& entry : kInformation)
        if (entry.button == button)
            MessageBoxW(dialog, LoadText(entry.text).c_str(), LoadText(kInformationCaption).c_str(),
                        MB_OK | MB_ICONINFORMATION);
}

void DrawItem(HWND dialog, const State& state, const DRAWITEMSTRUCT& item)
{
    const int control = static_cast<int>(item.CtlID);
    if (control >= kFirstPicture && control <= kLastPicture) {
        // The drawing function is absent when its libraries did not load; the pictures then stay
        // empty and the dialog still works.
        if (!state.drawPreview)
            return;
        // The control's distance from the first picture selects the kind: 4073 gives index 2, kind
        // 0x4, which goes to the icon target. The other targets remain null.
        const DWORD kind = kPictureKinds[control - kFirstPicture];
        PREVIEWTARGETS targets{};
        targets.background = GetSysColor(COLOR_BTNFACE);
        *TargetOf(targets, kind) = &item;
        state.drawPreview(dialog, kPictureBase, kind, &targets, &state.dc);
        return;
    }
    if (const HBITMAP bitmap = BitmapOf(dialog, state, control)) {
        // The item is cleared to the dialog's colour first, so nothing of the previous bitmap
        // remains when the picture changes.
        FillRect(item.hDC, &item.rcItem, state.background);
        DrawDialogBitmapItem(item, bitmap);
    }
}

} // namespace print_time
