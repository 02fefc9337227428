// The watermark dialog opened from the real sheet's Edit button, driven by script: typing over
// a built-in watermark, the direction and colour it opens with, Cancel, New at its limits, and
// its picture; the stored values and the record the sheet hands back are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/security.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/testing/dialog_script.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/settings/testing/sheet_run.h"
#include "ui/settings/watermark/watermark_dialog.h"
#include "ui/settings/watermark/watermark_record.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/option_lists.h"

namespace qx::settings::test {
namespace {

// An item of the sheet's finishing page, so it is looked up from the sheet's window and not from
// the dialog's.
constexpr int kEditButton = 3428;
using Dialog = CWatermarkDialog;

std::u16string Text(HWND window)
{
    // Zeroed first, so a window without text gives an empty string. Longer texts are cut to 255
    // characters, since the terminator needs the last place.
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::u16string WatermarkText(const PRIVDEVMODE& mode)
{
    // The field is reached by its byte offset because ReadText works on bytes; 45 is the length
    // passed for this field.
    return ReadText(reinterpret_cast<const BYTE*>(&mode) + offsetof(PRIVDEVMODE, pdmWatermarkText), 45);
}

LRESULT Selected(HWND dialog, int item)
{
    const HWND box = GetDlgItem(dialog, item);
    // The watermark list is a list box and the other choices are combo boxes, which answer
    // different messages. Both give -1 when nothing is selected, so a missing selection cannot
    // pass for row 0.
    return SendMessageW(box, item == Dialog::kListItem ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
}

// Opens the finishing page, then the watermark dialog; `inDialog` act on the dialog, and the
// sheet is closed with OK.
std::vector<Step> ThroughDialog(std::vector<Step> inDialog)
{
    // Each step receives the window that is in front at that moment: these two get the sheet, and
    // the steps after them get the dialog the second one opened.
    std::vector<Step> steps = {
        [](HWND f) { ShowPage(f, kFinishingPage); },
        [](HWND f) { qx::window::Click(Item(f, kEditButton)); },
    };
    steps.insert(steps.end(), inDialog.begin(), inDialog.end());
    // This step is meant for the sheet, so the caller's steps have to close the dialog themselves
    // with OK or Cancel. The sheet's OK does nothing while the dialog is up.
    steps.push_back(PressOk);
    return steps;
}

// Writes `count` watermarks in the form the store reads: a count, a name for each index, and a
// record whose key joins name and index. With prefix "Mine " and count 2 the names are "Mine A"
// and "Mine B", and the second record's key is "WMarkName:Mine B.1".
void StoreWatermarks(StoredValues values, const std::u16string& prefix, int count)
{
    // Everything not set below stays zero. Zero flags mean a diagonal watermark, which the tests
    // that click Horizontal rely on to make a real change.
    WATERMARKREC record{};
    record.wmSize = 40;
    record.wmColor = 0xFF;
    values.SetNumber(u"WMark:NumSettings", static_cast<DWORD>(count));
    for (int i = 0; i < count; ++i) {
        // One letter for each watermark, so a count above 26 would run past Z.
        const std::u16string n(1, static_cast<char16_t>(u'A' + i));
        // Builds the decimal index by hand: 7 gives an empty string and "7", 12 gives "1" and "2".
        // The leading digit is fixed at 1, so it holds for indexes up to 19; the largest count
        // used here is 15.
        const std::u16string index = std::u16string(i >= 10 ? 1 : 0, u'1') + static_cast<char16_t>(u'0' + i % 10);
        values.SetText(u"WMark:Set:" + index, prefix + n);
        values.SetBytes(u"WMarkName:" + prefix + n + u"." + index, &record, sizeof record);
    }
}

// The stored record of that name; a zeroed one, with a failure, when it is missing or of
// another size.
WATERMARKREC StoredRecord(const StoredValues& values, const std::u16string& name)
{
    WATERMARKREC record{};
    const auto bytes = values.Bytes(name);
    // The key is narrowed character by character for the failure text, which suits the plain ASCII
    // names used here.
    EXPECT_TRUE(bytes && bytes->size() == sizeof record) << "no record " << std::string(name.begin(), name.end());
    // Tested again because EXPECT_TRUE lets the function run on after a failure, and copying from
    // a missing or shorter value would read past its end.
    if (bytes && bytes->size() == sizeof record)
        std::memcpy(&record, bytes->data(), sizeof record);
    return record;
}

// Gives each test a fixed country, a reset window layer and the printer's default settings in
// `start_`. A test runs the sheet from `start_` and reads what the sheet hands back from `out_`.
class WatermarkDialogTest : public NamedSettingsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so what it provides is there
        // during the whole of this class's own work.
        NamedSettingsTest::SetUp();
        qx::window::ResetForTest();
        // Set before the defaults are fetched in the next line, so that they are made under this
        // country.
        qx::driverui::test::SetCountry(1);
        start_ = qx::driverui::test::Defaults(kPrinter);
    }
    void TearDown() override
    {
        qx::driverui::test::SetCountry(0);
        qx::window::ResetForTest();
        NamedSettingsTest::TearDown();
    }
    PRIVDEVMODE start_{};
    PRIVDEVMODE out_{};
};

TEST_F(WatermarkDialogTest, TypingOverABuiltInWatermarkMakesAUserWatermarkOfTheText)
{
    // Row 1 is a built-in watermark and row 0 is "(none)". Going 1, 0, 1 checks that option C is
    // switched off for a built-in one, comes back for "(none)", and that the built-in text is
    // shown again on return.
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 1); },
                           [](HWND d) {
                               EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kOptionCItem)));
                               qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 0);
                           },
                           [](HWND d) {
                               EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kOptionCItem)))
                                   << "offered again beside (none)";
                               qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 1);
                           },
                           [](HWND d) {
                               EXPECT_EQ(Text(GetDlgItem(d, Dialog::kTextItem)), u"CONFIDENTIAL");
                               // A built-in watermark cannot be deleted; the same button is
                               // expected to be enabled once typing has made a watermark of the
                               // user's.
                               EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kDeleteItem)));
                               // The word is typed in two steps. The first letters make the new
                               // watermark and the rest must go on in it, so a dialog that made
                               // another one, or put the old text back between the steps, would
                               // fail below.
                               qx::window::Type(u"Dr", GetDlgItem(d, Dialog::kTextItem));
                           },
                           [](HWND d) { qx::window::Type(u"aft", GetDlgItem(d, Dialog::kTextItem)); },
                           [](HWND d) {
                               // The built-in watermarks fill rows 0 to 5, so the first of the
                               // user's own is row 6.
                               EXPECT_EQ(Selected(d, Dialog::kListItem), 6);
                               EXPECT_EQ(Text(GetDlgItem(d, Dialog::kTextItem)), u"Draft");
                               EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kDeleteItem)));
                               Click(d, IDOK);
                           },
                       })),
              IDOK);
    const StoredValues user(u"Watermarks");
    // Exactly one, although the text changed five times while typing.
    EXPECT_EQ(user.Number(u"WMark:NumSettings"), 1u);
    EXPECT_EQ(user.Text(u"WMark:Set:0"), u"Draft");
    const WATERMARKREC record = StoredRecord(user, u"WMarkName:Draft.0");
    // The unary plus passes EXPECT_EQ a copy of the value, where the bare field would be bound by
    // reference.
    EXPECT_EQ(+record.wmSize, 72) << "the new watermark takes the look of the built-in one";
    EXPECT_EQ(+record.wmColor, 0xE0E0E0u);
    // 0x200 is the bit that option A sets. The direction bits 0x3000 are both clear, which means
    // diagonal.
    EXPECT_EQ(+record.wmFlags, 0x200);
    // The document's settings carry the new watermark too, not just the store.
    EXPECT_EQ(WatermarkText(out_), u"Draft");
    EXPECT_EQ(+out_.pdmWatermarkSize, 72);
}

