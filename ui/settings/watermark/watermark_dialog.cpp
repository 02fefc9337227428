/*
 * Runs the modal dialog in which the user edits, adds and deletes watermarks, moving values
 * between the controls, the sheet's private settings and the watermark store. ShowItem copies a
 * watermark into the settings and from there into the controls; ItemFromControls takes the same
 * route back. The store is given pointers to the controls during construction, hears of changed
 * controls by key through OnListCommand, and is unbound in the destructor. A copy of the settings
 * taken at opening lets Cancel undo what was written meanwhile, while OK reads the controls once
 * more and saves the store.
 */
#include "ui/settings/watermark/watermark_dialog.h"

#include <algorithm>
#include <cstring>

#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/owner_draw.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/watermark/watermark_colours.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/lists/watermark_name_list.h"
#include "ui/sheet/settings_sheet.h"

using qx::settings::CopyText;
using qx::settings::ReadText;

namespace {

constexpr short kHelpTopic = 16;
constexpr short kPictureItem = 3338;
constexpr short kHelpItem = 3130;
constexpr short kPictureBitmap = 2751;
// Bitmaps and names lie in hue order from these first numbers, so hue 4, blue, uses bitmap 2814
// and string 3912. Reordering the hues means reordering both resources.
constexpr WORD kFirstHueBitmap = 2810;
constexpr WORD kFirstHueName = 3908;
constexpr UINT kLeastItemHeight = 18;
// Counts the terminator, so a face name has at most 31 characters.
constexpr int kFaceChars = 32;
constexpr short kListKind = 0;
constexpr short kComboKind = 1;
// These bits share one flags word with the direction bits and the angle, so they are changed
// through WithBit, which leaves the other bits alone.
constexpr WORD kOptionA = 0x0200;
constexpr WORD kOptionB = 0x0800;
constexpr int kLastAngle = 359;



// Clearing 0x0800 in 0x0A00 gives 0x0200, and setting it again gives 0x0A00.
WORD WithBit(WORD flags, WORD bit, bool set) { return set ? flags | bit : flags & ~bit; }

} // namespace

CWatermarkDialog::CWatermarkDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                   CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                                   COptionLists* lists, int orientation, CWatermarkStore* store)
    : CModalDialog(parent, instance, settings, capabilities, monitor, helpTopic), store_(store), lists_(lists),
      orientation_(orientation)
{
    templateId_ = kTemplateId;
    dialogProc_ = DialogProc;
    if (settings_)
        opened_ = settings_->priv;
    BindControls();
    // Comes after binding, since the values go into controls that need their ranges and lists
    // first.
    ControlsFromSettings();
}

CWatermarkDialog::~CWatermarkDialog()
{
    // The store comes from outside and was given addresses of this object's members, so it must
    // drop them before the members are gone.
    if (store_)
        store_->UnbindDialog();
}

INT_PTR CWatermarkDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteDialogMessage(ModalDialogMap(), window, message, wParam, lParam, false);
}

int CWatermarkDialog::BindControls()
{
    if (store_) {
        store_->SetWatermarkList(&list_);
        store_->SetTextEdit(&text_);
        store_->SetDeleteButton(&delete_);
        store_->SetNewButton(&new_);
        store_->SetHueList(&hue_);
        store_->SetShadeList(&shade_);
        store_->SetStyleList(&style_);
        store_->SetFaceList(&face_);
        store_->SetHorizontalBox(&horizontal_);
        store_->SetDiagonalBox(&diagonal_);
        store_->SetCustomAngleBox(&customAngle_);
        store_->SetOptionA(&optionA_);
        store_->SetSizeLink(&sizeLink_);
        store_->SetAngleLink(&angleLink_);
        store_->SetOptionCheck(&optionC_);
        store_->SetDialog(this);
    }
    BindLists();
    BindDirection();
    BindSizes();
    preview_.Init(this, -1, 9236, kPreviewItem, 0, 0, 1, 1, orientation_);
    // The option behind optionC_ can be changed by administrators alone; ControlsFromSettings
    // applies the same test again for each shown entry.
    const int admin = IsUserAdministrator() ? 1 : 0;
    optionC_.Init(this, -1, 9242, kOptionCItem, 0, 665, 1, admin);
    picture_.Init(this, -1, 9124, kPictureItem, 0, 0, 1, 1, kPictureBitmap);
    help_.Init(this, -1, 9250, kHelpItem, 0, 672, 1, 1, static_cast<short>(kTemplateId));
    ok_.Init(this, -1, 10060, IDOK, 0, 670, 1, 1);
    cancel_.Init(this, -1, 10061, IDCANCEL, 0, 671, 1, 1);
    auto* names = list_.GetNames();
    // Kept for Cancel, which selects this entry again.
    openedAt_ = names ? names->GetCurSel() : 0;
    sizeLink_.SetFirst(&size_);
    sizeLink_.SetSecond(&sizeScroll_);
    angleLink_.SetFirst(&angle_);
    angleLink_.SetSecond(&angleScroll_);
    direction_.UpdateFromMembers();
    return SetControlDefaults();
}

