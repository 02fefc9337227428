// Watermarks added, renamed, removed and saved through the real stores of a fresh machine,
// with the stored values read back, and a save stopped after each of its writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/security.h"
#include "ui/kit/bitmap_controls.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/option_lists.h"

namespace qx::settings::test {
namespace {

// An opened sheet with its watermark store, as each sequence needs it. Two of them built one after
// the other see the same stored values, so a second one shows what a reload makes of the first
// one's save.
struct OpenedWatermarkStore {
    OpenedWatermarkStore()
    {
        // The name list and the store share their indexes, so the six built-in entries must stand
        // in the list before Init appends the stored watermarks from index 6 on.
        lists.Watermarks().Allocate(kBuiltInWatermarks);
        for (short i = 0; i < kBuiltInWatermarks; ++i)
            lists.Watermarks().SetPair(static_cast<short>(1266 + i), i, i);
        SHEETPRIVATE& p = owner.image.priv;
        // A new watermark takes its look from these settings. The values are distinctive so that a
        // stored record can be checked against them: 0x1000 | 0x200 comes back as wmFlags 0x1200.
        p.pdmWatermarkFlags = 0x1000 | 0x200;
        p.pdmWatermarkSize = 48;
        p.pdmWatermarkStyle = 1;
        p.pdmWatermarkColor = 0x123456;
        CopyText(p.pdmWatermarkFont, 32, u"Courier New");
        store.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    }
    // The names come from the sheet's list, not from the store's own items, so a check on them
    // also shows that the list was refilled after a change.
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        CWatermarkNameList& list = lists.Watermarks();
        for (short i = kBuiltInWatermarks; i < list.GetCount(); ++i) {
            WCHAR name[kWatermarkTextChars] = {};
            list.GetItem(name, nullptr, nullptr, i);
            names.emplace_back(name);
        }
        return names;
    }
    // Members are destroyed in reverse order, so the store goes first, while the owner and the
    // lists it was given by pointer still exist. Keep it last.
    OwnerSheet owner;
    COptionLists lists;
    CWatermarkStore store;
};

// Both kinds use the same value names, so only the place given here tells the user's watermarks
// from the printer-wide ones.
StoredValues UserWatermarks() { return StoredValues(u"Watermarks"); }
StoredValues PrinterWatermarks() { return StoredValues(nullptr); }

// A missing count reads as no watermarks, but a missing text within the count becomes "?", so a
// gap in the numbering fails a comparison instead of passing unnoticed.
std::vector<std::u16string> StoredWatermarkTexts(const StoredValues& values)
{
    std::vector<std::u16string> texts;
    const DWORD count = values.Number(u"WMark:NumSettings").value_or(0);
    for (DWORD i = 0; i < count; ++i)
        texts.push_back(values.Text(u"WMark:Set:" + std::u16string(1, char16_t(u'0' + i))).value_or(u"?"));
    return texts;
}

using WatermarkStoreTest = NamedSettingsTest;

struct WatermarkSequence {
    const char* name;
    std::function<void()> run;
};

// ConfirmAll has to come before Save, which drops unconfirmed watermarks. The sheet is gone on
// return, so the caller's next one starts from the stored values. A failed ASSERT_TRUE leaves only
// this helper, not the calling sequence.
void SaveUserWatermarks(std::initializer_list<const char16_t*> texts)
{
    OpenedWatermarkStore sheet;
    for (const char16_t* text : texts)
        sheet.store.Add(text);
    sheet.store.ConfirmAll();
    ASSERT_TRUE(sheet.store.Save());
}

TEST_F(WatermarkStoreTest, SequencesStoreWhatTheyShould)
{
    const std::vector<WatermarkSequence> sequences = {
        {"six built-in entries when nothing is stored",
         [] {
             OpenedWatermarkStore sheet;
             EXPECT_EQ(sheet.lists.Watermarks().GetCount(), 6);
             EXPECT_EQ(sheet.store.GetUserCount(), 0);
             EXPECT_EQ(sheet.store.GetPrinterCount(), 0);
         }},
        {"the first watermark is index 6, stored under number 0",
         [] {
             OpenedWatermarkStore sheet;
             EXPECT_EQ(sheet.store.Add(u"Mine"), 6);
             sheet.store.ConfirmAll();
             ASSERT_TRUE(sheet.store.Save());
             EXPECT_EQ(StoredWatermarkTexts(UserWatermarks()), std::vector<std::u16string>{u"Mine"});
             // A record's name joins the text and the number, here "Mine" and 0, so renaming or
             // renumbering a watermark moves its record to another name.
             const auto bytes = UserWatermarks().Bytes(u"WMarkName:Mine.0");
             ASSERT_TRUE(bytes && bytes->size() == sizeof(WATERMARKREC));
             WATERMARKREC record{};
             std::memcpy(&record, bytes->data(), sizeof record);
             // The unary plus hands EXPECT_EQ a copy of the value; the macro takes its arguments
             // by reference and would otherwise bind one to the record's field.
             EXPECT_EQ(+record.wmFlags, 0x1200);
             EXPECT_EQ(+record.wmSize, 48);
             EXPECT_EQ(+record.wmStyle, 1);
             EXPECT_EQ(+record.wmColor, 0x123456u);
             EXPECT_EQ(ReadText(record.wmFaceName, kWatermarkFaceChars), u"Courier New");
             OpenedWatermarkStore reopened;
             EXPECT_EQ(reopened.Names(), std::vector<std::u16string>{u"Mine"});
         }},
        {"added, then cancelled",
         [] {
             OpenedWatermarkStore sheet;
             sheet.store.Add(u"Passing");
             sheet.store.Revert(1);
             EXPECT_EQ(sheet.store.GetUserCount(), 0);
             EXPECT_TRUE(sheet.Names().empty());
             sheet.store.Save();
             // Saving empty lists still writes the count: the value must be present and 0, as an
             // absent one would not compare equal.
             EXPECT_EQ(UserWatermarks().Number(u"WMark:NumSettings"), 0u);
         }},
        {"a blank text and an unconfirmed one are dropped at the save",
         [] {
             OpenedWatermarkStore sheet;
             sheet.store.Add(u"   ");
             // The order matters: the blank watermark is confirmed and so can be dropped only for
             // its text, while the one added after this call stays unconfirmed.
             sheet.store.ConfirmAll();
             sheet.store.Add(u"Unconfirmed");
             ASSERT_TRUE(sheet.store.Save());
             EXPECT_TRUE(StoredWatermarkTexts(UserWatermarks()).empty());
             EXPECT_FALSE(UserWatermarks().Bytes(u"WMarkName:   .0"));
         }},
        {"deleting the second of three renumbers the others and leaves no stale record",
         [] {
             SaveUserWatermarks({u"A", u"B", u"C"});
             OpenedWatermarkStore sheet;
             // Index 7 is 6 built-in entries plus 1, so "B". "C" then moves from number 2 to 1,
             // and its record from C.2 to C.1. Loaded watermarks need no ConfirmAll to survive the
             // save.
             sheet.store.Remove(7);
             ASSERT_TRUE(sheet.store.Save());
             EXPECT_EQ(StoredWatermarkTexts(UserWatermarks()), (std::vector<std::u16string>{u"A", u"C"}));
             EXPECT_TRUE(UserWatermarks().Bytes(u"WMarkName:A.0"));
             EXPECT_TRUE(UserWatermarks().Bytes(u"WMarkName:C.1"));
             EXPECT_FALSE(UserWatermarks().Bytes(u"WMarkName:B.1"));
             EXPECT_FALSE(UserWatermarks().Bytes(u"WMarkName:C.2"));
             EXPECT_FALSE(UserWatermarks().Text(u"WMark:Set:2"));
         }},
        {"built-in 3 applied to the settings",
         [] {
             OpenedWatermarkStore sheet;
             // The 0 sends the watermark to the settings rather than to the dialog. Each value
             // checked below differs from what the fixture set, so a field left uncopied would
             // show.
             sheet.store.Select(3, 0);
             const SHEETPRIVATE& p = sheet.owner.image.priv;
             EXPECT_EQ(+p.pdmWatermarkFlags, 0x200);
             EXPECT_EQ(+p.pdmWatermarkSize, 72);
             EXPECT_EQ(+p.pdmWatermarkStyle, 0);
             EXPECT_EQ(+p.pdmWatermarkColor, 0xE0E0E0u);
             EXPECT_EQ(ReadText(p.pdmWatermarkFont, 32), u"Arial");
         }},
        {"a user watermark applied and renamed",
         [] {
             SaveUserWatermarks({u"First"});
             OpenedWatermarkStore sheet;
             // The new name is only in the current list, without a save, and Select must already
             // apply it.
             sheet.store.Rename(u"Renamed", 6);
             sheet.store.Select(6, 0);
             EXPECT_EQ(ReadText(sheet.owner.image.priv.pdmWatermarkText, 255), u"Renamed");
             EXPECT_EQ(+sheet.owner.image.priv.pdmWatermarkSize, 48);
             sheet.store.Rename(u"Built-in", 3);
             sheet.store.Remove(2);
             EXPECT_EQ(sheet.store.GetUserCount(), 1) << "built-in watermarks are neither renamed nor removed";
         }},
        {"option C makes a printer-wide watermark",
         [] {
             OpenedWatermarkStore sheet;
             sheet.store.Add(u"Mine");
             CCheckButton optionC;
             optionC.SetValue(1);
             sheet.store.SetOptionCheck(&optionC);
             // With one user and one printer-wide watermark the index is 1 + 1 + 5 = 7, as
             // printer-wide ones follow the user's own.
             EXPECT_EQ(sheet.store.Add(u"Shared"), 7) << "U + P + 5";
             EXPECT_EQ(sheet.store.GetPrinterCount(), 1);
             sheet.store.ConfirmAll();
             ASSERT_TRUE(sheet.store.Save());
             EXPECT_EQ(StoredWatermarkTexts(PrinterWatermarks()), std::vector<std::u16string>{u"Shared"});
             EXPECT_EQ(StoredWatermarkTexts(UserWatermarks()), std::vector<std::u16string>{u"Mine"});
             // The check box was declared after the sheet and is destroyed before it, so the store
             // must let go of it first.
             sheet.store.SetOptionCheck(nullptr);
         }},
        {"a plain user neither edits nor saves the printer-wide watermarks",
         [] {
             {
                 // The inner block closes the administrator's sheet before the plain user's is
                 // opened, so the latter loads the saved "Shared", at index 6 as there are no user
                 // watermarks.
                 OpenedWatermarkStore admin;
                 CCheckButton optionC;
                 optionC.SetValue(1);
                 admin.store.SetOptionCheck(&optionC);
                 admin.store.Add(u"Shared");
                 admin.store.ConfirmAll();
                 ASSERT_TRUE(admin.store.Save());
                 admin.store.SetOptionCheck(nullptr);
             }
             // From here to RevertToSelf the thread acts as a plain user. The checks between are
             // EXPECT, not ASSERT, so a failure cannot skip the return and leave later sequences
             // without their rights.
             qx::security::ImpersonateForTest(std::nullopt);
             OpenedWatermarkStore user;
             EXPECT_EQ(user.store.CanEdit(6), 0);
             user.store.Remove(6);
             user.store.ConfirmAll();
             // The save still succeeds for a plain user: the printer-wide list is left alone,
             // which is not a failure.
             EXPECT_TRUE(user.store.Save());
             RevertToSelf();
             EXPECT_EQ(StoredWatermarkTexts(PrinterWatermarks()), std::vector<std::u16string>{u"Shared"});
         }},
        {"new watermarks are named Untitled, then numbered, up to the limits",
         [] {
             OpenedWatermarkStore sheet;
             EXPECT_EQ(sheet.store.AddUntitled(), 6);
             EXPECT_EQ(sheet.store.AddUntitled(), 7);
             EXPECT_EQ(sheet.store.AddUntitled(), 8);
             EXPECT_EQ(sheet.Names(), (std::vector<std::u16string>{u"Untitled ", u"Untitled #2", u"Untitled #3"}));
             // Three exist already, so the loop adds twelve more to reach the limit of 15.
             for (int i = 3; i < kUserWatermarkLimit; ++i)
                 ASSERT_GE(sheet.store.AddUntitled(), 0);
             // Emptied here so that the count below covers only the message for the refused
             // sixteenth watermark.
             qx::ClearMessageBoxJournal();
             EXPECT_EQ(sheet.store.AddUntitled(), -1);
             EXPECT_EQ(qx::MessageBoxJournal().size(), 1u);
             EXPECT_EQ(sheet.store.GetUserCount(), kUserWatermarkLimit);
             CCheckButton optionC;
             optionC.SetValue(1);
             sheet.store.SetOptionCheck(&optionC);
             // The limits are separate: with option C set, ten printer-wide watermarks still fit
             // although the user's own list is full.
             for (int i = 0; i < kPrinterWatermarkLimit; ++i)
                 ASSERT_GE(sheet.store.AddUntitled(), 0);
             EXPECT_EQ(sheet.store.AddUntitled(), -1);
             EXPECT_EQ(sheet.store.GetPrinterCount(), kPrinterWatermarkLimit);
             sheet.store.SetOptionCheck(nullptr);
         }},
        {"a damaged count is read as no more than a store holds",
         [] {
             // Only the count is stored, with no texts, so the 1024 watermarks loaded are all
             // blank and the save drops them even though they are confirmed.
             UserWatermarks().SetNumber(u"WMark:NumSettings", 0xFFFFFFFF);
             OpenedWatermarkStore sheet;
             EXPECT_EQ(sheet.store.GetUserCount(), 1024);
             sheet.store.ConfirmAll();
             ASSERT_TRUE(sheet.store.Save());
             EXPECT_EQ(UserWatermarks().Number(u"WMark:NumSettings"), 0u) << "the blank watermarks are dropped";
         }},
        {"a long stored text names its record and is cut to 44 characters",
         [] {
             const std::u16string text(50, u'w');
             WATERMARKREC record{};
             record.wmSize = 30;
             CopyText(record.wmFaceName, kWatermarkFaceChars, std::u16string(40, u'f').c_str());
             UserWatermarks().SetNumber(u"WMark:NumSettings", 1);
             UserWatermarks().SetText(u"WMark:Set:0", text);
             // The record is stored under the full 50 characters. The store shows 44 of them, yet
             // must look up and later delete the record by the uncut text.
             UserWatermarks().SetBytes(u"WMarkName:" + text + u".0", &record, sizeof record);
             OpenedWatermarkStore sheet;
             EXPECT_EQ(sheet.Names(), std::vector<std::u16string>{std::u16string(44, u'w')});
             sheet.store.Select(6, 0);
             // 30 comes from the stored record, while the fixture's settings hold 48, so this
             // shows that the record was found under its long name.
             EXPECT_EQ(+sheet.owner.image.priv.pdmWatermarkSize, 30);
             // The settings' font field has 32 characters, 31 for the name and one for the
             // terminator, so the 40 stored letters end as 31.
             EXPECT_EQ(ReadText(sheet.owner.image.priv.pdmWatermarkFont, 32), std::u16string(31, u'f'));
             ASSERT_TRUE(sheet.store.Save());
             EXPECT_FALSE(UserWatermarks().Bytes(u"WMarkName:" + text + u".0")) << "deleted under the stored text";
             EXPECT_TRUE(UserWatermarks().Bytes(u"WMarkName:" + std::u16string(44, u'w') + u".0"));
         }},
    };
    for (const WatermarkSequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Each sequence starts with nothing stored, so their order does not matter. A failed
        // ASSERT ends only its own lambda, and the loop goes on to the next one.
        FreshMachine();
        sequence.run();
    }
}

// Watermarks by text and record, as a reload lists them.
std::multiset<std::pair<std::u16string, std::vector<BYTE>>> ListedWatermarks()
{
    // A multiset ignores the order but counts duplicates. A text whose record is missing is listed
    // with empty bytes, so a half-written watermark matches neither the old nor the new list.
    std::multiset<std::pair<std::u16string, std::vector<BYTE>>> listed;
    const std::vector<std::u16string> texts = StoredWatermarkTexts(UserWatermarks());
    for (size_t i = 0; i < texts.size(); ++i)
        listed.emplace(texts[i],
                       UserWatermarks().Bytes(u"WMarkName:" + texts[i] + u"." + std::u16string(1, char16_t(u'0' + i)))
                           .value_or(std::vector<BYTE>{}));
    return listed;
}

TEST_F(WatermarkStoreTest, ASaveStoppedAfterAnyWriteLeavesTheListsAsTheyWereOrAsSaved)
{
    const auto edit = [] {
        OpenedWatermarkStore sheet;
        // Removing "B" moves "C" to index 7, which the rename then relies on. The edit turns A, B,
        // C into A, C2, D, so one save has to delete, rename and add.
        sheet.store.Remove(7);
        sheet.store.Rename(u"C2", 7);
        sheet.store.Add(u"D");
        sheet.store.ConfirmAll();
        sheet.store.Save();
    };
    SaveUserWatermarks({u"A", u"B", u"C"});
    // Both permitted outcomes are recorded from a save that runs to its end, so the loop compares
    // against real results and not against a list written by hand.
    const auto before = ListedWatermarks();
    edit();
    const auto after = ListedWatermarks();
    int stops = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("stopped after write " + std::to_string(k));
        FreshMachine();
        SaveUserWatermarks({u"A", u"B", u"C"});
        // The loop has no bound of its own and ends when this returns false. The three watermarks
        // are saved afresh before each round, so every stop begins from the same stored state.
        if (!RunKilledAfterWrite(k, edit))
            break;
        ++stops;
        const auto now = ListedWatermarks();
        EXPECT_TRUE(now == before || now == after) << "the list as it was saved, before or after";
    }
    // Without this the test would also pass if no save had been stopped at all.
    EXPECT_GE(stops, 1);
}

} // namespace
} // namespace qx::settings::test