// The sheet's OK waits for the dialog: clicked while the dialog is up it does nothing, and the
// watermark made there reaches the document when the dialog's OK and then the sheet's are clicked.
TEST_F(WatermarkDialogTest, TheSheetsOkWaitsForTheDialogAndThenKeepsTheNewWatermark)
{
    // The third step presses OK on the dialog's owner, which is the sheet. If that click were
    // acted on, the sheet would close under the dialog and the step after it would not find the
    // typed text. The OK that ThroughDialog adds at the end is the one that closes the sheet.
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 1); },
                           [](HWND d) { qx::window::Type(u"Draft", GetDlgItem(d, Dialog::kTextItem)); },
                           [](HWND d) { PressOk(GetWindow(d, GW_OWNER)); },
                           [](HWND d) {
                               EXPECT_EQ(Text(GetDlgItem(d, Dialog::kTextItem)), u"Draft") << "the dialog is still up";
                               Click(d, IDOK);
                           },
                       })),
              IDOK);
    EXPECT_EQ(WatermarkText(out_), u"Draft");
    EXPECT_EQ(StoredValues(u"Watermarks").Text(u"WMark:Set:0"), u"Draft");
}

// Each direction has a mnemonic of its own: Alt and the letter choose it.
TEST_F(WatermarkDialogTest, TheDirectionsAreChosenByTheirMnemonics)
{
    // Makes a step from a letter. The letter is captured by value because the step runs long after
    // this call has returned, and the window is ignored because the key press names no target.
    const auto alt = [](char letter) { return [letter](HWND) { qx::window::PressKeyWith(VK_MENU, letter); }; };
    // Makes a step that expects `item` to be the chosen direction and to have the focus.
    const auto chosen = [](int item) {
        return [item](HWND d) {
            EXPECT_EQ(GetFocus(), GetDlgItem(d, item));
            // All three are looked at, so a mnemonic that checks its own button but leaves the
            // former one checked is caught as well.
            for (int direction : {Dialog::kDiagonalItem, Dialog::kHorizontalItem, Dialog::kCustomAngleItem})
                EXPECT_EQ(IsDlgButtonChecked(d, direction), direction == item ? BST_CHECKED : BST_UNCHECKED)
                    << direction;
        };
    };
    // G is pressed twice in a row: the second press must leave Diagonal chosen, not switch it off
    // or move on to another direction. Cancel at the end keeps the choices out of the stores.
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           alt('A'), chosen(Dialog::kCustomAngleItem),
                           [](HWND d) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kAngleItem))); },
                           alt('G'), chosen(Dialog::kDiagonalItem),
                           alt('G'), chosen(Dialog::kDiagonalItem),
                           alt('O'), chosen(Dialog::kHorizontalItem),
                           [](HWND d) { Click(d, IDCANCEL); },
                       })),
              IDOK);
}

