/*
 * Runs the modal dialog for custom papers and tells the caller whether the custom size or unit in
 * the settings changed. The constructor binds the controls, the store and the limits, then loads
 * the size from the settings. While the dialog runs, the name box and the save button use the
 * dialog's GetCustomSize and SetCustomSize to exchange sizes with the fields. Closing decides
 * whether the fields are written back to the settings, which the sheet and the dialog share. The
 * caller's answer comes from comparing those settings before and after.
 */
#include "ui/settings/custpaper/custom_paper_dialog.h"

#include <algorithm>
#include <memory>

#include "ui/driverui/capability_access.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/settings/custpaper/custom_paper_values.h"
#include "ui/settings/owner_draw.h"
#include "ui/sheet/choices/paper_choice.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/settings_sheet.h"

using qx::settings::ComboLineText;
using qx::settings::DrawPictureLine;

namespace {

constexpr WORD kTemplateId = 4001;
// Items of template 4001.
constexpr short kFirstGroupItem = 4010;
constexpr short kNameBoxItem = 4012;
constexpr short kWidthItem = 4013;
constexpr short kWidthScrollItem = 4014;
constexpr short kHeightItem = 4015;
constexpr short kHeightScrollItem = 4016;
constexpr short kFirstStaticItem = 4017;
constexpr short kFirstPictureItem = 4021;
constexpr short kSaveItem = 4026;
constexpr short kUnitItem = 4027;
constexpr short kCloseItem = 4028;
constexpr short kHelpItem = 4029;
constexpr short kPrinterWideItem = 4030;
constexpr short kNoteItem = 4031;
constexpr short kNoteKey = 11121;
constexpr WORD kSharedForEveryoneText = 4034;
constexpr WORD kAdministratorsOnlyText = 4035;
// The name box is bound with the same key that finds its list, so the two must agree.
constexpr short kDialogNameListKey = 11102;
constexpr DWORD kDialogFeatureUserPapers = 0x8000000;
// Two more than the 16 lines of the paper marks.
constexpr UINT kLeastItemHeight = 18;
constexpr WORD kUserPaperBitmap = 2671;
constexpr WORD kPrinterWidePaperBitmap = 2672;
constexpr short kPictureImages[5] = {2783, 2784, 2785, 2786, 2751};
constexpr short kHelpTopic = 13;

} // namespace

CCustomPaperDialog::CCustomPaperDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                       CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                                       COptionLists* lists, CDialogBase* sheet, CPaperSizeChoice* launcher)
    : CModalDialog(parent, instance, settings, capabilities, monitor, helpTopic), lists_(lists), sheet_(sheet),
      launcher_(launcher)
{
    templateId_ = kTemplateId;
    dialogProc_ = DialogProc;
    // Binding comes before loading, because the size fields need their limits and unit before they
    // can take the settings' values.
    BindControls();
    LoadControls();
}

CCustomPaperDialog::~CCustomPaperDialog() = default;

INT_PTR CCustomPaperDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteDialogMessage(ModalDialogMap(), window, message, wParam, lParam, false);
}

int CCustomPaperDialog::BindControls()
{
    for (short i = 0; i < 2; ++i)
        groups_[i].Init(this, -1, static_cast<short>(11100 + i), static_cast<short>(kFirstGroupItem + i), 0, 0, 1, 1);
    // The items run on from 4017 to 4020 and the keys from 11107 to 11110. The first two texts
    // serve as width and height labels and change with the unit, so their order in the template
    // matters.
    for (short i = 0; i < 4; ++i)
        statics_[i].Init(this, -1, static_cast<short>(11107 + i), static_cast<short>(kFirstStaticItem + i), 0, 0, 1, 1);
    BindPictures();
    names_.Init(this, -1, kDialogNameListKey, kNameBoxItem, 0, 660, 1, 1,
                lists_ ? lists_->GetNameListForKey(kDialogNameListKey) : nullptr);
    BindSaving();
    // Only a stored 0 selects unit 0; any other value, or no settings at all, gives 1.
    const int units = settings_ && settings_->priv.pdmUnits == 0 ? 0 : 1;
    unit_.CPushButton::Init(this, -1, 11117, kUnitItem, 0, 664, 1, 1);
    // The second Init adds the links and labels to the plain push button set up above.
    unit_.Init(units, &widthLink_, &heightLink_, &statics_[0], &statics_[1]);
    unit_.ShowUnit(units);
    close_.Init(this, -1, 11118, kCloseItem, 0, 666, 1, 1);
    helpButton_.Init(this, -1, 11119, kHelpItem, 0, 672, 1, 1, kTemplateId);
    store_.Bind(sheet_, lists_, &names_, &save_);
    // BindSizes reads the unit from unit_, so it has to follow that button's Init.
    BindSizes();
    return SetControlDefaults();
}

