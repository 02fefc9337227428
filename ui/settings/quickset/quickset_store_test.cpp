// Quick Sets saved, renamed, deleted and applied through the real stores of a fresh machine,
// per user and printer-wide, with the stored values read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/security.h"
#include "platform/win/wide_string.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/sheet/lists/option_lists.h"

namespace qx::settings::test {
namespace {

constexpr int kPrivate = 1;
constexpr int kPublic = 0;

// One opening of the settings in an application.
struct Opening {
    // The module and the marker are written into the image before Init, because Init receives that
    // same image and lists and applies sets by what it holds: the case of a deleted set's marker
    // checks the result with no further call. Capabilities and monitor client are null, so the
    // messages the cases look for are the store's fallback texts.
    explicit Opening(const char16_t* app = u"", DWORD marker = 0)
    {
        CopyText(owner.image.priv.pdmAppModule, 32, app);
        owner.image.priv.pdmQuickSetMarker = marker;
        store.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    }
    std::vector<std::u16string> Listed()
    {
        // Reads the name list the store fills, so names come back as the sheet shows them: a bound
        // set has its module after the name, which the entries' stored names do not.
        std::vector<std::u16string> names;
        CNameList* list = lists.GetNameListForKey(9200);
        for (short i = 0; i < list->GetCount(); ++i) {
            WCHAR name[256] = {};
            short id = 0;
            list->GetNameAt(name, &id, i);
            names.emplace_back(name);
        }
        return names;
    }
    short Save(const char16_t* name, int isPrivate, int bind = 0, short current = 0, LONG copies = 1)
    {
        // The copies go into the sheet's settings first, since that is what Save stores; the
        // number then tells one saved record from another. A current of 0 is the position of
        // Factory Defaults, so the save renames no listed set.
        owner.image.dmCopies = copies;
        return store.Save(name, isPrivate, bind, current);
    }
    short Find(const char16_t* name, int isPrivate)
    {
        short pos = 0;
        store.List().FindByName(name, isPrivate, &pos);
        return pos;
    }
    // Members are destroyed in reverse order: the store goes first, while the sheet and the lists
    // it was given pointers to still exist. Keep the store last.
    OwnerSheet owner;
    COptionLists lists;
    CQuickSetStore store;
};

// Reads the stored values directly, past the store's own list. A missing count gives no names, and
// a number without a text gives "?", so a gap in the numbering shows up when the result is
// compared.
std::vector<std::u16string> StoredNames(const StoredValues& values)
{
    std::vector<std::u16string> names;
    const DWORD count = values.Number(u"QS:NumSettings").value_or(0);
    for (DWORD i = 1; i <= count; ++i) {
        const std::string digits = std::to_string(i);
        names.push_back(values.Text(u"QS:Set:" + std::u16string(digits.begin(), digits.end())).value_or(u"?"));
    }
    return names;
}

// Private sets lie in the user's values named QuickSets, printer-wide ones in the printer's own
// values, chosen by null. Both kinds use the same value names inside.
StoredValues User() { return StoredValues(u"QuickSets"); }
StoredValues Printer() { return StoredValues(nullptr); }

QUICKSETREC Record(const StoredValues& values, std::u16string_view name)
{
    QUICKSETREC record{};
    const auto bytes = values.Bytes(u"QSPool:" + std::u16string(name));
    // EXPECT and not ASSERT, because ASSERT can return only from a void function. A missing record
    // or one of another size fails here and is returned zeroed, and its bytes are not copied.
    EXPECT_TRUE(bytes && bytes->size() == sizeof record) << "record of " << std::string(name.begin(), name.end());
    if (bytes && bytes->size() == sizeof record)
        std::memcpy(&record, bytes->data(), sizeof record);
    return record;
}

using QuickSetStoreTest = NamedSettingsTest;

TEST_F(QuickSetStoreTest, AFreshListHoldsOnlyFactoryDefaults)
{
    Opening sheet;
    EXPECT_EQ(sheet.Listed(), std::vector<std::u16string>{u"Factory Defaults"});
    const QUICKSETENTRY* first = sheet.store.List().EntryAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1u);
    // Factory Defaults is marked private and has identifier 1, yet the private count below is 0:
    // the counts take in saved sets only.
    EXPECT_EQ(first->isPrivate, 1u);
    EXPECT_EQ(sheet.store.GetPrivateCount(), 0);
    EXPECT_EQ(sheet.store.GetPublicCount(), 0);
    EXPECT_EQ(sheet.store.List().EntryAt(1), nullptr);
}

struct Sequence {
    const char* name;
    std::function<void(QuickSetStoreTest&)> run;
};

// Each sequence is a lambda returning nothing, so a failed ASSERT inside it ends that sequence
// alone and the loop below goes on with the next.
TEST_F(QuickSetStoreTest, SequencesStoreWhatTheyShould)
{
    const std::vector<Sequence> sequences = {
        {"reserved names, and the same words in another case",
         [](QuickSetStoreTest&) {
             Opening sheet;
             EXPECT_EQ(sheet.Save(u"Factory Defaults", kPrivate), 3);
             EXPECT_EQ(sheet.Save(u"Untitled", kPrivate), 3);
             EXPECT_EQ(Messages().size(), 2u);
             // The reserved names are compared with their case, so another spelling is an ordinary
             // name. The list then has three entries: Factory Defaults and these two.
             EXPECT_EQ(sheet.Save(u"untitled", kPrivate), 0);
             EXPECT_EQ(sheet.Save(u"FACTORY DEFAULTS", kPrivate), 0);
             EXPECT_EQ(StoredNames(User()), (std::vector<std::u16string>{u"untitled", u"FACTORY DEFAULTS"}));
             EXPECT_EQ(sheet.Listed().size(), 3u);
         }},
        {"Draft and DRAFT, one of each kind; draft asks to replace the private one",
         [](QuickSetStoreTest&) {
             Opening sheet;
             EXPECT_EQ(sheet.Save(u"Draft", kPrivate, 0, 0, 2), 0);
             // DRAFT equals Draft when case is ignored, but it is the other kind and lands in the
             // printer's values, so no question is asked and both stay.
             EXPECT_EQ(sheet.Save(u"DRAFT", kPublic, 0, 0, 3), 0);
             EXPECT_EQ(sheet.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"Draft", u"DRAFT"}));
             AnswerWith(IDYES);
             EXPECT_EQ(sheet.Save(u"draft", kPrivate, 0, 0, 4), 0);
             EXPECT_EQ(Messages().size(), 1u) << "one question";
             EXPECT_EQ(StoredNames(User()), std::vector<std::u16string>{u"draft"});
             // The stored name is now "draft", yet the record is found as "Draft": value names
             // ignore case, so the new spelling took over the same record. The 4 copies show that
             // it was rewritten, while the public record keeps its 3.
             EXPECT_EQ(Record(User(), u"Draft").qsSettings.dmCopies, 4);
             EXPECT_EQ(Record(Printer(), u"DRAFT").qsSettings.dmCopies, 3);
             EXPECT_EQ(StoredNames(Printer()), std::vector<std::u16string>{u"DRAFT"});
         }},
        {"an 11th private set is refused next to a public one an administrator saves",
         [](QuickSetStoreTest&) {
             Opening sheet;
             for (int i = 0; i < 10; ++i)
                 ASSERT_EQ(sheet.Save((u"Set " + std::u16string(1, char16_t(u'A' + i))).c_str(), kPrivate), 0);
             EXPECT_EQ(sheet.Save(u"Eleventh", kPrivate), 3);
             const auto messages = Messages();
             ASSERT_EQ(messages.size(), 1u);
             EXPECT_NE(messages[0].find(u"10 private Quick Sets"), std::u16string::npos);
             // The limit of ten applies to each kind by itself, so a public set is still taken
             // when the private ones are full.
             EXPECT_EQ(sheet.Save(u"Shared", kPublic), 0);
             EXPECT_EQ(User().Number(u"QS:NumSettings"), 10u);
             EXPECT_EQ(Printer().Number(u"QS:NumSettings"), 1u);
             const QUICKSETREC shared = Record(Printer(), u"Shared");
             EXPECT_EQ(shared.qsVersion, kQuickSetVersion);
             EXPECT_EQ(shared.qsOptionFlags, static_cast<DWORD>(OwnerSheet::kOptionFlags));
             // Identifiers run through both kinds. From the store's initial last identifier 2, the
             // ten private sets take 3 to 12, the refused one uses none, and the public set gets
             // 13.
             EXPECT_EQ(shared.qsId, 13u) << "the last identifier plus one";
         }},
        {"bound sets are listed with their module in their own application only",
         [](QuickSetStoreTest&) {
             {
                 Opening word(u"WINWORD");
                 for (int i = 0; i < 10; ++i)
                     ASSERT_EQ(word.Save((u"Word " + std::u16string(1, char16_t(u'A' + i))).c_str(), kPrivate, 1), 0);
             }
             {
                 Opening excel(u"EXCEL");
                 // The ten sets bound to WINWORD are hidden here and do not count towards the ten
                 // this application may have, which is why ten more can be saved below.
                 EXPECT_EQ(excel.Listed().size(), 1u);
                 for (int i = 0; i < 10; ++i)
                     ASSERT_EQ(excel.Save((u"Any " + std::u16string(1, char16_t(u'A' + i))).c_str(), kPrivate), 0);
             }
             Opening word(u"WINWORD");
             const auto listed = word.Listed();
             // One Factory Defaults, ten bound sets and ten unbound ones make 21, in the order
             // they were stored. With twenty private sets in view the next save is over the limit
             // and refused.
             ASSERT_EQ(listed.size(), 21u);
             EXPECT_EQ(listed[1], u"Word A  [WINWORD]");
             EXPECT_EQ(listed[11], u"Any A");
             EXPECT_EQ(word.Save(u"One more", kPrivate), 3);
             EXPECT_EQ(Messages().size(), 1u);
             // The module is kept in a field of the record; the bracketed form seen in the list is
             // not part of the stored name.
             EXPECT_EQ(Record(User(), u"Word A").qsAppModule, std::u16string(u"WINWORD"));
         }},
        {"deleting set 2 of 4 moves the later names down and leaves the other records",
         [](QuickSetStoreTest&) {
             Opening sheet;
             for (const char16_t* name : {u"a", u"b", u"c", u"d"})
                 ASSERT_EQ(sheet.Save(name, kPrivate), 0);
             // The bytes are taken before the delete. Records are stored by name and not by
             // number, so renumbering c from 3 to 2 and d from 4 to 3 must leave them identical.
             const auto a = User().Bytes(u"QSPool:a"), c = User().Bytes(u"QSPool:c"), d = User().Bytes(u"QSPool:d");
             // Position 0 is Factory Defaults, so position 2 is b, the second stored set.
             EXPECT_EQ(sheet.store.Delete(2), 1);
             EXPECT_EQ(StoredNames(User()), (std::vector<std::u16string>{u"a", u"c", u"d"}));
             EXPECT_FALSE(User().Text(u"QS:Set:4"));
             EXPECT_FALSE(User().Bytes(u"QSPool:b"));
             EXPECT_EQ(User().Bytes(u"QSPool:a"), a);
             EXPECT_EQ(User().Bytes(u"QSPool:c"), c);
             EXPECT_EQ(User().Bytes(u"QSPool:d"), d);
             EXPECT_EQ(sheet.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"a", u"c", u"d"}));
             EXPECT_EQ(sheet.store.Delete(0), 0) << "Factory Defaults stays";
             EXPECT_EQ(sheet.store.Delete(9), 0) << "no set there";
         }},
        {"a marker naming a deleted set applies Factory Defaults",
         [](QuickSetStoreTest&) {
             DWORD id = 0;
             {
                 Opening sheet;
                 ASSERT_EQ(sheet.Save(u"Gone", kPrivate, 0, 0, 7), 0);
                 // The identifier has to be read before the delete, which takes the entry out of
                 // the list.
                 id = sheet.store.List().EntryAt(1)->id;
                 ASSERT_EQ(sheet.store.Delete(1), 1);
             }
             Opening reopened(u"", id);
             // The marker falls back to 1, the identifier of Factory Defaults, and the copies are
             // 1 instead of the deleted set's 7. The unary plus passes a copy of the value, so
             // EXPECT_EQ binds no reference to the field itself.
             EXPECT_EQ(+reopened.owner.image.priv.pdmQuickSetMarker, 1u);
             EXPECT_EQ(reopened.owner.image.dmCopies, 1);
             EXPECT_EQ(+reopened.owner.image.priv.pdmWatermarkColor, 0xE0E0E0u);
             EXPECT_EQ(ReadText(reopened.owner.image.priv.pdmWatermarkText, 255), u"CONFIDENTIAL");
         }},
        {"a record of version 2028 is listed; applying it warns and applies Factory Defaults",
         [](QuickSetStoreTest&) {
             QUICKSETREC old{};
             old.qsId = 5;
             old.qsVersion = 2028;
             old.qsSettings.dmCopies = 9;
             // The values are written by hand before the sheet opens, because opening is what
             // reads them into the list.
             User().SetNumber(u"QS:NumSettings", 1);
             User().SetText(u"QS:Set:1", u"Old");
             User().SetBytes(u"QSPool:Old", &old, sizeof old);
             Opening sheet;
             EXPECT_EQ(sheet.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"Old"}));
             sheet.store.Apply(1);
             const auto messages = Messages();
             ASSERT_EQ(messages.size(), 1u);
             EXPECT_NE(messages[0].find(u"Obsolette version"), std::u16string::npos);
             EXPECT_EQ(sheet.owner.image.dmCopies, 1);
             // The marker still takes the old record's identifier 5, although the values applied
             // are the factory ones; a marker whose set is gone becomes 1 instead.
             EXPECT_EQ(+sheet.owner.image.priv.pdmQuickSetMarker, 5u);
         }},
        {"paper 289 with the plain layout is forced to the poster layout",
         [](QuickSetStoreTest&) {
             Opening sheet;
             SHEETSETTINGS& s = sheet.owner.image;
             s.dmPaperSize = 289;
             s.priv.pdmLayout = 0;
             s.priv.pdmDuplex = 1;
             // The mask starts at a value other than the expected 3, so the check below can pass
             // only if CheckLayoutForPaper wrote it.
             s.priv.pdmTileMask = 0xFF;
             sheet.store.CheckLayoutForPaper();
             EXPECT_EQ(+s.priv.pdmLayout, 512);
             EXPECT_EQ(+s.priv.pdmPosterSize, 6);
             EXPECT_EQ(+s.priv.pdmTileMask, 3u);
             EXPECT_EQ(+s.priv.pdmDuplex, 1);
             EXPECT_EQ(+s.priv.pdmTargetPaper, 8);
         }},
        {"the name of a set hidden from this application is refused",
         [](QuickSetStoreTest&) {
             {
                 Opening word(u"WINWORD");
                 ASSERT_EQ(word.Save(u"Secret", kPrivate, 1), 0);
             }
             const auto before = User().Bytes(u"QSPool:Secret");
             Opening excel(u"EXCEL");
             // Excel does not list Secret, but records are one per name ignoring case, so saving
             // "secret" would overwrite a set the person cannot see. It is refused with one
             // message, and names and record stay as they were.
             EXPECT_EQ(excel.Save(u"secret", kPrivate), 3);
             EXPECT_EQ(Messages().size(), 1u);
             EXPECT_EQ(StoredNames(User()), std::vector<std::u16string>{u"Secret"});
             EXPECT_EQ(User().Bytes(u"QSPool:Secret"), before);
         }},
        {"a rename to the same name in another case keeps one record",
         [](QuickSetStoreTest&) {
             Opening sheet;
             ASSERT_EQ(sheet.Save(u"draft", kPrivate, 0, 0, 2), 0);
             const DWORD id = sheet.store.List().EntryAt(1)->id;
             AnswerWith(IDYES);
             // Current 1 is "draft" itself, and the new name finds that same set. Both spellings
             // share one record, so the set is replaced in place and keeps its identifier;
             // deleting the old name's record afterwards would delete the new one.
             EXPECT_EQ(sheet.Save(u"DRAFT", kPrivate, 0, 1, 3), 0);
             EXPECT_EQ(StoredNames(User()), std::vector<std::u16string>{u"DRAFT"});
             const QUICKSETREC record = Record(User(), u"DRAFT");
             EXPECT_EQ(record.qsSettings.dmCopies, 3);
             EXPECT_EQ(record.qsId, id);
             EXPECT_EQ(sheet.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"DRAFT"}));
         }},
        {"a rename onto another set's name ends with the saved set last, under a new id",
         [](QuickSetStoreTest&) {
             Opening sheet;
             for (const char16_t* name : {u"a", u"b", u"c"})
                 ASSERT_EQ(sheet.Save(name, kPrivate), 0);
             AnswerWith(IDYES);
             // Current 1 is a, while the name finds c at position 3, so both are replaced by one
             // new set. b moves to number 1 and C is appended as number 2; a, b and c used
             // identifiers 3, 4 and 5, so C gets 6.
             EXPECT_EQ(sheet.Save(u"C", kPrivate, 0, 1, 5), 0);
             EXPECT_EQ(StoredNames(User()), (std::vector<std::u16string>{u"b", u"C"}));
             EXPECT_FALSE(User().Bytes(u"QSPool:a"));
             const QUICKSETREC record = Record(User(), u"C");
             EXPECT_EQ(record.qsSettings.dmCopies, 5);
             EXPECT_EQ(record.qsId, 6u);
         }},
        {"printer-wide sets need an administrator",
         [](QuickSetStoreTest&) {
             {
                 Opening admin;
                 ASSERT_EQ(admin.Save(u"Shared", kPublic), 0);
             }
             // From here to RevertToSelf the thread runs as the plain user. The checks between are
             // EXPECT, which continue after a failure; a failed ASSERT would return early and
             // leave the later sequences without administrator rights.
             BecomePlainUser();
             Opening user;
             EXPECT_EQ(user.Save(u"Mine", kPublic), 3);
             EXPECT_EQ(user.store.CanDelete(1), 0);
             EXPECT_EQ(user.store.Delete(1), 0);
             EXPECT_EQ(StoredNames(Printer()), std::vector<std::u16string>{u"Shared"});
             EXPECT_EQ(user.Save(u"Mine", kPrivate), 0);
             // Position 1 was the public Shared above; now the private Mine stands there, ahead of
             // it, so the same position can be deleted.
             EXPECT_EQ(user.store.CanDelete(1), 1);
             RevertToSelf();
         }},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // The stores are emptied before each sequence and the message box answers cleared after
        // it, so neither sets nor a prepared IDYES carry over to the next.
        FreshMachine();
        sequence.run(*this);
        qx::SetMessageBoxAnswerer({});
    }
}