void CWatermarkDialog::BindLists()
{
    const auto list = [this](short key) { return lists_ ? lists_->GetListForKey(key, 1) : nullptr; };
    // Filled before the lists are handed to the controls below, so that the controls are bound to
    // lists that already have their entries.
    if (lists_) {
        lists_->FillList9252();
        lists_->FillList9253();
        lists_->FillFaceNames();
        lists_->FillList9255();
    }
    list_.Init(this, -1, 9251, kListItem, 0, 640, 1, 1, kListKind, list(9251));
    list_.SetPreview(&preview_);
    // The names come from the list control, so list_ must be initialised first. With a null here
    // HasPartners fails, and New and Delete do nothing.
    auto* names = list_.GetNames();
    // New and Delete are each given the other as partner; New uses it to enable Delete once there
    // is an entry to remove. Init merely stores the partner's address, so it does not matter that
    // delete_ is initialised later.
    new_.Init(this, -1, 9241, kNewItem, 0, 642, 1, 1, &list_, names, &text_, &delete_, &preview_);
    delete_.Init(this, -1, 9240, kDeleteItem, 0, 643, 1, 1, &list_, names, &text_, &new_, &preview_);
    text_.Init(this, -1, 9271, kTextItem, 0, 655, 1, 1, &list_, names, &delete_, &new_, &preview_);
    face_.Init(this, -1, 9254, kFaceItem, 0, 650, 1, 1, lists_ ? lists_->GetNameListForKey(9254) : nullptr);
    face_.SetPreview(&preview_);
    hue_.Init(this, -1, 9252, kHueItem, 0, 651, 1, 1, kComboKind, list(9252));
    shade_.Init(this, -1, 9255, kShadeItem, 0, 652, 1, 1, kComboKind, list(9255));
    style_.Init(this, -1, 9253, kStyleItem, 0, 654, 1, 1, kComboKind, list(9253));
    for (CWatermarkListBase* choice : {&hue_, &shade_, &style_})
        choice->SetPreview(&preview_);
}

void CWatermarkDialog::BindDirection()
{
    direction_.Init(this, -1, 9256, 3506, 0, 0, 1, 1, nullptr, &angleLink_, &preview_);
    diagonal_.Init(this, -1, 9259, kDiagonalItem, 0, 644, 1, 1, &direction_);
    horizontal_.Init(this, -1, 9260, kHorizontalItem, 0, 645, 1, 1, &direction_);
    customAngle_.Init(this, -1, 9261, kCustomAngleItem, 0, 646, 1, 1, &direction_);
    // The edit and its bar must keep the same range, 0 to 359 here and 8 to 72 for the sizes,
    // because ControlsFromSettings copies the edit's value into the bar.
    angle_.Init(this, -1, 9257, kAngleItem, 0, 647, 1, 1, 0, kLastAngle, 0, &angleLink_);
    angleScroll_.Init(this, -1, 9258, kAngleScrollItem, 0, 647, 1, 1, 0, kLastAngle, 1, 0, &angleLink_, &preview_);
    optionA_.Init(this, -1, 9262, kOptionAItem, 0, 648, 1, 1);
    optionB_.Init(this, -1, 9263, kOptionBItem, 0, 649, 1, 1);
}

void CWatermarkDialog::BindSizes()
{
    sizeScroll_.Init(this, -1, 9265, kSizeScrollItem, 0, 653, 1, 1, 8, 72, 1, 0, &sizeLink_, &preview_);
    size_.Init(this, -1, 9264, kSizeItem, 0, 653, 1, 1, 8, 72, 0, &sizeLink_);
}

int CWatermarkDialog::SetControlDefaults()
{
    for (CControl* box : {static_cast<CControl*>(&diagonal_), static_cast<CControl*>(&horizontal_),
                          static_cast<CControl*>(&customAngle_), static_cast<CControl*>(&optionA_),
                          static_cast<CControl*>(&optionB_)})
        box->SetDefault(0);
    return 1;
}

