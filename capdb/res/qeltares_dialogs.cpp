// QELTARES: the dialog templates of the monitor services and the texts they show.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "capdb/res/print_preview_resources.h"

namespace {

// The .inc files at the end add their rows to this same array, so an id has to be unique across
// them and the rows written here.
constexpr QxStringEntry kDialogStrings[] = {
    // Hidden configuration menu.
    {1297, u"The driver's configuration could not be read or stored."},
    {1299, u"Service Settings"},
    {1300, u"Jumbo technology"},
    {1301, u"Scale hatch patterns"},
    {1304, u"Print rectangles directly"},
    {1305, u"Draw text in user mode"},
    {1306, u"Sharpen images"},
    {1307, u"Print near-black as black"},
    {1314, u"16-bit ExtTextOut"},
    {1319, u"Best quality optimization"},
    {1322, u"Manual duplex booklets"},

    // Captions of the name-list action button.
    {1396, u"Save"},
    {1397, u"Delete"},
    {1398, u"Rename"},

    // Alternate spool directory.
    {2096, u"This directory can hold the print job's temporary files."},
    {2097, u"A network drive cannot be used."},
    {2098, u"A removable drive cannot be used."},
    {2099, u"This drive does not have enough free space."},
    {2100, u"This directory cannot be written to."},

#include "capdb/res/settings_sheet_strings.inc"
#include "capdb/res/custom_paper_strings.inc"
#include "capdb/res/settings_dialog_strings.inc"
#include "capdb/res/named_settings_strings.inc"
#include "capdb/res/watermark_strings.inc"
};

// Buttons 1 and 2 are IDOK and IDCANCEL, so Enter and Escape work as usual. Control ids need to be
// unique within one dialog only: 3104 and 3105 are texts here and checkboxes in kMenu.
constexpr char kNotice[] = R"(DIALOG 0 0 220 92
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Service Settings"
FONT 8 "MS Shell Dlg"
CONTROL "The following settings are meant for service personnel. Changing them can make documents print incorrectly or slowly." 3104 static SS_LEFT 10 10 200 30
CONTROL "Do you want to continue?" 3105 static SS_LEFT 10 46 200 10
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 58 70 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 114 70 50 14
)";

// The fifteen checkboxes, 3103 to 3117, have no caption in the template, so the code that opens
// the dialog has to set their texts. They stand in two columns, eight on the left and seven on the
// right, 12 units apart. Tab order follows the order of these lines, so a new checkbox belongs at
// its place in the column and not at the end.
constexpr char kMenu[] = R"(DIALOG 0 0 300 150
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Service Settings"
FONT 8 "MS Shell Dlg"
CONTROL "Driver behaviour" 3118 button BS_GROUPBOX 6 4 288 114
CONTROL "" 3103 button WS_TABSTOP|WS_GROUP|BS_AUTOCHECKBOX 14 16 134 10
CONTROL "" 3104 button WS_TABSTOP|BS_AUTOCHECKBOX 14 28 134 10
CONTROL "" 3105 button WS_TABSTOP|BS_AUTOCHECKBOX 14 40 134 10
CONTROL "" 3106 button WS_TABSTOP|BS_AUTOCHECKBOX 14 52 134 10
CONTROL "" 3107 button WS_TABSTOP|BS_AUTOCHECKBOX 14 64 134 10
CONTROL "" 3108 button WS_TABSTOP|BS_AUTOCHECKBOX 14 76 134 10
CONTROL "" 3109 button WS_TABSTOP|BS_AUTOCHECKBOX 14 88 134 10
CONTROL "" 3110 button WS_TABSTOP|BS_AUTOCHECKBOX 14 100 134 10
CONTROL "" 3111 button WS_TABSTOP|BS_AUTOCHECKBOX 154 16 134 10
CONTROL "" 3112 button WS_TABSTOP|BS_AUTOCHECKBOX 154 28 134 10
CONTROL "" 3113 button WS_TABSTOP|BS_AUTOCHECKBOX 154 40 134 10
CONTROL "" 3114 button WS_TABSTOP|BS_AUTOCHECKBOX 154 52 134 10
CONTROL "" 3115 button WS_TABSTOP|BS_AUTOCHECKBOX 154 64 134 10
CONTROL "" 3116 button WS_TABSTOP|BS_AUTOCHECKBOX 154 76 134 10
CONTROL "" 3117 button WS_TABSTOP|BS_AUTOCHECKBOX 154 88 134 10
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 70 128 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 126 128 50 14
CONTROL "&Defaults" 3129 button WS_TABSTOP 182 128 50 14
CONTROL "&Help" 3130 button WS_TABSTOP 238 128 50 14
)";

