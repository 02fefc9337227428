// Watermarks under two writers and damaged values: a sheet writes only what it changed, and
// never over watermarks it could not read.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/settings/packed_text.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/option_lists.h"

namespace qx::settings::test::watermark_shared {

// Stands for one sheet, from opening to OK. The constructor loads the store at once, so two
// Openings alive together act as two sheets that each hold the state they saw when opened.
struct Opening {
    Opening()
    {
        lists.Watermarks().Allocate(kBuiltInWatermarks);
        store.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    }
    // What the dialog's OK does with the store.
    bool Ok()
    {
        // Save drops watermarks that are not confirmed, and Add leaves them so; without this call
        // the added texts would not be stored.
        store.ConfirmAll();
        const bool saved = store.Save();
        store.Revert(0);
        return saved;
    }
    // The owner and the lists are declared before the store, which keeps pointers to them, so they
    // are destroyed after it.
    OwnerSheet owner;
    COptionLists lists;
    CWatermarkStore store;
};

std::u16string Decimal(size_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Reads the raw values past CWatermarkStore. A text missing below the count shows as "?", so a gap
// fails the comparison instead of going unseen.
std::vector<std::u16string> StoredTexts(const StoredValues& values)
{
    std::vector<std::u16string> texts;
    const DWORD count = values.Number(u"WMark:NumSettings").value_or(0);
    for (DWORD i = 0; i < count; ++i)
        texts.push_back(values.Text(u"WMark:Set:" + Decimal(i)).value_or(u"?"));
    return texts;
}

StoredValues User() { return StoredValues(u"Watermarks"); }

void SaveNew(std::initializer_list<const char16_t*> texts)
{
    Opening sheet;
    for (const char16_t* text : texts)
        sheet.store.Add(text);
    ASSERT_TRUE(sheet.Ok());
}

using WatermarkSharedStoreTest = NamedSettingsTest;

TEST_F(WatermarkSharedStoreTest, TwoProcessesSavingAtOnceKeepEveryWatermark)
{
    constexpr int kEach = 7;
    ASSERT_TRUE(RunInTwoProcesses([](int which) {
        // A fresh sheet for each text makes the processes load and save in turns; round 3 of
        // process 1 adds "P1-3".
        for (int i = 0; i < kEach; ++i) {
            Opening sheet;
            const std::u16string text = u"P" + Decimal(static_cast<size_t>(which)) + u"-" + Decimal(static_cast<size_t>(i));
            sheet.store.Add(text.c_str());
            EXPECT_TRUE(sheet.Ok());
        }
    }));
    const std::vector<std::u16string> texts = StoredTexts(User());
    // Two times 7 makes 14 texts: the size shows a lost one, the set a text stored twice.
    EXPECT_EQ(texts.size(), 2u * kEach);
    EXPECT_EQ(std::set<std::u16string>(texts.begin(), texts.end()).size(), 2u * kEach);
}

// Sheet A was open while sheet B saved; A's OK keeps B's watermark and applies A's own edits.
TEST_F(WatermarkSharedStoreTest, OkWritesOnlyWhatThisDialogChanged)
{
    SaveNew({u"First", u"Second", u"Third"});
    Opening a;
    SaveNew({u"From B"});
    {
        Opening b;
        // B loaded First, Second, Third and From B at indexes 6 to 9, so 6 + 2 is Third.
        b.store.Remove(kBuiltInWatermarks + 2);
        ASSERT_TRUE(b.Ok());
    }
    EXPECT_EQ(StoredTexts(User()), (std::vector<std::u16string>{u"First", u"Second", u"From B"}));

    // A still lists Third and does not know From B. Since A edited nothing, its OK must neither
    // bring the one back nor drop the other.
    ASSERT_TRUE(a.Ok()) << "no change at all";
    EXPECT_EQ(StoredTexts(User()), (std::vector<std::u16string>{u"First", u"Second", u"From B"}));

    Opening c;
    SaveNew({u"Later"});
    // Removing First moves Second to the same index, so the rename on the next line reaches
    // Second.
    c.store.Remove(kBuiltInWatermarks);
    c.store.Rename(u"Second, renamed", kBuiltInWatermarks);
    c.store.Add(u"From C");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(StoredTexts(User()),
              (std::vector<std::u16string>{u"Second, renamed", u"From B", u"Later", u"From C"}));
    // The record's key holds the text and its position, so the old key must go once another text
    // takes position 0.
    EXPECT_FALSE(User().Bytes(u"WMarkName:First.0").has_value());
    EXPECT_EQ(c.store.GetUserCount(), 4) << "the sheet lists what the store now holds";
}

TEST_F(WatermarkSharedStoreTest, AnUnreadableCountIsNeverWrittenOver)
{
    SaveNew({u"First", u"Second"});
    // Two raw bytes under the count's name make it present but unreadable. A missing count would
    // pass for an empty store.
    const WORD damaged = 2;
    User().SetBytes(u"WMark:NumSettings", &damaged, sizeof damaged);
    Messages();
    Opening sheet;
    sheet.store.Add(u"Third");
    EXPECT_FALSE(sheet.Ok());
    EXPECT_EQ(Messages().size(), 1u) << "the person is told";
    EXPECT_EQ(User().Text(u"WMark:Set:0"), u"First");
    EXPECT_EQ(User().Text(u"WMark:Set:1"), u"Second");
    EXPECT_TRUE(User().Bytes(u"WMarkName:First.0").has_value());
    EXPECT_FALSE(User().Bytes(u"WMarkName:Third.0").has_value());
}

TEST_F(WatermarkSharedStoreTest, UserWatermarksBelongToOnePrinter)
{
    SaveNew({u"Mine"});
    struct SecondPrinterSheet : OwnerSheet {
        // The printer's name is the one thing that differs, and the store opens its values by that
        // name.
        SecondPrinterSheet() { CopyText(printerName_, std::size(printerName_), u"Second QX7"); }
    } owner;
    COptionLists lists;
    lists.Watermarks().Allocate(kBuiltInWatermarks);
    CWatermarkStore second;
    second.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    EXPECT_EQ(second.GetUserCount(), 0) << "another printer's watermarks are not listed";
    EXPECT_EQ(Opening().store.GetUserCount(), 1);
}

} // namespace qx::settings::test::watermark_shared