void CWatermarkDialog::OnListCommand(int keyId)
{
    if (store_)
        store_->OnControlChanged(static_cast<short>(keyId));
}

void CWatermarkDialog::EnableEditControls(int index)
{
    // Entry 0 keeps the controls enabled whatever the store would answer, and so does a dialog
    // without a store.
    const int enabled = index == 0 || !store_ ? 1 : store_->CanEdit(static_cast<short>(index));
    for (CControl* control : {static_cast<CControl*>(&hue_), static_cast<CControl*>(&style_),
                              static_cast<CControl*>(&shade_), static_cast<CControl*>(&face_),
                              static_cast<CControl*>(&size_), static_cast<CControl*>(&sizeScroll_),
                              static_cast<CControl*>(&optionA_), static_cast<CControl*>(&diagonal_),
                              static_cast<CControl*>(&horizontal_), static_cast<CControl*>(&customAngle_)})
        control->SetEnabled(enabled);
    // The angle pair needs both an editable entry and the custom direction: an editable diagonal
    // watermark leaves it disabled.
    angleLink_.SetEnabled(enabled == 1 && customAngle_.GetValue() ? 1 : 0);
}

// The leading :: picks the free function; without it the method would call itself without end.
COLORREF CWatermarkDialog::ColourFromChoice(int hue, int shade, int dark) { return ::ColourFromChoice(hue, shade, dark); }

void CWatermarkDialog::ChoiceFromColour(COLORREF colour, int* hue, int* shade) { ::ChoiceFromColour(colour, hue, shade); }

// Both direction bits, like neither, mean diagonal; an angle past 359 opens as 0.
void CWatermarkDialog::ControlsFromSettings()
{
    if (!settings_)
        return;
    SHEETPRIVATE& p = settings_->priv;
    const WORD flags = p.pdmWatermarkFlags;
    optionA_.SetValue((flags & kOptionA) ? 1 : 0);
    optionB_.SetValue((flags & kOptionB) ? 1 : 0);
    const bool horizontal = (flags & kWatermarkHorizontal) != 0;
    const bool custom = (flags & kWatermarkCustomAngle) != 0;
    diagonal_.SetValue(horizontal == custom ? 1 : 0);
    horizontal_.SetValue(horizontal && !custom ? 1 : 0);
    customAngle_.SetValue(custom && !horizontal ? 1 : 0);
    if (custom && !horizontal) {
        const int angle = flags & kWatermarkAngleMask;
        angle_.SetValue(angle > kLastAngle ? 0 : angle);
        // Read from the edit and not from the flags, so that the two start with the same number;
        // the size pair below does likewise.
        angleScroll_.SetValue(angle_.GetValue());
    }
    angleLink_.SetEnabled(custom && !horizontal ? 1 : 0);
    direction_.UpdateFromMembers();
    const WORD size = p.pdmWatermarkSize;
    size_.SetValue(size);
    sizeScroll_.SetValue(size_.GetValue());
    const WORD style = p.pdmWatermarkStyle;
    style_.SetValue(style);
    int hue = kGreyHue, shade = kPureShade;
    // A stored 0xE0E0E0 gives hue 6 and shade 1. A colour outside the model, such as 0x123456,
    // gives hue 6 and shade 8, which the next SettingsFromControls stores as black.
    ChoiceFromColour(p.pdmWatermarkColor, &hue, &shade);
    hue_.SetValue(hue);
    shade_.SetValue(shade);
    // An empty font gets a default written into the settings themselves, not just shown. Arial
    // stands unless the monitor client supplies string 831.
    if (ReadText(p.pdmWatermarkFont, kFaceChars).empty()) {
        WCHAR face[kFaceChars] = u"Arial";
        if (monitor_)
            monitor_->LoadString(831, face, kFaceChars);
        CopyText(p.pdmWatermarkFont, kFaceChars, face);
    }
    const std::u16string face = ReadText(p.pdmWatermarkFont, kFaceChars);
    // The search compares names exactly and ends when the list runs out. A font that is not listed
    // leaves 0, so the first face is shown, and the next SettingsFromControls stores that face.
    short chosen = 0;
    WCHAR name[kNameLength] = {};
    for (short i = 0; face_.GetNameAt(name, nullptr, i); ++i)
        if (face == name) {
            chosen = i;
            break;
        }
    face_.SetValue(chosen);
    const auto selected = static_cast<short>(list_.GetValue());
    delete_.SetEnabled(store_ ? store_->CanEdit(selected) : 0);
    // This option belongs to entry 0, so selecting another entry disables it even for an
    // administrator.
    optionC_.SetEnabled(selected == 0 && IsUserAdministrator() ? 1 : 0);
}

