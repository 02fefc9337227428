// A Quick Set save, rename or delete stopped after each of its store writes in turn: on
// reload every other set is whole and the edited one is old or new.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/wide_string.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/sheet/lists/option_lists.h"

namespace qx::settings::test {
namespace {

// Stands for a newly opened sheet. The store is given pointers to the owner and the lists, so it
// is declared last and destroyed before them.
struct OpenedQuickSetStore {
    OpenedQuickSetStore() { store.Init(&owner, &owner.image, nullptr, nullptr, &lists); }
    OwnerSheet owner;
    COptionLists lists;
    CQuickSetStore store;
};

// Listed sets by lower-case name: their stored records.
using Snapshot = std::map<std::u16string, std::vector<BYTE>>;

// Folds ASCII letters alone, which is enough for the names used here, and gives b and B one key in
// a snapshot.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// Opens a store of its own, so it sees what was written rather than what the edited store still
// holds in memory. Position 0 is skipped because it is Factory Defaults.
Snapshot ListedQuickSets()
{
    OpenedQuickSetStore sheet;
    Snapshot sets;
    for (short pos = 1; pos < sheet.store.List().GetCount(); ++pos) {
        const QUICKSETENTRY* entry = sheet.store.List().EntryAt(pos);
        const StoredValues values(entry->isPrivate ? u"QuickSets" : nullptr);
        // A listed set without a record becomes an empty vector, which then fails to match the
        // full record it is compared with.
        sets[Lower(entry->name)] = values.Bytes(u"QSPool:" + std::u16string(entry->name)).value_or(std::vector<BYTE>{});
    }
    return sets;
}

// One change to try. The names in `edited` may end up old or new; sets under other names must keep
// their bytes.
struct Edit {
    const char* name;
    int isPrivate;
    std::vector<std::u16string> edited; // lower case
    std::function<void(CQuickSetStore&)> run;
};

class QuickSetKillTest : public NamedSettingsTest, public testing::WithParamInterface<int> {
protected:
    void Prepare()
    {
        FreshMachine();
        OpenedQuickSetStore sheet;
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            // The letter's code becomes the copy count, 97, 98 and 99, so the three records differ
            // in their settings.
            sheet.owner.image.dmCopies = name[0];
            ASSERT_EQ(sheet.store.Save(name, GetParam(), 0, 0), 0);
        }
        // An edit that asks a question goes on as if the user had agreed.
        qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord&) { return IDYES; });
    }
};

// Runs each edit once to the end to learn the new state, then repeats it from a fresh machine,
// stopped after write 1, 2 and so on, until a run is no longer stopped.
TEST_P(QuickSetKillTest, EveryStopLeavesOtherSetsWholeAndTheEditedOneOldOrNew)
{
    const int kind = GetParam();
    // Prepare saves a, b and c in that order, so the last argument of Save and the one of Delete
    // are list positions: 1 is a and 2 is b.
    const std::vector<Edit> edits = {
        {"save a new set", kind, {u"d"}, [kind](CQuickSetStore& s) { s.Save(u"d", kind, 0, 0); }},
        {"rename b", kind, {u"b", u"e"}, [kind](CQuickSetStore& s) { s.Save(u"e", kind, 0, 2); }},
        {"rename b in another case", kind, {u"b"}, [kind](CQuickSetStore& s) { s.Save(u"B", kind, 0, 2); }},
        {"rename a onto C", kind, {u"a", u"c"}, [kind](CQuickSetStore& s) { s.Save(u"C", kind, 0, 1); }},
        {"delete b", kind, {u"b"}, [](CQuickSetStore& s) { s.Delete(2); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Prepare();
        const Snapshot before = ListedQuickSets();
        {
            OpenedQuickSetStore sheet;
            sheet.owner.image.dmCopies = 99;
            edit.run(sheet.store);
        }
        const Snapshot after = ListedQuickSets();
        int stops = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE("stopped after write " + std::to_string(k));
            // Starts over for each stop, so that what the previous stop left behind cannot affect
            // this one.
            Prepare();
            const bool killed = RunKilledAfterWrite(k, [&] {
                OpenedQuickSetStore sheet;
                sheet.owner.image.dmCopies = 99;
                edit.run(sheet.store);
            });
            // The edit finished before its write number k, so there are no further stopping
            // points.
            if (!killed)
                break;
            ++stops;
            const Snapshot now = ListedQuickSets();
            for (const auto& [name, bytes] : before) {
                const bool edited = std::find(edit.edited.begin(), edit.edited.end(), name) != edit.edited.end();
                if (!edited) {
                    EXPECT_EQ(now.count(name) ? now.at(name) : std::vector<BYTE>{}, bytes) << "untouched set";
                }
            }
            // A name found in neither snapshot fails as well, since both tests need the name to be
            // there.
            for (const auto& [name, bytes] : now) {
                const bool old = before.count(name) && before.at(name) == bytes;
                const bool fresh = after.count(name) && after.at(name) == bytes;
                EXPECT_TRUE(old || fresh) << "set " << std::string(name.begin(), name.end()) << " is old or new";
            }
        }
        // Without a single stop the loop above would have compared nothing and the test would pass
        // empty.
        EXPECT_GE(stops, 1) << "the edit writes";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuickSetKillTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("PerUser") : std::string("PrinterWide");
                         });

} // namespace
} // namespace qx::settings::test