// The buttons read Yes and No but carry the ids 1 and 2, so the dialog's code sees IDOK and
// IDCANCEL, not IDYES and IDNO. Escape counts as No.
constexpr char kLogOff[] = R"(DIALOG 0 0 220 70
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Service Settings"
FONT 8 "MS Shell Dlg"
CONTROL "The changed settings take effect when you log on again. Do you want to log off now?" 3104 static SS_LEFT 10 10 200 24
CONTROL "&Yes" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 58 46 50 14
CONTROL "&No" 2 button WS_TABSTOP 114 46 50 14
)";

// The text control 3221 is empty here and has to be filled when the dialog opens. It has a fixed
// room of 200 x 34 units, so a long message is cut off.
constexpr char kMessage[] = R"(DIALOG 0 0 220 74
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Printer Message"
FONT 8 "MS Shell Dlg"
CONTROL "" 3221 static SS_LEFT 10 10 200 34
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 85 52 50 14
)";

// Cancel has the id 4205 and not 2, so a click on it arrives as a different command from the
// IDCANCEL that Escape sends. The height of the drive list, 60 units, is that of the opened list:
// it covers the free space line below only while it is dropped down.
constexpr char kSpoolDirectory[] = R"(DIALOG 0 0 260 170
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Temporary Files"
FONT 8 "MS Shell Dlg"
CONTROL "There is not enough room for the print job's temporary files in:" 4207 static SS_LEFT 8 6 244 10
CONTROL "" 4208 static SS_LEFT 8 18 244 10
CONTROL "Choose a directory with enough free space:" 4209 static SS_LEFT 8 34 244 10
CONTROL "" 4201 static SS_LEFT|SS_SUNKEN 8 46 244 11
CONTROL "&Directories:" 4210 static SS_LEFT 8 62 120 10
CONTROL "" 4204 listbox WS_TABSTOP|WS_VSCROLL|LBS_NOTIFY 8 73 120 64
CONTROL "Dri&ves:" 4211 static SS_LEFT 136 62 116 10
CONTROL "" 4202 combobox WS_TABSTOP|CBS_DROPDOWNLIST 136 73 116 60
CONTROL "Free space (KB):" 4212 static SS_LEFT 136 92 70 10
CONTROL "" 4203 static SS_RIGHT 206 92 46 10
CONTROL "" 4206 static SS_LEFT 136 106 116 30
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 146 148 50 14
CONTROL "Cancel" 4205 button WS_TABSTOP 202 148 50 14
)";

#include "capdb/res/settings_sheet_dialogs.inc"

// N is taken from the array, so the size follows the text when a template is edited; a plain char
// pointer would not compile here. Type 5 is RT_DIALOG. The cast is not allowed in a constant
// expression, so kDialogs cannot become constexpr.
template <size_t N>
constexpr QxResourceEntry Dialog(uint16_t id, const char (&text)[N])
{
    // The terminating NUL is part of the template.
    return {{5, nullptr}, {id, nullptr}, 0, reinterpret_cast<const unsigned char*>(text), static_cast<uint32_t>(N)};
}

// Keeps the address of the picture, which has to outlive the table; a local array would leave it
// dangling.
template <size_t N>
constexpr QxResourceEntry Icon(uint16_t id, const std::array<uint8_t, N>& picture)
{
    // Type 3 is RT_ICON. For a picture made by PackIcon, N is 3112, header included.
    return {{3, nullptr}, {id, nullptr}, 0, picture.data(), static_cast<uint32_t>(N)};
}

// Code opens a dialog by the id given here, so changing one means changing its callers too. The
// .inc files are pasted into the initializer, so they can hold nothing but entries, each followed
// by a comma if more come after it.
const QxResourceEntry kDialogs[] = {
    Dialog(3100, kNotice), Dialog(3101, kMenu), Dialog(3102, kLogOff), Dialog(3220, kMessage),
    Dialog(4200, kSpoolDirectory),
    Dialog(3300, kSheetPaperPage), Dialog(3401, kSheetFinishingPage), Dialog(3600, kSheetColourPage),
    Dialog(3700, kSheetBasicsPage), Dialog(3607, kSheetPhotoColourPage), Dialog(4300, kSheetPhotoAdjustPage),
#include "capdb/res/pen_warning_dialog.inc"
#include "capdb/res/print_time_dialogs.inc"
#include "capdb/res/custom_paper_dialog.inc"
#include "capdb/res/settings_dialogs.inc"
#include "capdb/res/named_settings_dialogs.inc"
#include "capdb/res/print_preview_dialog.inc"
#include "capdb/res/watermark_dialog.inc"
};

// Both counts come from the finished arrays, so rows added here or in an .inc file are counted
// without further edits.
const QxResourceTable kDialogTable = {
    .entries = kDialogs,
    .entryCount = std::size(kDialogs),
    .strings = kDialogStrings,
    .stringCount = std::size(kDialogStrings),
};

} // namespace

// Makes the table known as this module's resources; it has static storage and stays valid while
// the module is loaded.
QX_MODULE_RESOURCES(kDialogTable)
