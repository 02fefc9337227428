// QELTARES, the resource library: the numbered texts of the driver's user-visible messages
// and names (paper, media and bin names, error texts and captions).
#include "platform/module/module.h"

namespace {

// Other code refers to a text by its number, so a row can be reworded but not renumbered. The
// zero-margin paper codes in capdb/vp_cap_convert.cpp, for example, name 416, 419, 438 and 439,
// which are Letter, A4, Tabloid and A3 here. An error text and its caption share one index and so
// lie 144 apart: index 71 gives the text 512 + 71 = 583 and the caption 656 + 71 = 727. A new
// error needs both rows. Texts are not unique: 355, 365 and 2123 all read "Manual Feed", so a text
// cannot be turned back into one id.
constexpr QxStringEntry kStrings[] = {
    // Media names.
    {288, u"Plain Paper"},
    {289, u"Premium Inkjet Paper"},
    {292, u"Iron-On T-Shirt Transfer"},
    {299, u"Transparency Film"},
    {300, u"Brochure Paper"},
    {301, u"Photo Paper"},
    {305, u"Greeting Card Paper"},

    // Paper bins.
    {353, u"Small Format Tray"},
    {354, u"Large Format Tray"},
    {355, u"Manual Feed"},
    {357, u"Envelope Feeder"},
    {358, u"Upper Tray"},
    {359, u"Lower Tray"},
    {360, u"Automatically Select"},
    {361, u"Middle Tray"},
    {362, u"In Tray"},
    {363, u"Rear Feed"},
    {365, u"Manual Feed"},

    // Paper sizes.
    {416, u"Letter"},
    {417, u"Legal"},
    {418, u"Executive"},
    {419, u"A4"},
    {420, u"A5"},
    {421, u"B5 (JIS)"},
    {422, u"Envelope #10"},
    {423, u"Envelope A2"},
    {424, u"Envelope DL"},
    {425, u"Envelope C6"},
    {426, u"Index Card 3x5 in"},
    {427, u"Index Card 4x6 in"},
    {428, u"Index Card 5x8 in"},
    {429, u"A6 Card"},
    {430, u"Hagaki Postcard"},
    {438, u"Tabloid"},
    {439, u"A3"},
    {440, u"B4 (JIS)"},
    {442, u"Super B (13x19 in)"},
    {446, u"Statement"},
    {448, u"C Size Sheet (17x22 in)"},
    {449, u"A2"},
    {450, u"Photo Card 4.4x6 in"},
    {451, u"Envelope Monarch"},
    {452, u"Envelope C5"},
    {463, u"Custom"},

    // Error texts (512 + index) and their captions (656 + index).
    {512, u"There is not enough memory to print this document. Close other programs and print again."},
    {513, u"The print job could not be prepared. Make sure the disk holding temporary files has room, then "
          u"print again."},
    {528, u"The printer driver could not handle the text of this document."},
    {576, u"The printer driver met an internal error. Print the document again."},
    {577, u"The printer's capability data could not be read. Reinstall the printer driver."},
    {578, u"The print job could not be started. Print the document again."},
    {579, u"The printer is busy with another job. Wait until it is done and print again."},
    {583, u"There is not enough free disk space for the print job's temporary files."},
    {584, u"A spool file of the print job could not be created or written."},
    {656, u"Out of memory"},
    {657, u"Print job not prepared"},
    {672, u"Text not printed"},
    {720, u"Printer driver error"},
    {721, u"Printer data missing"},
    {722, u"Print job not started"},
    {723, u"Printer busy"},
    {727, u"Not enough disk space"},
    {728, u"Spool file error"},

    // Language family of the user interface.
    {802, u"English"},

    // Device settings: the form of a tray that holds none, and the page's other texts.
    {2112, u"Not Available"},
    {2113, u"Installable Options"},
    {2114, u"Duplex Unit (for 2-Sided Printing)"},
    {2115, u"Photo Cartridge Holder"},
    {2116, u"Software Upgrade"},
    {2117, u"Form To Tray Assignment"},
    {2118, u"Tray"},
    {2119, u"Form"},
    {2120, u"Second Paper Tray"},
    {2121, u"Installed"},
    {2122, u"Not Installed"},
    {2123, u"Manual Feed"},
#include "capdb/res/preview_strings.inc"
#include "capdb/res/pen_warning_strings.inc"
#include "capdb/res/print_time_strings.inc"
#include "capdb/res/print_preview_strings.inc"
};

// This library carries texts and no binary resources, hence the null entry list with a count of 0.
// The string count is taken from the array itself, so rows added above or in the included lists
// are counted without an edit here.
constexpr QxResourceTable kResourceLibrary = {
    .entries = nullptr,
    .entryCount = 0,
    .strings = kStrings,
    .stringCount = std::size(kStrings),
};

} // namespace

// The table has internal linkage, so no other source can name it. This line has to stay in the
// same source, after the definition.
QX_MODULE_RESOURCES(kResourceLibrary)