// A watermark of the user's shows its direction and colour as the dialog's choices.
TEST_F(WatermarkDialogTest, AWatermarkOpensAsItsDirectionAndColour)
{
    struct Case {
        const char* name;
        WORD flags;
        DWORD colour;
        int diagonal, horizontal, custom;
        // Null where the angle box is switched off and its text is not compared.
        const char16_t* angle;
        LRESULT hue, shade;
    };
    // The low bits of the flags hold the angle, 0x1000 means horizontal and 0x2000 a custom angle.
    // Both together count as diagonal, so the 45 in the first case is ignored. An angle of 400
    // opens as 0, not wrapped round to 40. 0x0000FF is pure red, hue 0 at shade 8, and 0xE8E8FF is
    // the palest red, shade 0.
    const Case cases[] = {
        {"both direction bits", 0x3000 | 45, 0xE0E0E0, 1, 0, 0, nullptr, 6, 1},
        {"horizontal", 0x1000, 0x0000FF, 0, 1, 0, nullptr, 0, 8},
        {"angle 400", 0x2000 | 400, 0x123456, 0, 0, 1, u"0", 6, 8},
        {"angle 30", 0x2000 | 30, 0xE8E8FF, 0, 0, 1, u"30", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called for each case, so that what the earlier case stored does not mix with the record
        // written below.
        FreshMachine();
        WATERMARKREC record{};
        record.wmFlags = c.flags;
        record.wmColor = c.colour;
        record.wmSize = 20;
        StoredValues user(u"Watermarks");
        user.SetNumber(u"WMark:NumSettings", 1);
        user.SetText(u"WMark:Set:0", u"Mine");
        user.SetBytes(u"WMarkName:Mine.0", &record, sizeof record);
        // Row 6 is the one stored watermark. The steps hold `c` by reference, which is sound
        // because RunSheet has finished before the loop goes on.
        ASSERT_EQ(RunSheet(start_, out_,
                           ThroughDialog({[](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 6); },
                                          [&c](HWND d) {
                               EXPECT_EQ(IsDlgButtonChecked(d, Dialog::kDiagonalItem), UINT(c.diagonal));
                               EXPECT_EQ(IsDlgButtonChecked(d, Dialog::kHorizontalItem), UINT(c.horizontal));
                               EXPECT_EQ(IsDlgButtonChecked(d, Dialog::kCustomAngleItem), UINT(c.custom));
                               // The angle box takes input exactly when the custom direction is
                               // chosen, so this is checked in every case, also where no angle
                               // text is given.
                               EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, Dialog::kAngleItem)) != 0, c.custom == 1);
                               if (c.angle) {
                                   EXPECT_EQ(Text(GetDlgItem(d, Dialog::kAngleItem)), c.angle);
                               }
                               EXPECT_EQ(Selected(d, Dialog::kHueItem), c.hue);
                               EXPECT_EQ(Selected(d, Dialog::kShadeItem), c.shade);
                               Click(d, IDCANCEL);
                           }})),
                  IDOK);
    }
}