void CCustomPaperDialog::BindPictures()
{
    for (short i = 0; i < 5; ++i)
        pictures_[i].Init(this, -1, static_cast<short>(11111 + i), static_cast<short>(kFirstPictureItem + i), 0, 0, 1, 1,
                          kPictureImages[i]);
}

// A printer that keeps no sizes of one user's own saves only printer-wide ones: an administrator's
// are shared without being asked, anyone else saves none. The note says which.
void CCustomPaperDialog::BindSaving()
{
    const bool keepsUsersSizes = HasUIFeature(sheet_, kDialogFeatureUserPapers) != 0;
    const bool administrator = IsUserAdministrator() != 0;
    // The choice is offered only to an administrator on a printer that also keeps users' own
    // sizes; elsewhere there is nothing to choose, and the check box is neither visible nor
    // enabled.
    const int printerWideShown = keepsUsersSizes && !IsPrinterClass(this, 0, 2) && administrator ? 1 : 0;
    printerWide_.Init(this, -1, 11120, kPrinterWideItem, 0, 665, printerWideShown, printerWideShown);
    note_.Init(this, -1, kNoteKey, kNoteItem, administrator ? kSharedForEveryoneText : kAdministratorsOnlyText, 0,
               keepsUsersSizes ? 0 : 1, 1, nullptr);
    save_.Init(this, -1, 11116, kSaveItem, 0, 661, 1, 1, &names_, &printerWide_);
    // The lock comes after Init, which sets the button up as enabled. It applies only when the
    // printer keeps no users' sizes and the user is no administrator.
    save_.SetLocked(!keepsUsersSizes && !administrator);
}

// Each edit and its scroll bar share one link, the settings' unit and the store.
void CCustomPaperDialog::BindSizes()
{
    // The range stays zero without capabilities, and then so do all four limits.
    PAPERRANGE range{};
    // Asking at 300 dots per inch gives the limits in the same 1/300 inch that the fields hold.
    if (capabilities_)
        capabilities_->GetCustomPaperRange(&range, 300, 300);
    // The controls take shorts, so a limit of 40000 is cut to 32767; a plain cast would make it
    // negative.
    const auto limit = [](DWORD dots) { return static_cast<WORD>(std::min<DWORD>(dots, INT16_MAX)); };
    minWidth_ = limit(range.wMinWidth);
    maxWidth_ = limit(range.wMaxWidth);
    minHeight_ = limit(range.wMinHeight);
    maxHeight_ = limit(range.dwMaxHeight);
    const int units = unit_.GetUnit();
    width_.Init(this, -1, 11103, kWidthItem, 0, 662, 1, 1, static_cast<short>(minWidth_), static_cast<short>(maxWidth_), 0,
                &widthLink_, units, &store_);
    widthScroll_.Init(this, -1, 11104, kWidthScrollItem, 0, 662, 1, 1, static_cast<short>(minWidth_),
                      static_cast<short>(maxWidth_), 1, 0, &widthLink_, units, &store_);
    height_.Init(this, -1, 11105, kHeightItem, 0, 663, 1, 1, static_cast<short>(minHeight_), static_cast<short>(maxHeight_),
                 0, &heightLink_, units, &store_);
    heightScroll_.Init(this, -1, 11106, kHeightScrollItem, 0, 663, 1, 1, static_cast<short>(minHeight_),
                       static_cast<short>(maxHeight_), 1, 0, &heightLink_, units, &store_);
}