// The chosen entry's text; a built-in entry's string, "(none)" for entry 0 without a
// monitor client.
std::u16string CWatermarkDialog::SelectedName()
{
    const auto selected = static_cast<short>(list_.GetValue());
    std::u16string name = list_.NameAt(selected);
    if (name.empty() && !monitor_ && selected < kBuiltInWatermarks)
        name = u"(none)";
    return name;
}

void CWatermarkDialog::SettingsFromControls()
{
    if (!settings_)
        return;
    SHEETPRIVATE& p = settings_->priv;
    WORD flags = p.pdmWatermarkFlags;
    flags = WithBit(flags, kOptionA, optionA_.GetValue() != 0);
    flags = WithBit(flags, kOptionB, optionB_.GetValue() != 0);
    // The buttons are tested in order and the first one set decides. Diagonal and horizontal leave
    // the angle bits as they were; the direction bits alone tell whether the angle counts.
    if (diagonal_.GetValue()) {
        flags &= ~(kWatermarkHorizontal | kWatermarkCustomAngle);
    } else if (horizontal_.GetValue()) {
        flags = (flags | kWatermarkHorizontal) & ~kWatermarkCustomAngle;
    } else if (customAngle_.GetValue()) {
        // The old angle must be cleared before the new one is put in: 90 merged over a remaining
        // 45 would read 127.
        flags = (flags & ~(kWatermarkHorizontal | kWatermarkAngleMask)) | kWatermarkCustomAngle;
        flags |= static_cast<WORD>(angle_.GetValue()) & kWatermarkAngleMask;
    }
    p.pdmWatermarkFlags = flags;
    p.pdmWatermarkColor = ColourFromChoice(hue_.GetValue(), shade_.GetValue(), 0);
    p.pdmWatermarkStyle = static_cast<WORD>(style_.GetValue());
    p.pdmWatermarkSize = static_cast<WORD>(size_.GetValue());
    WCHAR face[kNameLength] = {};
    face_.GetNameAt(face, nullptr, static_cast<short>(face_.GetValue()));
    CopyText(p.pdmWatermarkFont, kFaceChars, face);
    CopyText(p.pdmWatermarkText, 255, SelectedName().c_str());
    // The chosen watermark takes the angle and size too, unless the user may not change it:
    // the store has said so already.
    if (store_ && store_->CanEdit(static_cast<short>(list_.GetValue()))) {
        // These are the keys of angle_ and size_, sent as though the user had changed both.
        OnListCommand(9257);
        OnListCommand(9264);
    }
}

void CWatermarkDialog::ShowItem(const WATERMARKITEM& item)
{
    // The settings are written first because ControlsFromSettings reads from them. The watermark's
    // text is not copied here; SettingsFromControls takes it from the selected list entry.
    if (settings_) {
        SHEETPRIVATE& p = settings_->priv;
        p.pdmWatermarkFlags = item.flags;
        p.pdmWatermarkColor = item.color;
        p.pdmWatermarkSize = item.size;
        p.pdmWatermarkStyle = item.style;
        CopyText(p.pdmWatermarkFont, kFaceChars, ReadText(item.faceName, kWatermarkFaceChars).c_str());
    }
    // ControlsFromSettings sets the angle for a custom direction alone, so without this reset a
    // diagonal or horizontal watermark would keep the angle of the entry shown before. Without
    // settings the controls stay at 0.
    for (CControl* control : {static_cast<CControl*>(&diagonal_), static_cast<CControl*>(&horizontal_),
                              static_cast<CControl*>(&customAngle_), static_cast<CControl*>(&optionA_),
                              static_cast<CControl*>(&size_), static_cast<CControl*>(&angle_)})
        control->SetValue(0);
    ControlsFromSettings();
    angleLink_.SetEnabled(customAngle_.GetValue() ? 1 : 0);
    for (CControl* control : {static_cast<CControl*>(&size_), static_cast<CControl*>(&optionA_),
                              static_cast<CControl*>(&angle_), static_cast<CControl*>(&optionB_),
                              static_cast<CControl*>(&diagonal_), static_cast<CControl*>(&horizontal_),
                              static_cast<CControl*>(&customAngle_), static_cast<CControl*>(&sizeScroll_),
                              static_cast<CControl*>(&angleScroll_)})
        control->UpdateDisplay();
    if (lists_) {
        hue_.SetList(lists_->GetListForKey(9252, 1));
        style_.SetList(lists_->GetListForKey(9253, 1));
        shade_.SetList(lists_->GetListForKey(9255, 1));
        face_.SetList(lists_->GetNameListForKey(9254));
    }
    RepaintPreview(&preview_);
}