TEST_F(WatermarkDialogTest, CancelForgetsNewWatermarksAndShowsTheOneChosenBefore)
{
    // The first three steps act on the dialog. Cancel closes it, so the fourth already receives
    // the sheet's window and can look at the sheet's own watermark choice.
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { Click(d, Dialog::kNewItem); },
                           [](HWND d) { Click(d, Dialog::kNewItem); },
                           [](HWND d) {
                               // Six built-in rows and the two new ones.
                               EXPECT_EQ(SendMessageW(GetDlgItem(d, Dialog::kListItem), LB_GETCOUNT, 0, 0), 8);
                               EXPECT_EQ(Text(GetDlgItem(d, Dialog::kTextItem)), u"Untitled #2");
                               Click(d, IDCANCEL);
                           },
                           [](HWND f) {
                               // Back to the built-in entries alone, with "(none)" chosen as it
                               // was before the dialog opened.
                               EXPECT_EQ(SendMessageW(Item(f, kWatermarkChoice), CB_GETCOUNT, 0, 0), 6);
                               EXPECT_EQ(SendMessageW(Item(f, kWatermarkChoice), CB_GETCURSEL, 0, 0), 0);
                           },
                       })),
              IDOK);
    // No value at all, which is stricter than a count of zero: Cancel must not write to the store.
    EXPECT_FALSE(StoredValues(u"Watermarks").Number(u"WMark:NumSettings").has_value());
    // A second run that opens and closes the sheet without the dialog gives the record to compare
    // with. Both records start zeroed, so bytes the sheet does not write are equal and memcmp can
    // compare the whole structure.
    PRIVDEVMODE untouched{};
    ASSERT_EQ(RunSheet(start_, untouched, {PressOk}), IDOK);
    EXPECT_EQ(std::memcmp(&out_, &untouched, sizeof out_), 0) << "the sheet hands back what it would have";
}

TEST_F(WatermarkDialogTest, NewNamesItsWatermarksAndStopsAtTheLimitOfItsKind)
{
    // Two new ones, kept by OK.
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({[](HWND d) { Click(d, Dialog::kNewItem); },
                                      [](HWND d) { Click(d, Dialog::kNewItem); }, [](HWND d) { Click(d, IDOK); }})),
              IDOK);
    const StoredValues user(u"Watermarks");
    // The first name has no number but keeps the trailing space; the second continues with "#2".
    EXPECT_EQ(user.Text(u"WMark:Set:0"), u"Untitled ");
    EXPECT_EQ(user.Text(u"WMark:Set:1"), u"Untitled #2");
    // The result is dropped on purpose: the counts of messages below are about the runs that
    // follow, not about this one.
    Messages();

    struct Case {
        const char* name;
        bool printerWide;
        const char16_t* message;
    };
    // Option C decides which limit New runs into: unchecked it makes one of the user's own,
    // checked one shared by the printer's users.
    const Case cases[] = {
        {"15 of the user's", false, u"You can create at most 15 watermarks of your own."},
        {"10 printer-wide", true, u"At most 10 watermarks can be shared by all users of this printer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine();
        // Both kinds are filled to their limits at once, so either case is refused for its own
        // kind and neither can pass because there was still room.
        StoreWatermarks(StoredValues(u"Watermarks"), u"Mine ", 15);
        // StoredValues with a null name reaches the printer-wide watermarks, and with "Watermarks"
        // the user's own.
        StoreWatermarks(StoredValues(nullptr), u"Ours ", 10);
        ASSERT_EQ(RunSheet(start_, out_,
                           ThroughDialog({[&c](HWND d) {
                               EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kOptionCItem)));
                               if (c.printerWide)
                                   Click(d, Dialog::kOptionCItem);
                               Click(d, Dialog::kNewItem);
                           },
                                          [](HWND d) {
                                              // 6 built-in, 15 of the user's and 10 printer-wide
                                              // make 31, so the refused New has added no row.
                                              EXPECT_EQ(SendMessageW(GetDlgItem(d, Dialog::kListItem), LB_GETCOUNT,
                                                                     0, 0),
                                                        31);
                                              Click(d, IDOK);
                                          }})),
                  IDOK);
        const std::vector<std::u16string> messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        // The message is compared as far as the expected text goes; what follows it is left open.
        EXPECT_EQ(messages[0].substr(0, std::char_traits<char16_t>::length(c.message)), c.message);
        // OK saves after the refusal, so both counts are read again to see that neither store grew
        // or lost an entry.
        EXPECT_EQ(StoredValues(u"Watermarks").Number(u"WMark:NumSettings"), 15u);
        EXPECT_EQ(StoredValues(nullptr).Number(u"WMark:NumSettings"), 10u);
    }
}

TEST_F(WatermarkDialogTest, APlainUserMayNotChangeAPrinterWideWatermark)
{
    // Stored before the rights are given up in the next line, since the test needs a printer-wide
    // watermark that is already there.
    StoreWatermarks(StoredValues(nullptr), u"Ours ", 1);
    BecomePlainUser();
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) {
                               EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kOptionCItem)));
                               // The user has none of their own here, so the printer-wide one
                               // follows directly on the built-in rows.
                               qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 6);
                           },
                           [](HWND d) {
                               EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kDeleteItem)));
                               // This is the change to be refused. The click is possible at all
                               // only if the control is left enabled, and the refusal then comes
                               // as a message.
                               Click(d, Dialog::kHorizontalItem);
                           },
                           [](HWND d) { Click(d, IDOK); },
                       })),
              IDOK);
    const std::vector<std::u16string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << "one refusal for the one change; OK adds none";
    // 28 is the length of the expected beginning, the space after "by" included.
    EXPECT_EQ(messages[0].substr(0, 28), u"This watermark is shared by ");
    // 0x1000 would be set if the click on Horizontal had reached the store.
    EXPECT_EQ(StoredRecord(StoredValues(nullptr), u"WMarkName:Ours A.0").wmFlags & 0x3000, 0)
        << "the stored watermark stays diagonal";
}