TEST_F(QuickSetStoreTest, ApplyingASetKeepsTheApplicationFieldsAndRepairsRangesOfTheRecord)
{
    Opening sheet(u"WINWORD");
    sheet.owner.image.priv.pdmDuplex = 3;
    ASSERT_EQ(sheet.Save(u"Duplex", kPrivate, 0, 0, 4), 0);
    QUICKSETREC record = Record(User(), u"Duplex");
    // The record is damaged on purpose: a poster size outside its range, and a module differing
    // from the sheet's. Applying it must repair the first and ignore the second.
    record.qsSettings.priv.pdmPosterSize = 77;
    CopyText(record.qsSettings.priv.pdmAppModule, 32, u"OTHER");
    User().SetBytes(u"QSPool:Duplex", &record, sizeof record);
    // Copies and fix bits are changed after the save, so the 4 found later must come from the set,
    // and the 0x1234 from the sheet.
    sheet.owner.image.dmCopies = 1;
    sheet.owner.image.priv.pdmAppFixBits = 0x1234;
    sheet.store.Apply(1);
    const SHEETSETTINGS& s = sheet.owner.image;
    EXPECT_EQ(s.dmCopies, 4);
    EXPECT_EQ(+s.priv.pdmDuplex, 3);
    EXPECT_EQ(+s.priv.pdmPosterSize, 2) << "out of range: the default";
    EXPECT_EQ(+s.priv.pdmAppFixBits, 0x1234u);
    EXPECT_EQ(ReadText(s.priv.pdmAppModule, 32), u"WINWORD");
    EXPECT_EQ(+s.priv.pdmQuickSetMarker, record.qsId);
}