void CWatermarkDialog::ItemFromControls(WATERMARKITEM* item)
{
    // Runs before the null tests, so the settings follow the controls even when the caller passes
    // no item.
    SettingsFromControls();
    if (!item || !settings_)
        return;
    const SHEETPRIVATE& p = settings_->priv;
    item->flags = p.pdmWatermarkFlags;
    item->color = p.pdmWatermarkColor;
    item->size = p.pdmWatermarkSize;
    item->style = p.pdmWatermarkStyle;
    CopyText(item->faceName, kWatermarkFaceChars, ReadText(p.pdmWatermarkFont, kFaceChars).c_str());
}

void CWatermarkDialog::GetPreviewValues(WATERMARKPREVIEW* out)
{
    if (!out)
        return;
    *out = WATERMARKPREVIEW{};
    out->diagonal = diagonal_.GetValue() ? 1 : 0;
    out->optionB = optionB_.GetValue() ? 1 : 0;
    out->optionA = optionA_.GetValue() ? 1 : 0;
    out->size = static_cast<short>(sizeLink_.GetFirstValue());
    out->style = static_cast<short>(style_.GetValue());
    // Horizontal is reported as angle 0 whatever the edit holds. For the diagonal direction the
    // edit's number is still passed, together with the diagonal flag set above.
    out->angle = static_cast<short>(horizontal_.GetValue() ? 0 : angleLink_.GetFirstValue());
    const auto selected = static_cast<short>(list_.GetValue());
    // Entry 0 leaves the text empty, as the cleared structure has it.
    if (selected != 0)
        CopyText(out->text, 255, list_.NameAt(selected).c_str());
    // The 1 asks for the dark levels: blue at shade 2 is drawn as 0xFF6060. The settings never
    // receive this colour, since ChoiceFromColour is meant for the light ones.
    out->colour = ColourFromChoice(hue_.GetValue(), shade_.GetValue(), 1);
    WCHAR face[kNameLength] = {};
    face_.GetNameAt(face, nullptr, static_cast<short>(face_.GetValue()));
    CopyText(out->faceName, kFaceChars, face);
}

void CWatermarkDialog::SaveStore()
{
    if (store_)
        store_->Save();
}

LRESULT CWatermarkDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The second test is needed because message 0 is WM_NULL: while terminateMessage_ is still 0,
    // a stray WM_NULL would otherwise close the dialog.
    if (message == terminateMessage_ && terminateMessage_) {
        // Close reads the controls back from their windows, so it runs before the base class
        // handles the message.
        Close(wParam);
        return CModalDialog::HandleMessage(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); item && item->CtlID == kHueItem) {
            // An item number of -1 means the combo box has no item to draw. The message still
            // counts as handled, while other owner-drawn controls go on to the base class.
            if (item->itemID != static_cast<UINT>(-1))
                DrawHue(*item);
            return 1;
        }
        break;
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))
            measure->itemHeight = std::max(measure->itemHeight, kLeastItemHeight);
        return 1;
    case WM_INITDIALOG: {
        const LRESULT result = CModalDialog::HandleMessage(window, message, wParam, lParam);
        BINDREC record{0, window, DialogProc};
        // The broadcast hands the window to the controls. It must come before ShowInTextEdit,
        // which can put nothing into an edit that is not yet attached.
        Broadcast(nullptr, kCommandBind, 0, reinterpret_cast<LPARAM>(&record));
        list_.ShowInTextEdit();
        return result;
    }
    case WM_COMMAND:
        // EN_CHANGE also arrives when the program sets the text, so the edit's modify flag is
        // asked whether this is a change to act on.
        if (LOWORD(wParam) == kTextItem && HIWORD(wParam) == EN_CHANGE && text_.GetHwnd() &&
            SendMessageW(text_.GetHwnd(), EM_GETMODIFY, 0, 0)) {
            // Cleared before the handler runs, because OnTextChanged may set the edit's text
            // itself, and the report of that change must not start another round.
            SendMessageW(text_.GetHwnd(), EM_SETMODIFY, FALSE, 0);
            text_.OnTextChanged();
        }
        // Code 1 is the selection change of both list boxes and combo boxes, so one branch serves
        // all the lists. The control is looked up by its item number.
        if (HIWORD(wParam) == 1) {
            DispatchToControl(reinterpret_cast<const void*>(static_cast<uintptr_t>(LOWORD(wParam))), window,
                              kCommandRefresh, 0, 0, 0);
            return 1;
        }
        // Code 0 is a button click. The high word is then zero, so wParam itself is the item
        // number.
        if (HIWORD(wParam) == 0) {
            DispatchToControl(reinterpret_cast<const void*>(wParam), window, kCommandClick, 0, 0, 0);
            return 1;
        }
        return 1;
    default:
        break;
    }
    return CModalDialog::HandleMessage(window, message, wParam, lParam);
}