TEST_F(WatermarkDialogTest, EditsOfAUserWatermarkAreStoredAtOk)
{
    StoreWatermarks(StoredValues(u"Watermarks"), u"Mine ", 2);
    // "Mine A" is row 6 and "Mine B" row 7, so these steps change the second one. Each control is
    // used in a step of its own, so the dialog handles every change before the next one comes.
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 7); },
                           [](HWND d) { Click(d, Dialog::kHorizontalItem); },
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kStyleItem), 3); },
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kHueItem), 4); },
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kShadeItem), 2); },
                           [](HWND d) { Click(d, Dialog::kOptionAItem); },
                           [](HWND d) { Click(d, IDOK); },
                       })),
              IDOK);
    const WATERMARKREC record = StoredRecord(StoredValues(u"Watermarks"), u"WMarkName:Mine B.1");
    // The record began with zero flags: 0x1000 comes from Horizontal and 0x200 from option A.
    EXPECT_EQ(+record.wmFlags, 0x1000 | 0x200);
    EXPECT_EQ(+record.wmStyle, 3);
    // Blue is the high byte of the three and stays at 0xFF, while green and red are both 0xC0,
    // which is 192.
    EXPECT_EQ(+record.wmColor, 0xFFC0C0u) << "light blue: the other channels at level 192";
    // Untouched by the steps, so still the size that StoreWatermarks gave it.
    EXPECT_EQ(+record.wmSize, 40);
    EXPECT_EQ(StoredRecord(StoredValues(u"Watermarks"), u"WMarkName:Mine A.0").wmFlags, 0)
        << "the other watermark keeps its flags";
    // The edited watermark is also the chosen one, so the document gets its name and its new
    // colour.
    EXPECT_EQ(WatermarkText(out_), u"Mine B");
    EXPECT_EQ(+out_.pdmWatermarkColor, 0xFFC0C0u);
}

TEST_F(WatermarkDialogTest, DeleteDropsTheChosenWatermarkWithoutAsking)
{
    StoreWatermarks(StoredValues(u"Watermarks"), u"Mine ", 3);
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 7); },
                           [](HWND d) { Click(d, Dialog::kDeleteItem); },
                           [](HWND d) {
                               // The choice falls back to "(none)", not to a neighbour of the
                               // deleted row, so the text is empty and there is nothing to delete.
                               EXPECT_EQ(Selected(d, Dialog::kListItem), 0);
                               EXPECT_EQ(Text(GetDlgItem(d, Dialog::kTextItem)), u"");
                               EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kDeleteItem)));
                               Click(d, IDOK);
                           },
                       })),
              IDOK);
    EXPECT_TRUE(Messages().empty());
    const StoredValues user(u"Watermarks");
    EXPECT_EQ(user.Number(u"WMark:NumSettings"), 2u);
    // Indexes have no gaps: "Mine C" moves from 2 to 1. Since the index is part of a record's key,
    // its record has to move along, the record of "Mine B" has to go, and the name left at index 2
    // has to be cleared.
    EXPECT_EQ(user.Text(u"WMark:Set:1"), u"Mine C");
    EXPECT_TRUE(user.Bytes(u"WMarkName:Mine C.1").has_value());
    EXPECT_FALSE(user.Bytes(u"WMarkName:Mine B.1").has_value());
    EXPECT_FALSE(user.Text(u"WMark:Set:2").has_value());
}

// The user's watermarks the dialog lists, read from its list and closed with Cancel.
std::vector<std::u16string> ListedInDialog(const PRIVDEVMODE& start)
{
    std::vector<std::u16string> listed;
    PRIVDEVMODE out{};
    RunSheet(start, out, ThroughDialog({[&](HWND d) {
                 const HWND list = GetDlgItem(d, Dialog::kListItem);
                 // Starts after the built-in rows. Whatever follows is collected, so printer-wide
                 // watermarks would be included if a test had stored some.
                 for (LRESULT i = kBuiltInWatermarks; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
                     // LB_GETTEXT is not told the size of the buffer, so the names used with this
                     // function must stay below 64 characters.
                     WCHAR text[64] = {};
                     SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                     listed.emplace_back(text);
                 }
                 Click(d, IDCANCEL);
             }}));
    return listed;
}