TEST_F(QuickSetStoreTest, DamagedStoredValuesAreReadWithinBounds)
{
    // The count says four: a record of 4 bytes, the same name in another case, a name of 300
    // characters, and number 4 with no name at all.
    User().SetNumber(u"QS:NumSettings", 4);
    User().SetText(u"QS:Set:1", u"Short");
    User().SetBytes(u"QSPool:Short", "tiny", 4);
    User().SetText(u"QS:Set:2", u"short");
    User().SetText(u"QS:Set:3", std::u16string(300, u'x'));
    Opening sheet;
    EXPECT_EQ(sheet.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"Short"}))
        << "a record of another size is listed, a name listed twice once, a name too long passed over";
    EXPECT_EQ(sheet.store.List().EntryAt(1)->id, 0u);
    sheet.store.Apply(1);
    EXPECT_EQ(Messages().size(), 1u) << "obsolete";
    // Set 1 goes, so 2, 3 and the missing 4 move down to 1, 2 and 3 and the count becomes 3.
    // "short" is now number 1 and still needs the shared record.
    EXPECT_EQ(sheet.store.Delete(1), 1);
    EXPECT_EQ(User().Number(u"QS:NumSettings"), 3u);
    EXPECT_TRUE(User().Bytes(u"QSPool:Short")) << "the other name still names it";
    EXPECT_EQ(User().Text(u"QS:Set:2"), std::u16string(300, u'x')) << "the long name moved down as it was";
    EXPECT_FALSE(User().Text(u"QS:Set:3")) << "the missing name moved down as missing";
    User().SetNumber(u"QS:NumSettings", 0);
    Opening emptied;
    EXPECT_EQ(emptied.store.List().GetCount(), 1);
    // The stored count is far above the 1024 the store reads at most. Listing still finds "short"
    // at number 1, but adding refuses at that bound, so the count stays untouched.
    User().SetNumber(u"QS:NumSettings", 0x80000001);
    Opening huge;
    EXPECT_EQ(huge.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"short"}))
        << "a damaged count lists what is stored";
    EXPECT_EQ(huge.Save(u"Another", 1), 3) << "a damaged count takes no further set";
    EXPECT_EQ(User().Number(u"QS:NumSettings"), 0x80000001u);
}

