// The watermark choices: built-in pairs first, then the user's watermarks numbered from 15000.
#include "ui/sheet/lists/watermark_name_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WatermarkNameList, UserWatermarksFollowTheBuiltInOnesAndNumberFrom15000)
{
    CWatermarkNameList list;
    // Six built-in pairs put the user's entries at indexes 6, 7 and 8.
    list.Allocate(6);
    list.AddCustom(u"Ours");
    list.AddCustom(u"Theirs");
    list.AddCustom(u"A name far longer than the forty-five characters a watermark name keeps");
    EXPECT_EQ(list.GetCount(), 9);
    WCHAR name[kWatermarkNameChars] = {};
    short value = 0, second = 0;
    list.GetItem(name, &value, &second, 6);
    EXPECT_EQ(std::u16string(name), u"Ours") << "the index of the built-in count is the first user watermark";
    EXPECT_EQ(value, 15000);
    // Index 8 less the six built-in pairs is custom entry 2, whose value is 15000 + 2.
    list.GetItem(name, &value, &second, 8);
    EXPECT_EQ(value, 15002);
    EXPECT_EQ(std::u16string(name).size(), static_cast<size_t>(kWatermarkNameChars - 1)) << "cut, terminator kept";
    // A marker that no user watermark has, so a write by the next call would show.
    value = 7;
    list.GetItem(name, &value, &second, 9);
    EXPECT_EQ(std::u16string(name), u"") << "past the entries: an empty name";
    EXPECT_EQ(value, 7) << "and the values left as they were";
    // AddCustom counts on from the last entry, so emptying the list makes the numbering start
    // again at 15000.
    list.FreeCustom();
    list.AddCustom(u"Again");
    list.GetItem(name, &value, &second, 6);
    EXPECT_EQ(value, 15000);
}

TEST(WatermarkNameList, RemovingTheCurrentEntryLeavesTheBuiltInOnes)
{
    CWatermarkNameList list;
    list.Allocate(6);
    list.AddCustom(u"Ours");
    // Index 2 lies below the built-in count: 2 - 6 is negative and nothing is erased.
    list.SetCurSel(2);
    list.RemoveCurrent();
    EXPECT_EQ(list.GetCount(), 7) << "a built-in watermark is never removed";
    // 6 - 6 gives custom entry 0, which is the one erased.
    list.SetCurSel(6);
    list.RemoveCurrent();
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_FALSE(list.HasCustom(u"Ours"));
}

} // namespace