int CCustomPaperDialog::SetControlDefaults()
{
    // Where the printer keeps no users' sizes the box is hidden but set to 1. The save button
    // reads this value for an administrator, so the paper is shared without a question.
    printerWide_.SetValue(HasUIFeature(sheet_, kDialogFeatureUserPapers) ? 0 : 1);
    return 1;
}

void CCustomPaperDialog::LoadControls()
{
    if (!settings_)
        return;
    width_.SetValueText(settings_->priv.pdmCustomWidth);
    height_.SetValueText(settings_->priv.pdmCustomHeight);
    // The scroll bars take the edits' values and not the settings', since an edit may have brought
    // its value into range.
    widthScroll_.SetValue(width_.GetValue());
    heightScroll_.SetValue(height_.GetValue());
}

// Writes the values as they stand; Close reads the fields back and limits them first.
void CCustomPaperDialog::StoreControls()
{
    if (!settings_)
        return;
    settings_->priv.pdmUnits = static_cast<WORD>(unit_.GetUnit());
    settings_->priv.pdmCustomWidth = static_cast<WORD>(width_.GetValue());
    settings_->priv.pdmCustomHeight = static_cast<WORD>(height_.GetValue());
}

void CCustomPaperDialog::GetCustomSize(short* width, short* height, short* unit)
{
    if (width)
        *width = static_cast<short>(width_.GetValue());
    if (height)
        *height = static_cast<short>(height_.GetValue());
    if (unit)
        *unit = static_cast<short>(unit_.GetUnit());
}

void CCustomPaperDialog::SetCustomSize(short width, short height, short unit)
{
    const int shown = unit == 0 ? 0 : 1;
    width_.SetValueText(width);
    // The window must show the new size before SwitchUnit, which reads its text again in the old
    // unit. Without this the previous paper's text would replace the value just set.
    width_.UpdateDisplay();
    widthLink_.SwitchUnit(shown);
    height_.SetValueText(height);
    height_.UpdateDisplay();
    heightLink_.SwitchUnit(shown);
    // The button follows last, once both fields show the new unit; SetUnit records it and ShowUnit
    // changes the captions.
    unit_.SetUnit(shown);
    unit_.ShowUnit(shown);
}

LRESULT CCustomPaperDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The second test keeps an unset message number of 0 from matching WM_NULL. Close runs before
    // the base class handles the message, while the fields can still be read.
    if (message == terminateMessage_ && terminateMessage_) {
        Close(wParam);
        return CModalDialog::HandleMessage(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); measure && measure->CtlID == kNameBoxItem)
            measure->itemHeight = std::max(measure->itemHeight, kLeastItemHeight);
        return 1;
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            item && item->CtlType == ODT_COMBOBOX && item->CtlID == kNameBoxItem) {
            // An item of -1 means there is no line to draw; the message still counts as handled.
            if (item->itemID != static_cast<UINT>(-1))
                DrawName(*item);
            return 1;
        }
        break;
    case WM_INITDIALOG: {
        // The base class sets the dialog up first; then the controls are told their window and the
        // dialog procedure.
        CModalDialog::HandleMessage(window, message, wParam, lParam);
        BINDREC record{0, window, DialogProc};
        Broadcast(nullptr, kCommandBind, 0, reinterpret_cast<LPARAM>(&record));
        return 1;
    }
    case WM_COMMAND:
        // For a combo box code 1 is CBN_SELCHANGE. The refresh goes to the control with that item
        // number, which is how a newly chosen name fills the fields.
        if (HIWORD(wParam) == 1) {
            DispatchToControl(reinterpret_cast<const void*>(static_cast<uintptr_t>(LOWORD(wParam))), window,
                              kCommandRefresh, 0, 0, 0);
            return 1;
        }
        break;
    default:
        break;
    }
    return CModalDialog::HandleMessage(window, message, wParam, lParam);
}

