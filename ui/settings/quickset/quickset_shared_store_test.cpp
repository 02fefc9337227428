// Quick Sets under two writers and damaged values: what one sheet or process stores, another
// never loses, mixes up or overwrites.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/sheet/lists/option_lists.h"

namespace qx::settings::test::quickset_shared {

// Values for the isPrivate argument of Save and FindByName.
constexpr int kPrivate = 1;
constexpr int kPublic = 0;

// The settings sheet of a second printer.
struct SecondPrinterSheet : OwnerSheet {
    SecondPrinterSheet() { CopyText(printerName_, std::size(printerName_), u"Second QX7"); }
};

// One open settings sheet with its own store, as a window or process would have it. The store
// keeps pointers to the owner and the lists, which are declared before it and so outlive it.
struct Opening {
    explicit Opening(const std::u16string& app = u"", DWORD marker = 0)
    {
        CopyText(owner.image.priv.pdmAppModule, 32, app.c_str());
        // The marker has to be in the image before Init, which looks it up and applies the set it
        // names.
        owner.image.priv.pdmQuickSetMarker = marker;
        store.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    }
    short Find(const char16_t* name, int isPrivate = kPrivate)
    {
        // Stays 0 when no listed set has the name; positions of stored sets start at 1.
        short pos = 0;
        store.List().FindByName(name, isPrivate, &pos);
        return pos;
    }
    DWORD IdOf(const char16_t* name, int isPrivate = kPrivate)
    {
        const QUICKSETENTRY* entry = store.List().EntryAt(Find(name, isPrivate));
        return entry ? entry->id : 0;
    }
    OwnerSheet owner;
    COptionLists lists;
    CQuickSetStore store;
};

std::u16string Decimal(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Reads the names in stored order, numbered from 1 to the count. A missing name becomes "?", so a
// gap shows up in a comparison instead of shortening the list.
std::vector<std::u16string> StoredNames(const StoredValues& values)
{
    std::vector<std::u16string> names;
    const DWORD count = values.Number(u"QS:NumSettings").value_or(0);
    for (DWORD i = 1; i <= count; ++i)
        names.push_back(values.Text(u"QS:Set:" + Decimal(static_cast<int>(i))).value_or(u"?"));
    return names;
}

DWORD StoredId(const StoredValues& values, const std::u16string& name)
{
    const auto bytes = values.Bytes(u"QSPool:" + name);
    QUICKSETREC record{};
    // A record must have the exact size of QUICKSETREC, 2060 bytes. Anything else counts as no
    // record and gives 0, which the tests treat as no id.
    if (!bytes || bytes->size() != sizeof record)
        return 0;
    std::memcpy(&record, bytes->data(), sizeof record);
    return record.qsId;
}

using QuickSetSharedStoreTest = NamedSettingsTest;

// Each process saves its sets from sheets of applications of its own, so no sheet reaches the
// limit of ten listed sets.
TEST_F(QuickSetSharedStoreTest, TwoProcessesSavingAtOnceKeepEverySetWithItsOwnId)
{
    constexpr int kSetsEach = 25;
    for (const int kind : {kPrivate, kPublic}) {
        SCOPED_TRACE(kind == kPrivate ? "per user" : "printer-wide");
        FreshMachine();
        ASSERT_TRUE(RunInTwoProcesses([kind](int which) {
            for (int i = 0; i < kSetsEach; ++i) {
                // For process 1 and step 3 the name is P1-3, and it serves as the application name
                // too. Names therefore never clash, and any loss comes from the two writers
                // meeting.
                const std::u16string name = u"P" + Decimal(which) + u"-" + Decimal(i);
                Opening sheet(name);
                EXPECT_EQ(sheet.store.Save(name.c_str(), kind, 1, 0), 0) << i;
            }
        }));
        // Private sets lie under the QuickSets key, printer-wide ones directly under the root that
        // a null name opens.
        const StoredValues values(kind == kPrivate ? u"QuickSets" : nullptr);
        const std::vector<std::u16string> names = StoredNames(values);
        const std::set<std::u16string> distinct(names.begin(), names.end());
        EXPECT_EQ(names.size(), 2u * kSetsEach);
        // A name written twice would keep the count at 50 but shrink this set.
        EXPECT_EQ(distinct.size(), 2u * kSetsEach);
        std::set<DWORD> ids;
        for (const std::u16string& name : names)
            ids.insert(StoredId(values, name));
        EXPECT_EQ(ids.size(), 2u * kSetsEach) << "every set has an id of its own";
        // Without this check a single missing record would pass as one more distinct id, because
        // StoredId gives 0 for it.
        EXPECT_EQ(ids.count(0), 0u);
    }
}

// Counts that cannot be read: a text, and a number of two bytes.
TEST_F(QuickSetSharedStoreTest, AnUnreadableCountIsNeverWrittenOver)
{
    for (const int kind : {kPrivate, kPublic}) {
        SCOPED_TRACE(kind == kPrivate ? "per user" : "printer-wide");
        FreshMachine();
        StoredValues values(kind == kPrivate ? u"QuickSets" : nullptr);
        {
            Opening sheet;
            ASSERT_EQ(sheet.store.Save(u"Alpha", kind, 0, 0), 0);
            ASSERT_EQ(sheet.store.Save(u"Beta", kind, 0, 0), 0);
        }
        // The number itself is right, two sets are stored, but it has two bytes where a DWORD has
        // four. The store must refuse it for its form and not take it for an empty list, which
        // would put Delta over Alpha.
        const WORD damaged = 2;
        values.SetBytes(u"QS:NumSettings", &damaged, sizeof damaged);
        // Takes out the messages gathered so far, so that the count below covers this one Save.
        Messages();
        Opening sheet;
        EXPECT_EQ(sheet.store.Save(u"Delta", kind, 0, 0), 3);
        EXPECT_EQ(Messages().size(), 1u) << "the person is told";
        EXPECT_EQ(values.Text(u"QS:Set:1"), u"Alpha");
        EXPECT_EQ(values.Text(u"QS:Set:2"), u"Beta");
        EXPECT_FALSE(values.Bytes(u"QSPool:Delta").has_value());
        EXPECT_TRUE(values.Bytes(u"QSPool:Alpha").has_value());
    }
}

TEST_F(QuickSetSharedStoreTest, IdsAreNeverGivenTwice)
{
    {
        // This set is not listed for APPB, so a new id worked out from the listed sets alone would
        // repeat its id.
        Opening bound(u"APPA");
        ASSERT_EQ(bound.store.Save(u"Only in A", kPrivate, 1, 0), 0);
    }
    Opening other(u"APPB");
    ASSERT_EQ(other.store.Save(u"Saved in B", kPrivate, 0, 0), 0);
    const DWORD boundId = StoredId(StoredValues(u"QuickSets"), u"Only in A");
    EXPECT_NE(other.IdOf(u"Saved in B"), boundId) << "a set bound to another application keeps its id";

    // Read before the deletion, after which the name can no longer be looked up.
    const DWORD deletedId = other.IdOf(u"Saved in B");
    ASSERT_EQ(other.store.Delete(other.Find(u"Saved in B")), 1);
    ASSERT_EQ(other.store.Save(u"Next", kPrivate, 0, 0), 0);
    EXPECT_NE(other.IdOf(u"Next"), deletedId) << "a deleted set's id is not given again";

    // A document made with the deleted set opens with Factory Defaults.
    Opening document(u"APPB", deletedId);
    EXPECT_EQ(document.owner.image.priv.pdmQuickSetMarker, 1u);
    EXPECT_EQ(document.store.List().FindById(deletedId), 0);
}

// Sheet S lists a, b, c; another sheet deletes a; S then deletes or renames b.
TEST_F(QuickSetSharedStoreTest, ASheetLeftOpenChangesNothingWhenItsSetMoved)
{
    // Both changes report 1 for done and 0 for refused, so Save's result, where 0 means stored, is
    // turned round. The new name "bee" is free, so no question about replacing is asked and the
    // one message counted is the refusal.
    struct Change {
        const char* name;
        int (*run)(Opening&, short pos);
    };
    const Change changes[] = {
        {"delete", [](Opening& s, short pos) { return static_cast<int>(s.store.Delete(pos)); }},
        {"rename", [](Opening& s, short pos) { return s.store.Save(u"bee", kPrivate, 0, pos) == 0 ? 1 : 0; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        FreshMachine();
        {
            Opening setUp;
            for (const char16_t* name : {u"a", u"b", u"c"})
                ASSERT_EQ(setUp.store.Save(name, kPrivate, 0, 0), 0);
        }
        Opening stale;
        // The stale sheet holds b at position 2. Once a is deleted, position 2 in the store is c,
        // so acting on the old position would hit the wrong set.
        const short b = stale.Find(u"b");
        ASSERT_EQ(b, 2);
        {
            Opening other;
            ASSERT_EQ(other.store.Delete(other.Find(u"a")), 1);
        }
        Messages();
        EXPECT_EQ(change.run(stale, b), 0);
        EXPECT_EQ(Messages().size(), 1u) << "the person is told";
        EXPECT_EQ(StoredNames(StoredValues(u"QuickSets")), (std::vector<std::u16string>{u"b", u"c"}));
        // The record of c is checked as well as its name, since a misdirected delete could remove
        // either.
        EXPECT_TRUE(StoredValues(u"QuickSets").Bytes(u"QSPool:c").has_value());
        EXPECT_EQ(stale.Find(u"b"), 1) << "the sheet shows the stored sets again";
    }
}

TEST_F(QuickSetSharedStoreTest, PrivateSetsBelongToOnePrinter)
{
    {
        Opening first;
        ASSERT_EQ(first.store.Save(u"Mine", kPrivate, 0, 0), 0);
    }
    SecondPrinterSheet owner;
    COptionLists lists;
    CQuickSetStore second;
    second.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    EXPECT_EQ(second.GetPrivateCount(), 0) << "another printer's sets are not listed";
    // The same name and kind as on the first printer: a store that looked beyond its own printer
    // would ask or refuse here.
    EXPECT_EQ(second.Save(u"Mine", kPrivate, 0, 0), 0) << "nor asked to be replaced";
    EXPECT_TRUE(Messages().empty());
    // A new sheet of the first printer still counts one set, so the second save added nothing to
    // it.
    EXPECT_EQ(Opening().store.GetPrivateCount(), 1);
}

} // namespace qx::settings::test::quickset_shared