// A removal stopped after any of its writes leaves the list as it was or as it was saved, and
// no record that no listed watermark names.
TEST_F(WatermarkDialogTest, ARemovalStoppedPartWayShowsTheListAsItWasOrAsSaved)
{
    // The two lists allowed after a stop: the old one whole or the new one whole. A mixture, such
    // as "Mine C" listed twice, matches neither.
    const std::vector<std::u16string> before = {u"Mine A", u"Mine B", u"Mine C"};
    const std::vector<std::u16string> after = {u"Mine A", u"Mine C"};
    // The whole removal as one callable, so that it can be run again and stopped at a different
    // write each time.
    const auto removeB = [this] {
        RunSheet(start_, out_,
                 ThroughDialog({
                     [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 7); },
                     [](HWND d) { Click(d, Dialog::kDeleteItem); },
                     [](HWND d) { Click(d, IDOK); },
                 }));
    };
    int stops = 0;
    // Has no upper bound, because the number of writes is not known here. Each round lets one more
    // write through until the removal finishes before it can be stopped.
    for (int k = 1;; ++k) {
        SCOPED_TRACE("stopped after write " + std::to_string(k));
        FreshMachine();
        qx::driverui::test::SetCountry(1);
        // Every round starts from the same three watermarks, otherwise a later stop would work on
        // what an earlier one left behind.
        StoreWatermarks(StoredValues(u"Watermarks"), u"Mine ", 3);
        // False means the removal ran to its end without reaching write `k`, so there is no stop
        // left to try.
        if (!RunKilledAfterWrite(k, removeB))
            break;
        ++stops;
        // The dialog is opened on the interrupted store before the records are examined, so the
        // check below sees the store as it is after that opening.
        const std::vector<std::u16string> listed = ListedInDialog(start_);
        EXPECT_TRUE(listed == before || listed == after) << "listed " << listed.size();
        for (const std::u16string& name : StoredValues(u"Watermarks").Names()) {
            if (!name.starts_with(u"WMarkName:"))
                continue;
            bool named = false;
            // Builds the key that each listed name should have at its position. One digit is
            // enough, as the list has three entries at most.
            for (size_t i = 0; i < listed.size(); ++i)
                named = named || name == u"WMarkName:" + listed[i] + u"." + std::u16string(1, char16_t(u'0' + i));
            EXPECT_TRUE(named) << "a record no listed watermark names";
        }
    }
    // Guards against a loop that ends in its first round, which would have checked no interrupted
    // state.
    EXPECT_GE(stops, 1);
    // The last round was not stopped, so its store is still in place and must show the finished
    // removal.
    EXPECT_EQ(ListedInDialog(start_), after) << "the removal run to its end";
}

// Another sheet saving watermarks waits only for the store, never for a person: the failure is
// told after the lock is released.
TEST_F(WatermarkDialogTest, AFailureIsToldWithTheStoreUnlocked)
{
    StoreWatermarks(StoredValues(u"Watermarks"), u"Mine ", 2);
    std::vector<bool> unlocked;
    // Runs at the moment a message would be shown and notes whether another sheet could take the
    // lock then. IDOK is the answer given in place of a person's click.
    qx::SetMessageBoxAnswerer([&](const qx::MessageBoxRecord&) {
        unlocked.push_back(StoreLockIsFree(u"Watermarks"));
        return IDOK;
    });
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 7); },
                           [](HWND d) { Click(d, Dialog::kDeleteItem); },
                           [](HWND d) {
                               // The count is turned into text after the dialog has read the store
                               // and before OK saves to it. The save finds a value it cannot use
                               // as a number and has to fail.
                               StoredValues(u"Watermarks").SetText(u"WMark:NumSettings", u"two");
                               Click(d, IDOK);
                           },
                       })),
              IDOK);
    // Comparing with a list of one checks both things at once: a second message would add an
    // element, and a held lock would make the element false.
    EXPECT_EQ(unlocked, std::vector<bool>{true}) << "one message, told with the store unlocked";
    // "Mine B" was deleted in the dialog, so finding it here shows that the failed save left the
    // names alone.
    EXPECT_EQ(StoredValues(u"Watermarks").Text(u"WMark:Set:1"), u"Mine B") << "nothing was written";
}

// Where the watermark's ink lies in a picture, and the page drawn around it.
struct InkBox {
    // The right and bottom start below the left and top, which marks an empty box.
    int left = 0, right = -1, top = 0, bottom = -1;
    bool Found() const { return right >= left; }
    // Both edges belong to the box: columns 10 to 12 are 3 wide.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The red of the watermark, whole or blended with the white page at its edges.
InkBox RedInk(const qx::window::Picture& picture)
{
    // Starts inside out, with the left at the picture's width and the right at -1, so the first
    // red pixel sets every side. Without any red the right stays below the left and Found gives
    // false.
    InkBox box{picture.width, -1, picture.height, -1};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Three bytes for each pixel, row after row without padding. The conversion to size_t
            // comes first so that the product is worked out in that type.
            const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
            // White, grey and black have equal red and green and give 0. Pure red gives 255, and
            // an edge pixel half blended with white, about 255 and 127, gives 128 and counts. A
            // faint edge of 255 and 200 gives 55 and is left out.
            if (p[0] - p[1] > 60) {
                box = {std::min(box.left, x), std::max(box.right, x), std::min(box.top, y), std::max(box.bottom, y)};
            }
        }
    return box;
}