// The name after its bitmap, in the highlight colours when chosen.
void CCustomPaperDialog::DrawName(const DRAWITEMSTRUCT& item)
{
    const bool chosen = (item.itemState & ODS_SELECTED) != 0;
    WORD mark = 0;
    // The line number is used as the index in the store, so the list must keep the store's order.
    // Without a bound store no mark is drawn.
    if (store_.IsBound())
        mark = store_.IsPrinterWideIndex(static_cast<int>(item.itemID)) ? kPrinterWidePaperBitmap : kUserPaperBitmap;
    DrawPictureLine(item, window_, instance_, ComboLineText(item), mark,
                    chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT, chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW,
                    ETO_CLIPPED);
}

// Whether the launching choice shows one of the user's papers now.
bool CCustomPaperDialog::LauncherShowsUserPaper()
{
    if (!launcher_)
        return false;
    for (WORD code = custpaper::kFirstUserCode; code <= custpaper::kLastUserCode; ++code) {
        short stringId = 0, index = -1;
        // The code is turned into its place in the launching list, because the list's value is a
        // position and not a paper code.
        if (launcher_->FindValue(&stringId, static_cast<short>(code), &index) && index == launcher_->GetValue())
            return true;
    }
    return false;
}

// The settings take the dialog's size only when something changed or a stored paper is in
// use; the launching choice then lists the user's papers again.
void CCustomPaperDialog::Close(WPARAM from)
{
    WCHAR printer[256] = {};
    if (sheet_)
        sheet_->GetPrinterName(printer);
    UserPaperValues values(printer);
    const bool changed = values.Changed() != 0;
    const bool closedByButton = from == IDOK || from == kCloseItem;
    // Delete mode means that a stored paper is chosen and neither its name nor its size has been
    // altered since.
    const bool chosen = save_.GetMode() == CActionButton::kDelete;
    // With changes made but no stored paper chosen, closing by anything other than OK or the close
    // button returns here, unless the launching list shows a user's paper. The settings then stay
    // as they were and the changed mark is kept.
    if (!((closedByButton && changed) || LauncherShowsUserPaper() || chosen))
        return;
    values.SetChanged(0);
    // The controls read their windows first, so that text still being typed counts; only then are
    // the sizes limited and stored.
    Broadcast(window_, kCommandReadBack, 0, 0);
    width_.SetValue(std::max<int>(minWidth_, std::min<int>(width_.GetValue(), maxWidth_)));
    height_.SetValue(std::max<int>(minHeight_, std::min<int>(height_.GetValue(), maxHeight_)));
    StoreControls();
    // A missing choice of -1 is raised to 0, because as a DWORD it would become 4294967295.
    if (chosen)
        values.SetLastIndex(static_cast<DWORD>(std::max(names_.GetValue(), 0)));
    // The launching list is rebuilt only if papers changed or one was chosen, and only for a
    // printer that keeps users' own sizes.
    if ((chosen || changed) && launcher_ && HasUIFeature(sheet_, kDialogFeatureUserPapers))
        launcher_->MergeCustomPapers();
}

bool RunCustomPaperDialog(CSettingsSheet& sheet, CPaperSizeChoice* launcher)
{
    SHEETSETTINGS* settings = sheet.GetSettings();
    if (!settings)
        return false;
    // This has to be a copy, since the dialog writes into the same settings.
    const SHEETPRIVATE before = settings->priv;
    {
        CCustomPaperDialog dialog(sheet.GetWindow(), sheet.GetInstance(), settings, sheet.GetCapabilities(),
                                  sheet.GetMonitorClient(), kHelpTopic, sheet.GetOptionLists(), &sheet, launcher);
        // A dialog that is not ready is never run; the settings then stay equal and the answer is
        // false.
        if (dialog.IsReady()) {
            dialog.SetEditable(sheet.IsEditable());
            dialog.Run();
        }
    }
    const SHEETPRIVATE& after = settings->priv;
    // Only size and unit count: renaming or deleting papers without touching these three fields
    // gives false.
    return after.pdmCustomWidth != before.pdmCustomWidth || after.pdmCustomHeight != before.pdmCustomHeight ||
           after.pdmUnits != before.pdmUnits;
}