// The hue's swatch and name.
void CWatermarkDialog::DrawHue(const DRAWITEMSTRUCT& item)
{
    const bool chosen = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // Selection is tested before the disabled state, so a selected row keeps the highlight colours
    // even when disabled.
    const int textColour = chosen ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    const int backColour = chosen ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW;
    const auto hue = static_cast<WORD>(item.itemID);
    WCHAR name[64] = {};
    if (monitor_ && hue < kWatermarkHues)
        monitor_->LoadString(static_cast<WORD>(kFirstHueName + hue), name, 64);
    // A number outside the seven hues gets swatch 0 and, by the test above, an empty name, so no
    // resource past the hue range is asked for.
    const WORD swatch = hue < kWatermarkHues ? static_cast<WORD>(kFirstHueBitmap + hue) : 0;
    qx::settings::DrawPictureLine(item, window_, instance_, name, swatch, textColour, backColour, 0);
}

// OK applies the chosen watermark and writes the stores; Cancel returns the store, the list
// and the settings to where they were when the dialog opened.
void CWatermarkDialog::Close(WPARAM code)
{
    if (!store_)
        return;
    if (code == IDOK) {
        // The order carries the last edits through: windows into controls, pending changes
        // confirmed in the store, controls into settings and the selected watermark, and then the
        // save. Saving earlier would miss a value still standing in a window.
        Broadcast(window_, kCommandReadBack, 0, 0);
        store_->ConfirmAll();
        SettingsFromControls();
        SaveStore();
        store_->Revert(0);
        return;
    }
    // The store goes back first, so that the position remembered at opening is checked against the
    // restored list. If the list is too short for it, the selection is left alone.
    store_->Revert(1);
    if (openedAt_ < list_.GetCount()) {
        list_.SetValue(openedAt_);
        store_->Select(static_cast<short>(openedAt_), 1);
    }
    // Comes last, so that whatever the revert and the selection wrote into the settings is
    // replaced by the opened values.
    RestoreOpenedSettings();
}

// New and the edits write the dialog's values into the settings as they go; Cancel puts back
// the watermark the settings held.
void CWatermarkDialog::RestoreOpenedSettings()
{
    if (!settings_)
        return;
    // The watermark fields alone are put back; the rest of the private settings keep their present
    // values. The font and text are copied as whole arrays, including what follows the terminator.
    SHEETPRIVATE& p = settings_->priv;
    p.pdmWatermarkFlags = opened_.pdmWatermarkFlags;
    p.pdmWatermarkStyle = opened_.pdmWatermarkStyle;
    p.pdmWatermarkColor = opened_.pdmWatermarkColor;
    p.pdmWatermarkSize = opened_.pdmWatermarkSize;
    std::memcpy(p.pdmWatermarkFont, opened_.pdmWatermarkFont, sizeof p.pdmWatermarkFont);
    std::memcpy(p.pdmWatermarkText, opened_.pdmWatermarkText, sizeof p.pdmWatermarkText);
}

void RunWatermarkDialog(CSettingsSheet& sheet, COptionLists* lists, int orientation)
{
    // The dialog lives on the stack for one run, and its destructor unbinds it from the sheet's
    // store on every way out, including the early return.
    CWatermarkDialog dialog(sheet.GetWindow(), sheet.GetInstance(), sheet.GetSettings(), sheet.GetCapabilities(),
                            sheet.GetMonitorClient(), kHelpTopic, lists, orientation, sheet.GetWatermarkStore());
    if (!dialog.IsReady())
        return;
    // Set before Run, which holds control until the modal dialog has closed.
    dialog.SetEditable(sheet.IsEditable());
    dialog.Run();
}