// A name that cannot be read (a number in its place; a printer-wide name longer than printer
// data gives back) is passed over: the sets after it are listed.
TEST_F(QuickSetStoreTest, SetsAfterANameThatCannotBeReadAreListed)
{
    QUICKSETREC record{};
    record.qsVersion = kQuickSetVersion;
    record.qsId = 9;
    for (const bool isPrivate : {true, false}) {
        SCOPED_TRACE(isPrivate ? "numbers among the user's names" : "long printer-wide names");
        FreshMachine();
        StoredValues values(isPrivate ? u"QuickSets" : nullptr);
        for (const char16_t* number : {u"QS:Set:1", u"QS:Set:2"}) {
            if (isPrivate)
                values.SetNumber(number, 7);
            else
                values.SetText(number, std::u16string(128, u'L'));
        }
        values.SetText(u"QS:Set:3", u"Delta");
        values.SetBytes(u"QSPool:Delta", &record, sizeof record);
        values.SetNumber(u"QS:NumSettings", 3);
        Opening sheet;
        // ASSERT, because the next line follows the pointer from EntryAt(1), which is null when
        // Delta is not listed.
        ASSERT_EQ(sheet.Listed(), (std::vector<std::u16string>{u"Factory Defaults", u"Delta"}));
        EXPECT_EQ(sheet.store.List().EntryAt(1)->id, 9u);
        // Delta stands at position 1 in the list but is number 3 in the store. Taking the position
        // for the number would remove an unreadable name and leave Delta in place.
        EXPECT_EQ(sheet.store.Delete(1), 1) << "Delta is deleted under its own number";
        EXPECT_EQ(values.Number(u"QS:NumSettings"), 2u);
        EXPECT_FALSE(values.Value(u"QS:Set:3"));
        EXPECT_FALSE(values.Bytes(u"QSPool:Delta"));
    }
}

} // namespace
} // namespace qx::settings::test