// A long text at a large size shows as the print lays it on the Letter page: whole (clear of
// the page's edges), centred, and as much of the page as it fills of the paper. The print's
// share, read back from the job's bytes of a Letter page, is given beside each case.
TEST_F(WatermarkDialogTest, ThePreviewShowsTheWatermarkAsItPrintsOnThePage)
{
    struct Case {
        const char* fixture;
        int direction;
        double printedWidth;  // of the paper's width
        double printedHeight; // of the paper's height
    };
    const Case cases[] = {
        {"watermark_preview_72_horizontal", Dialog::kHorizontalItem, 0.73, 0.06},
        {"watermark_preview_72_diagonal", Dialog::kDiagonalItem, 0.57, 0.52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        FreshMachine();
        WATERMARKREC record{};
        // The record is stored with the other direction than the case asks for, so the click on
        // the direction has to redraw the picture.
        record.wmFlags = c.direction == Dialog::kHorizontalItem ? 0 : 0x1000;
        record.wmSize = 72;
        // Pure red, the colour that RedInk looks for.
        record.wmColor = 0x0000FF;
        CopyText(record.wmFaceName, kWatermarkFaceChars, u"Arial");
        StoredValues user(u"Watermarks");
        user.SetNumber(u"WMark:NumSettings", 1);
        user.SetText(u"WMark:Set:0", u"CONFIDENTIAL");
        user.SetBytes(u"WMarkName:CONFIDENTIAL.0", &record, sizeof record);
        ASSERT_EQ(RunSheet(start_, out_,
                           ThroughDialog({[](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 6); },
                                          [&c](HWND d) { Click(d, c.direction); },
                                          [&c](HWND d) {
                                              const HWND preview = GetDlgItem(d, Dialog::kPreviewItem);
                                              RECT client{};
                                              GetClientRect(preview, &client);
                                              const int margin = client.right / 8;
                                              // The page leaves an eighth of the control's width
                                              // free on each side and fills its full height. A
                                              // control 160 wide has a page from 20 to 140, which
                                              // is 120 wide.
                                              const RECT page{margin, 0, client.right - margin, client.bottom};
                                              const InkBox ink = RedInk(qx::window::Snapshot(preview));
                                              ASSERT_TRUE(ink.Found());
                                              const int width = page.right - page.left;
                                              EXPECT_GT(ink.left, page.left + 2) << "not cut at the left edge";
                                              // `page.right` is one past the last column, so 3
                                              // here matches 2 on the left. With a page from 20 to
                                              // 140 the ink must lie within 23 to 136, three clear
                                              // columns on either side.
                                              EXPECT_LT(ink.right, page.right - 3) << "not cut at the right edge";
                                              EXPECT_GT(ink.top, page.top + 2);
                                              EXPECT_LT(ink.bottom, page.bottom - 3);
                                              // Compares the free space left and right of the ink,
                                              // with 3 pixels allowed for rounding and blended
                                              // edges.
                                              EXPECT_NEAR(ink.left - page.left, page.right - 1 - ink.right, 3)
                                                  << "centred across the page";
                                              EXPECT_NEAR(double(ink.Width()) / width, c.printedWidth, 0.06);
                                              // The page starts at 0, so its bottom is also its
                                              // height.
                                              EXPECT_NEAR(double(ink.Height()) / page.bottom, c.printedHeight, 0.06);
                                              // The measurements above allow some play; the stored
                                              // picture pins down the rest of the drawing.
                                              EXPECT_TRUE(qx::window::MatchesSnapshot(preview, kSnapshots / c.fixture));
                                              Click(d, IDCANCEL);
                                          }})),
                  IDOK);
    }
}

// The picture's page has a paper's shape: a portrait page stands upright, so its diagonal
// turns the text as steeply as a Letter page's (about 52 degrees).
TEST_F(WatermarkDialogTest, ThePreviewPageStandsUpright)
{
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({[](HWND d) {
                           RECT client{};
                           GetClientRect(GetDlgItem(d, Dialog::kPreviewItem), &client);
                           // The same page width as the painter's: the control less an eighth on
                           // both sides.
                           const int width = client.right - 2 * (client.right / 8);
                           // The angle of the page's diagonal above the horizontal. Letter is 8.5
                           // by 11, which gives about 52.3 degrees; a page of 120 by 155 pixels
                           // gives 52.2 and passes.
                           const double degrees = std::atan2(client.bottom, width) * 180 / 3.14159265359;
                           EXPECT_GT(client.bottom, width);
                           EXPECT_NEAR(degrees, 52, 2.5) << client.right << " x " << client.bottom;
                           Click(d, IDCANCEL);
                       }})),
              IDOK);
}

TEST_F(WatermarkDialogTest, TheDialogShowsTheChosenWatermarkOnItsPage)
{
    StoreWatermarks(StoredValues(u"Watermarks"), u"Internal ", 1);
    ASSERT_EQ(RunSheet(start_, out_,
                       ThroughDialog({
                           [](HWND d) { qx::window::Choose(GetDlgItem(d, Dialog::kListItem), 6); },
                           [](HWND d) {
                               EXPECT_EQ(Text(GetDlgItem(d, Dialog::kTextItem)), u"Internal A");
                               // Compares the whole dialog, after the choice of row 6 has filled
                               // the controls.
                               EXPECT_TRUE(qx::window::MatchesSnapshot(d, kSnapshots / "watermark_3960"));
                               Click(d, IDOK);
                           },
                       })),
              IDOK);
    // Nothing was edited, so choosing a row and pressing OK is enough to bring its text, size and
    // colour into the document.
    EXPECT_EQ(WatermarkText(out_), u"Internal A");
    EXPECT_EQ(+out_.pdmWatermarkSize, 40);
    EXPECT_EQ(+out_.pdmWatermarkColor, 0xFFu);
}

// The look's controls take input for "(none)" and for watermarks the user may change; the
// angle only while a custom angle is chosen.
TEST_F(WatermarkDialogTest, EditControlsFollowWhetherTheWatermarkMayBeChanged)
{
    // One watermark of each kind gives row 6 to the user's own and row 7 to the printer-wide one,
    // which a plain user may not change.
    StoreWatermarks(StoredValues(u"Watermarks"), u"Mine ", 1);
    StoreWatermarks(StoredValues(nullptr), u"Ours ", 1);
    BecomePlainUser();
    OwnerSheet owner;
    // A custom angle of 30 degrees. Without it the angle box and its scroll bar would stay off for
    // every row, and the last two checks of the loop could not tell the rows apart.
    owner.image.priv.pdmWatermarkFlags = 0x2000 | 30;
    COptionLists lists;
    // The dialog is built without a sheet here, so the built-in entries have to be put in the list
    // by hand, before the store is given it.
    lists.Watermarks().Allocate(kBuiltInWatermarks);
    for (short i = 0; i < kBuiltInWatermarks; ++i)
        lists.Watermarks().SetPair(static_cast<short>(1266 + i), i, i);
    CMonitorClient monitor(u"Named test", u"KV QX7 Series Printer", u"LPT1:", kPrinter);
    CWatermarkStore store;
    store.Init(&owner, &owner.image, nullptr, &monitor, &lists);
    // Declared after the store, the lists and the monitor it points to, so it is destroyed before
    // them. The last arguments are the help topic, the lists, a portrait page and the store.
    CWatermarkDialog dialog(nullptr, nullptr, &owner.image, nullptr, &monitor, 16, &lists, 1, &store);
    struct Case {
        int index;
        bool editable;
    };
    const int edits[] = {Dialog::kHueItem,  Dialog::kStyleItem,   Dialog::kShadeItem,    Dialog::kFaceItem,
                         Dialog::kSizeItem, Dialog::kSizeScrollItem, Dialog::kOptionAItem, Dialog::kDiagonalItem,
                         Dialog::kHorizontalItem, Dialog::kCustomAngleItem};
    bool ran = false;
    // Called while the dialog waits for input. It answers false as long as there is no window or
    // when its work is done, and true once it has acted.
    qx::window::SetIdleScript([&](HWND d) {
        if (!d || ran)
            return false;
        // Set before anything else, so a further call that comes while the dialog is closing does
        // not repeat the checks.
        ran = true;
        // In order: "(none)", a built-in watermark, the user's own and the printer-wide one.
        for (const Case& c : {Case{0, true}, Case{3, false}, Case{6, true}, Case{7, false}}) {
            SCOPED_TRACE(c.index);
            // Called directly with the row, so the result depends on that row and the settings and
            // not on a change of the selection.
            dialog.EnableEditControls(c.index);
            for (int item : edits)
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, item)) != 0, c.editable) << item;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, Dialog::kAngleItem)) != 0, c.editable);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, Dialog::kAngleScrollItem)) != 0, c.editable);
        }
        // Ends the modal loop; without it Run would not return.
        Click(d, IDCANCEL);
        return true;
    });
    dialog.Run();
    // The script refers to local variables of this test, so it is removed before they go out of
    // scope.
    qx::window::SetIdleScript({});
    // The expectations sit inside the script, so a script that was not called would otherwise let
    // the test pass unchecked.
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace qx::settings::test
