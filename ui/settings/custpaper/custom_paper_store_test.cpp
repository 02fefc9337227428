// The store of custom papers on a QX7 whose model takes per-user sizes: what each operation
// leaves in the user's store and the printer's data, what the capability library then reads,
// stored values it must not trust, and a process stopped between any two of its writes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capdb/custom_paper_store.h"
#include "common/c32/percis.h"
#include "platform/spool/spool_refusal.h"
#include "platform/spool/winspool.h"
#include "platform/win/message_box.h"
#include "ui/driverui/capability_access.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/custpaper/custom_paper_store.h"
#include "ui/settings/custpaper/custom_paper_test_support.h"
#include "ui/settings/custpaper/custom_paper_values.h"
#include "ui/settings/testing/settings_fixture.h"

namespace qx::custom_paper_test {
namespace {

// The unit in the entries built here and in the records expected back; the store copies a unit
// through unchanged, so a lost or swapped field shows up in the comparisons.
constexpr WORD kInches = 1;

// make_unique zeroes the struct, so the copied characters end in a terminator without one being
// written. The copy has no length check: a name must stay below the 255 characters of the field.
// Add takes the pointer over; the Rename tests pass the entry by reference, and the temporary
// lives until that call returns.
std::unique_ptr<CUSTPAPERENTRY> Entry(std::u16string_view name, WORD width, WORD height, bool printerWide = false)
{
    auto entry = std::make_unique<CUSTPAPERENTRY>();
    std::copy(name.begin(), name.end(), entry->name);
    entry->printerWide = printerWide ? 1 : 0;
    entry->width = width;
    entry->height = height;
    entry->unit = kInches;
    return entry;
}

// Gives "Paper A" for 0 and "Paper O" for 14; n must stay from 0 to 25 to end in a letter.
std::u16string Named(int n) { return u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + n)); }

// Keeps the order of the papers, so comparing the result checks which name sits at which place as
// well as which names exist.
std::vector<std::u16string> Names(const std::vector<StoredPaper>& papers)
{
    std::vector<std::u16string> names;
    for (const StoredPaper& paper : papers)
        names.push_back(paper.name);
    return names;
}

// In the order of the papers, not sorted: a code reused by a later paper appears at that paper's
// place.
std::vector<WORD> Codes(const std::vector<StoredPaper>& papers)
{
    std::vector<WORD> codes;
    for (const StoredPaper& paper : papers)
        codes.push_back(paper.record.wCustomCode);
    return codes;
}

// Keeps one store bound to one sheet. Tests change the stored values behind the store's back and
// call Bind again to see what a newly opened dialog would make of them.
class CustomPaperStoreTest : public CustomPaperTest {
protected:
    void SetUp() override
    {
        CustomPaperTest::SetUp();
        sheet_ = Sheet();
        Bind();
    }
    void TearDown() override
    {
        // The store keeps raw pointers to the sheet and its option lists, so it goes before the
        // sheet does.
        store_.reset();
        sheet_.reset();
        CustomPaperTest::TearDown();
    }
    // Makes a new store each time, so nothing listed earlier is carried over and the lists come
    // from the stored values alone. With no list box and no button, the store skips the calls it
    // would make on them; the names still reach the sheet's option list.
    void Bind()
    {
        store_ = std::make_unique<CCustomPaperStore>();
        store_->Bind(sheet_.get(), sheet_->GetOptionLists(), nullptr, nullptr);
    }
    // Widths run 1000, 1001 and so on, so that the records can be told apart. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void AddUserPapers(int count)
    {
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(store_->Add(Entry(Named(n), static_cast<WORD>(1000 + n), 2000)));
    }
    // Reads back the option list that FillList writes under the same key, 11102: the user's papers
    // first, then the printer-wide ones.
    std::vector<std::u16string> ListNames()
    {
        std::vector<std::u16string> names;
        CNameList* list = sheet_->GetOptionLists()->GetNameListForKey(11102);
        for (short index = 0; index < list->GetCount(); ++index) {
            WCHAR name[kNameLength] = {};
            short id = 0;
            list->GetNameAt(name, &id, index);
            names.emplace_back(name);
        }
        return names;
    }

    std::unique_ptr<CSettingsSheet> sheet_;
    std::unique_ptr<CCustomPaperStore> store_;
};

// Fifteen papers use up the codes: the first gets 48 + 0 and the last 48 + 14 = 62. The sixteenth
// finds no free bit in FreeUserCode.
TEST_F(CustomPaperStoreTest, UserPapersTakeTheCodesFrom48To62InTurn)
{
    for (int n = 0; n < 15; ++n) {
        ASSERT_TRUE(store_->Add(Entry(Named(n), static_cast<WORD>(1000 + n), 2000)));
        const std::vector<StoredPaper> stored = UserPapers();
        ASSERT_EQ(stored.size(), static_cast<size_t>(n + 1));
        // A new paper is stored at the index equal to the old count, so it is the last one.
        EXPECT_EQ(stored.back().name, Named(n));
        EXPECT_EQ(stored.back().record.wCustomCode, 48 + n);
        EXPECT_EQ(stored.back().record.wWidth, 1000 + n);
        EXPECT_EQ(stored.back().record.wUnit, kInches);
        EXPECT_EQ(UserNumber(custpaper::kChangedValue), 1u);
    }
    EXPECT_EQ(store_->GetUserCount(), 15);
    EXPECT_EQ(ListNames().size(), 15u);
    EXPECT_TRUE(MessageBoxJournal().empty());

    // The code is looked for before the first write, so the refusal leaves fifteen papers stored.
    // The message comes after the lock is released and the lists are reloaded.
    EXPECT_FALSE(store_->Add(Entry(u"Sixteenth", 1000, 2000)));
    const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, u"Custom Paper Problem");
    // Compares the first 43 characters, which tell this refusal from the others, and leaves the
    // rest of the wording open.
    EXPECT_EQ(boxes[0].text.substr(0, 43), u"No more of your custom papers can be saved ");
    EXPECT_EQ(boxes[0].type, MB_TASKMODAL | MB_ICONERROR);
    EXPECT_EQ(UserPapers().size(), 15u);
    EXPECT_EQ(store_->GetUserCount(), 15);
}

TEST_F(CustomPaperStoreTest, AModelWithoutUserSizesStoresNoUserPaper)
{
    // The store made in SetUp still points at the sheet replaced here, so Bind must follow before
    // the store is used.
    sheet_ = Sheet(true);
    Bind();
    EXPECT_FALSE(store_->Add(Entry(u"Mine", 1000, 2000)));
    const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"This printer keeps no sizes for one person alone. Share the size with everyone who "
                             u"uses this printer instead; an administrator can do that.")
        << "the message names this cause, not a full store";
    EXPECT_TRUE(UserPapers().empty());
    EXPECT_EQ(store_->GetUserCount(), 0);
    // AddPrinterWidePaper does not ask for the model's feature and takes the fixed code 47, so the
    // same sheet that refused the user's paper accepts this one.
    EXPECT_TRUE(store_->Add(Entry(u"Shared", 1000, 2000, true))) << "printer-wide papers need no code of their own";
    EXPECT_EQ(Codes(PrinterPapers(kPlainPrinter)), std::vector<WORD>{47});
}

// Four papers hold 48, 49, 50 and 51. Deleting index 2 frees 50 and moves the last paper down with
// its own code 51. The new paper fills the gap in the codes but goes to the end of the names,
// hence 48, 49, 51, 50.
TEST_F(CustomPaperStoreTest, AFreedCodeIsTakenAgain)
{
    AddUserPapers(4);
    ASSERT_TRUE(store_->Delete(2));
    EXPECT_EQ(Codes(UserPapers()), (std::vector<WORD>{48, 49, 51}));
    ASSERT_TRUE(store_->Add(Entry(u"New", 1500, 2500)));
    EXPECT_EQ(Codes(UserPapers()), (std::vector<WORD>{48, 49, 51, 50}));
}

// RenameAt reads the code from the old record and writes it into the new one, so whatever refers
// to code 50 finds the new name and size.
TEST_F(CustomPaperStoreTest, RenameKeepsTheCodeAndTheCapabilityLibraryFollows)
{
    AddUserPapers(3);
    // Both are fetched before the rename, so the checks below also show that they follow a change
    // made while they are in use.
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    CMonitorClient& monitor = *sheet_->GetMonitorClient();
    ASSERT_TRUE(store_->Rename(*Entry(u"Poster", 3000, 4000), 2));
    const std::vector<StoredPaper> stored = UserPapers();
    EXPECT_EQ(Names(stored), (std::vector<std::u16string>{Named(0), Named(1), u"Poster"}));
    EXPECT_EQ(stored[2].record.wCustomCode, 50);
    EXPECT_EQ(stored[2].record.wWidth, 3000);
    PerPrinterErr error = PerPrinterOK;
    const PerUserComboSetting values(error, custpaper::kSetName, kPrinter);
    // The old record is looked for both as a string and as bytes, so a leftover of either type
    // would be noticed.
    EXPECT_EQ(values.RetrieveStrLen(custpaper::RecordValueName(Named(2)).c_str()), 0u);
    DWORD length = 0;
    CUSTPAPERREC old{};
    EXPECT_NE(values.RetrieveGenericBytes(custpaper::RecordValueName(Named(2)).c_str(), &old, 8, &length),
              PerPrinterOK)
        << "the old name's record is gone";

    PAPERFORMAT format{};
    // The paper with code 50 is asked for here as 50 - 12 = 38, and its name below as text 50 +
    // 416 = 466.
    ASSERT_EQ(caps.GetPaperFormat(&format, 50 - 12, 300, 300, 1, 0, 0, 0, 0), 0);
    // The unary plus hands the macro a copy of the value instead of a reference to the struct's
    // member.
    EXPECT_EQ(+format.dwWidth, 3000u);
    EXPECT_EQ(+format.dwHeight, 4000u);
    WCHAR name[64] = {};
    EXPECT_EQ(std::u16string(monitor.LoadString(50 + 416, name, 64)), u"Poster");

    // Value names ignore case, so "Poster" and "POSTER" share one record. RenameIn must skip
    // deleting the old record here, or it would remove the one it has just written.
    ASSERT_TRUE(store_->Rename(*Entry(u"POSTER", 3100, 4000), 2));
    EXPECT_EQ(UserPapers()[2], (StoredPaper{u"POSTER", {3100, 4000, kInches, 50}}))
        << "a name that differs only in case keeps its one record";
    // With the paper gone no record holds code 50, and the text falls back to the general name.
    ASSERT_TRUE(store_->Delete(2));
    EXPECT_EQ(std::u16string(monitor.LoadString(50 + 416, name, 64)), u"Custom");
}

// With two user's papers, the combined indexes 2, 3 and 4 stand for the stored printer-wide
// indexes 0, 1 and 2.
TEST_F(CustomPaperStoreTest, PrinterWidePapersAllHaveCode47AndFollowTheUsersPapers)
{
    AddUserPapers(2);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(store_->Add(Entry(u"Shared " + Named(n), 2000, static_cast<WORD>(3000 + n), true)));
    EXPECT_EQ(Codes(PrinterPapers()), (std::vector<WORD>{47, 47, 47}));
    EXPECT_EQ(Codes(UserPapers()), (std::vector<WORD>{48, 49})) << "the user's store is untouched";
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{Named(0), Named(1), u"Shared Paper A", u"Shared Paper B",
                                                        u"Shared Paper C"}));
    EXPECT_FALSE(store_->IsPrinterWideIndex(1));
    EXPECT_TRUE(store_->IsPrinterWideIndex(2));

    // Combined index 3 is stored index 3 - 2 = 1, the second shared paper. Deleting 2 then removes
    // stored index 0 and moves "Banner" down into its place.
    ASSERT_TRUE(store_->Rename(*Entry(u"Banner", 1200, 5000, true), 3));
    EXPECT_EQ(PrinterPapers()[1], (StoredPaper{u"Banner", {1200, 5000, kInches, 47}}));
    ASSERT_TRUE(store_->Delete(2));
    EXPECT_EQ(Names(PrinterPapers()), (std::vector<std::u16string>{u"Banner", u"Shared Paper C"}));
    EXPECT_EQ(UserNumber(custpaper::kChangedValue), 1u) << "set by the user's adds only";
}

// Index 2 is deleted from five papers. A last choice of 2 falls back to 0, 4 drops to 3, and 1 and
// 0 lie before the gap and stay.
TEST_F(CustomPaperStoreTest, DeletingMovesTheLaterNamesDownAndKeepsTheLastChoice)
{
    struct Case {
        DWORD last;
        DWORD after;
    };
    for (const Case c : {Case{2, 0}, Case{4, 3}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.last);
        AddUserPapers(5);
        SetUserNumber(custpaper::kLastIndexValue, c.last);
        // The adds have set this to 1 already; clearing it makes the 1 checked below the work of
        // Delete.
        SetUserNumber(custpaper::kChangedValue, 0);
        ASSERT_TRUE(store_->Delete(2));
        const std::vector<StoredPaper> stored = UserPapers();
        EXPECT_EQ(Names(stored), (std::vector<std::u16string>{Named(0), Named(1), Named(3), Named(4)}));
        EXPECT_EQ(Codes(stored), (std::vector<WORD>{48, 49, 51, 52}));
        EXPECT_EQ(UserNumber(custpaper::kLastIndexValue), c.after);
        EXPECT_EQ(UserNumber(custpaper::kChangedValue), 1u);
        PerPrinterErr error = PerPrinterOK;
        // After the names move down, the one at the old last index, 5 - 1 = 4, is a duplicate and
        // must be removed.
        EXPECT_EQ(PerUserComboSetting(error, custpaper::kSetName, kPrinter).RetrieveStrLen(u"Cust:Set:4"), 0u);
        // Empties the store so that the next case starts again at code 48. Delete reloads the
        // lists, so the count falls by one each round and index 0 is the next paper.
        while (store_->GetUserCount() > 0)
            ASSERT_TRUE(store_->Delete(0));
    }
}

// "Photo" is reported at 3 although it was added before "Card": Find adds the number of user's
// papers, now three, to the place within the printer-wide list.
TEST_F(CustomPaperStoreTest, FindIgnoresCaseButKeepsTheKindsApart)
{
    AddUserPapers(2);
    ASSERT_TRUE(store_->Add(Entry(u"Photo", 1000, 1500, true)));
    ASSERT_TRUE(store_->Add(Entry(u"Card", 1000, 1500)));
    struct Case {
        const char16_t* name;
        bool printerWide;
        int index; // -1: not found
    };
    for (const Case c : {Case{u"paper b", false, 1}, Case{u"CARD", false, 2}, Case{u"photo", true, 3},
                         Case{u"Photo", false, -1}, Case{u"Card", true, -1}, Case{u"Paper", false, -1}}) {
        // Find leaves the index alone when nothing matches, so the -1 set here must survive the
        // cases without a match.
        int index = -1;
        EXPECT_EQ(store_->Find(*Entry(c.name, 1, 1, c.printerWide), &index), c.index >= 0);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(CustomPaperStoreTest, AnEmptyStoreListsNothingAndSelectsNothing)
{
    EXPECT_EQ(store_->GetUserCount(), 0);
    EXPECT_EQ(store_->GetPrinterWideCount(), 0);
    EXPECT_TRUE(store_->IsBound());
    EXPECT_TRUE(ListNames().empty());
    // A last choice left over from papers that no longer exist: SelectLast gives up at the count
    // of 0, before it uses the index.
    SetUserNumber(custpaper::kLastIndexValue, 3);
    store_->SelectLast();
    CUSTPAPERENTRY entry{};
    store_->Read(0, &entry);
    EXPECT_EQ(entry.name[0], 0);
    EXPECT_FALSE(store_->Delete(0));
    EXPECT_FALSE(store_->Rename(*Entry(u"X", 1, 1), 0));
    EXPECT_TRUE(UserPapers().empty());
}

// Two user's papers and one shared paper make 0 to 2 the valid indexes; 3 is the first one past
// the end.
TEST_F(CustomPaperStoreTest, IndexesOutsideTheListsChangeNothing)
{
    AddUserPapers(2);
    ASSERT_TRUE(store_->Add(Entry(u"Shared", 1000, 1500, true)));
    for (int index : {-1, 3, 0x7FFF}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(store_->Delete(index));
        EXPECT_FALSE(store_->Rename(*Entry(u"Other", 1, 1), index));
        CUSTPAPERENTRY entry{};
        // A value left here would show that Read returned before clearing the entry; it clears
        // first and checks the index afterwards.
        entry.width = 7;
        store_->Read(index, &entry);
        EXPECT_EQ(entry.name[0], 0);
        EXPECT_EQ(entry.width, 0);
    }
    EXPECT_EQ(Names(UserPapers()), (std::vector<std::u16string>{Named(0), Named(1)}));
    EXPECT_EQ(Names(PrinterPapers()), std::vector<std::u16string>{u"Shared"});
    PerPrinterErr error = PerPrinterOK;
    // An unchecked -1 would have ended up in a value name like this one.
    EXPECT_EQ(PerUserComboSetting(error, custpaper::kSetName, kPrinter).RetrieveStrLen(u"Cust:Set:-1"), 0u);
}

// Values the dialog did not write as it does.
TEST_F(CustomPaperStoreTest, StoredValuesAreReadOnlyAsTheyShouldBe)
{
    AddUserPapers(3);
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting values(error, custpaper::kSetName, kPrinter);
    // A record of another size or type reads as zeroes; the paper stays listed.
    const BYTE longRecord[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    values.StoreGenericBytes(custpaper::RecordValueName(Named(0)).c_str(), longRecord, sizeof longRecord);
    values.StoreDWord(custpaper::RecordValueName(Named(1)).c_str(), 0x01020304);
    // A name of 256 characters is not a name.
    values.StoreStr(u"Cust:Set:2", std::u16string(256, u'n').c_str());
    // The stored count is still 3, but the unreadable name at index 2 is passed over, so two
    // papers are listed.
    Bind();
    EXPECT_EQ(store_->GetUserCount(), 2) << "a name that cannot be read is not listed";
    for (int index : {0, 1}) {
        CUSTPAPERENTRY entry{};
        store_->Read(index, &entry);
        EXPECT_EQ(std::u16string(entry.name), Named(index));
        EXPECT_EQ(entry.width + entry.height + entry.unit, 0);
    }
    // The paper behind the gap is listed and keeps its code: a new paper takes neither 48 nor 50,
    // but 49 (now a zero record, no code).
    values.StoreStr(u"Cust:Set:2", Named(2).c_str());
    // Index 3 now lies within the count but holds a number where a name belongs, so the list stays
    // at three papers.
    values.StoreDWord(custpaper::kCountValue, 4);
    values.StoreDWord(u"Cust:Set:3", 9);
    Bind();
    EXPECT_EQ(store_->GetUserCount(), 3);
    // Now index 3 is missing altogether and "Hidden" sits behind it at index 4, where a scan that
    // stopped at the first gap would not find it.
    values.StoreDWord(custpaper::kCountValue, 5);
    values.Delete(u"Cust:Set:3");
    values.StoreStr(u"Cust:Set:4", u"Hidden");
    const CUSTPAPERREC hidden{1, 1, 1, 48};
    values.StoreGenericBytes(custpaper::RecordValueName(u"Hidden").c_str(), &hidden, sizeof hidden);
    Bind();
    ASSERT_EQ(store_->GetUserCount(), 4);
    CUSTPAPERENTRY behindTheGap{};
    // List position 3 and stored index 4 differ because of the gap; StoredIndex translates between
    // them.
    store_->Read(3, &behindTheGap);
    EXPECT_EQ(std::u16string(behindTheGap.name), u"Hidden");
    ASSERT_TRUE(store_->Add(Entry(u"Next", 1, 1)));
    EXPECT_EQ(qx::capdb::ReadCustomPaperRecord(values, u"Next").value_or(CUSTPAPERREC{}).wCustomCode, 49);
}

// The codes 0 and 47 lie outside 48 to 62, so RenameAt cannot keep them and asks FreeUserCode. In
// the first round 49 and 50 are taken and 48 is free; in the second 48 and 50 are taken, which
// leaves 49.
TEST_F(CustomPaperStoreTest, ARenamedUserPaperWithoutAUsableCodeTakesAFreeOne)
{
    AddUserPapers(3);
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting values(error, custpaper::kSetName, kPrinter);
    for (const auto& [index, record] : {std::pair{0, CUSTPAPERREC{1, 1, 1, 0}}, std::pair{1, CUSTPAPERREC{1, 1, 1, 47}}}) {
        SCOPED_TRACE(index);
        values.StoreGenericBytes(custpaper::RecordValueName(Named(index)).c_str(), &record, sizeof record);
        Bind();
        ASSERT_TRUE(store_->Rename(*Entry(u"Renamed " + Named(index), 1500, 2500), index));
        EXPECT_EQ(UserPapers()[static_cast<size_t>(index)].record.wCustomCode, 48 + index)
            << "the lowest code no other paper holds";
    }
    // The name stays and its record goes, so the paper is still listed, with a size of zero. The
    // other two hold 48 and 49 by now, so 50 is the lowest free code.
    values.Delete(custpaper::RecordValueName(Named(2)).c_str());
    Bind();
    ASSERT_TRUE(store_->Rename(*Entry(u"Renamed C", 1500, 2500), 2));
    EXPECT_EQ(UserPapers()[2].record.wCustomCode, 50) << "a missing record takes a free code too, never 0";
}

TEST_F(CustomPaperStoreTest, AStoredCountOfZeroIsNeverDecremented)
{
    AddUserPapers(2);
    // Changed behind the store, which still lists two papers: the index passes the list check, and
    // the refusal comes from comparing it with the count read under the lock. Taking one from 0
    // would wrap the unsigned count round to 0xFFFFFFFF.
    SetUserNumber(custpaper::kCountValue, 0);
    EXPECT_FALSE(store_->Delete(1));
    EXPECT_EQ(UserNumber(custpaper::kCountValue), 0u);
    EXPECT_EQ(store_->GetUserCount(), 0) << "the lists show the store as it is";
    PerPrinterErr error = PerPrinterOK;
    // The name at index 1 is still there, so the refused delete removed nothing.
    EXPECT_NE(PerUserComboSetting(error, custpaper::kSetName, kPrinter).RetrieveStrLen(u"Cust:Set:1"), 0u);
}

TEST_F(CustomPaperStoreTest, AFailedPrinterWriteStoresAndListsNothing)
{
    ASSERT_TRUE(store_->Add(Entry(u"Shared", 2000, 3000, true)));
    // From here on the printer cannot be opened, for reading or writing. Add must not take that
    // for an empty store and start again at index 0, over the paper stored above.
    qx::spool::RefuseForTests(qx::spool::RefusedCall::OpenPrinter, kPrinter, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(store_->Add(Entry(u"Refused", 2000, 3000, true)));
    // The reload after the failed add reads no count and lists nothing; the stored paper itself is
    // unharmed, as the second Bind shows.
    EXPECT_EQ(store_->GetPrinterWideCount(), 0) << "the printer cannot even be read now";
    qx::spool::ClearRefusalsForTests();
    Bind();
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"Shared"});
    EXPECT_EQ(Names(PrinterPapers()), std::vector<std::u16string>{u"Shared"});
}

// The longest name that fits has 127 characters, 128 with its terminator; one more character makes
// the name unreadable, and it is left out, not cut short.
TEST_F(CustomPaperStoreTest, APrinterNameLongerThanItsBufferIsNoName)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, &access));
    const DWORD count = 2;
    // Written straight through the spooler, so the stored lengths are exactly those given here;
    // the sizes are in bytes and include the terminator.
    SetPrinterDataW(printer, custpaper::kCountValue, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    for (const auto& [index, length] : {std::pair{0u, 127u}, std::pair{1u, 128u}}) {
        const std::u16string name(length, u'p');
        SetPrinterDataW(printer, custpaper::SetValueName(index).c_str(), REG_SZ,
                        reinterpret_cast<const BYTE*>(name.c_str()), (length + 1) * 2);
    }
    ClosePrinter(printer);
    Bind();
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{std::u16string(127, u'p')});
}

using PaperMap = std::map<std::u16string, StoredPaper>;

// The stored papers by name; a name listed twice counts once.
PaperMap ByName(const std::vector<StoredPaper>& papers)
{
    PaperMap map;
    // When a name is stored twice the later paper replaces the earlier one in the map.
    for (const StoredPaper& paper : papers)
        map[paper.name] = paper;
    return map;
}

// Rewrites a store to hold exactly `papers`, clearing the names `others` may have left.
void Rewrite(CustomPaperValues& values, const std::vector<StoredPaper>& papers, const std::vector<std::u16string>& others)
{
    // Eight indexes are enough for the largest store used here, five papers after an add. Names
    // left beyond the new count are removed too, so no round sees those of the one before.
    for (DWORD index = 0; index < 8; ++index)
        values.DeleteName(index);
    for (const std::u16string& name : others)
        values.DeleteRecord(name);
    // Records of papers that a round changed or deleted are written again from the snapshot, so
    // only the added names need to be deleted first.
    for (size_t index = 0; index < papers.size(); ++index) {
        values.SetRecord(papers[index].name, papers[index].record);
        values.SetName(static_cast<DWORD>(index), papers[index].name);
    }
    values.SetCount(static_cast<DWORD>(papers.size()));
}

// One operation to interrupt, with the outcomes allowed for the paper it touches. For an add, the
// edited paper is the new one, which the store does not hold beforehand.
struct StoppedCase {
    const char* name;
    bool printerWide;
    std::function<bool(CCustomPaperStore&)> work;
    std::u16string edited;                // the paper the work changes
    std::optional<StoredPaper> result;    // what it becomes, nothing when it goes
};

// Every paper but the edited one is whole; the edited one is as it was or as the work made it;
// no other name appears.
void ExpectWholeOrOld(const PaperMap& before, const PaperMap& after, const StoppedCase& c)
{
    // A paper found afterwards must match the snapshot or the finished result in full. One with
    // the new name and the old size, or with zeroes for a record, fails.
    for (const auto& [name, paper] : after) {
        const auto old = before.find(name);
        const bool isResult = c.result && *c.result == paper;
        const bool isOld = old != before.end() && old->second == paper;
        EXPECT_TRUE(isOld || isResult) << std::string(name.begin(), name.end());
    }
    for (const auto& [name, paper] : before) {
        // A rename may already have removed the old name, so its absence alone is no failure.
        const bool renamedAway = name == c.edited && c.result && c.result->name != name;
        if (name != c.edited) {
            EXPECT_TRUE(after.count(name)) << std::string(name.begin(), name.end());
        } else if (!renamedAway && c.result) {
            EXPECT_TRUE(after.count(name));
        }
    }
    // During a rename either name will do, but one of them must be there. An add has the same name
    // in both fields and is not checked here: stopped early, it may leave nothing.
    if (c.result && c.result->name != c.edited) {
        EXPECT_NE(after.count(c.result->name) + after.count(c.edited), 0u) << "the renamed paper is lost";
    }
}

TEST_F(CustomPaperStoreTest, AProcessStoppedBetweenTwoWritesLeavesEveryPaperWhole)
{
    AddUserPapers(4);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(store_->Add(Entry(u"Shared " + Named(n), 2000, static_cast<WORD>(3000 + n), true)));
    const std::vector<StoredPaper> users = UserPapers();
    const std::vector<StoredPaper> shared = PrinterPapers();
    const std::vector<std::u16string> added = {u"New", u"Renamed"};
    // Four user's papers hold 48 to 51, so the added one expects 52, while the renamed one keeps
    // 49. Combined index 4 is the first shared paper and 5 the second.
    const StoppedCase cases[] = {
        {"user add", false, [](CCustomPaperStore& s) { return s.Add(Entry(u"New", 1500, 2500)); }, u"New",
         StoredPaper{u"New", {1500, 2500, kInches, 52}}},
        {"user rename", false, [](CCustomPaperStore& s) { return s.Rename(*Entry(u"Renamed", 1600, 2600), 1); },
         Named(1), StoredPaper{u"Renamed", {1600, 2600, kInches, 49}}},
        {"user delete", false, [](CCustomPaperStore& s) { return s.Delete(1); }, Named(1), std::nullopt},
        {"shared add", true, [](CCustomPaperStore& s) { return s.Add(Entry(u"New", 1500, 2500, true)); }, u"New",
         StoredPaper{u"New", {1500, 2500, kInches, 47}}},
        {"shared rename", true, [](CCustomPaperStore& s) { return s.Rename(*Entry(u"Renamed", 1600, 2600, true), 5); },
         u"Shared Paper B", StoredPaper{u"Renamed", {1600, 2600, kInches, 47}}},
        {"shared delete", true, [](CCustomPaperStore& s) { return s.Delete(4); }, u"Shared Paper A", std::nullopt},
    };
    for (const StoppedCase& c : cases) {
        const PaperMap before = ByName(c.printerWide ? shared : users);
        bool finished = false;
        // Each round lets the operation get one write further. The loop ends when the operation
        // completes before its stop is reached; the limit of 20 keeps it from running on for ever.
        for (int writes = 1; !finished && writes < 20; ++writes) {
            SCOPED_TRACE(std::string(c.name) + " stopped after write " + std::to_string(writes));
            UserPaperValues userValues(kPrinter);
            PrinterPaperValues printerValues(kPrinter, true);
            // Both stores go back to the snapshots, and Bind follows so that the lists match them;
            // otherwise the operation would be refused as changed elsewhere.
            Rewrite(userValues, users, added);
            Rewrite(printerValues, shared, added);
            Bind();
            // The helper's result is true when the work was cut short, so false means that it ran
            // to its end.
            finished = !qx::settings::test::RunKilledAfterWrite(writes, [&] { c.work(*store_); });
            const PaperMap after = ByName(c.printerWide ? PrinterPapers() : UserPapers());
            ExpectWholeOrOld(before, after, c);
            EXPECT_EQ(ByName(c.printerWide ? UserPapers() : PrinterPapers()), ByName(c.printerWide ? users : shared))
                << "the other store is untouched";
            if (finished) {
                // A newly bound store reads what the completed operation left, and the stored
                // papers must then show the full result.
                Bind();
                const PaperMap done = ByName(c.printerWide ? PrinterPapers() : UserPapers());
                // The edited name remains after an add, where it is also the result's name, and is
                // gone after a rename or a delete.
                EXPECT_EQ(done.count(c.edited) != 0, c.result && c.result->name == c.edited);
                if (c.result) {
                    EXPECT_TRUE(done.count(c.result->name));
                }
            }
        }
        // Fails if the limit was reached first, since the later writes would then not have been
        // tried.
        EXPECT_TRUE(finished) << c.name;
    }
}

} // namespace
} // namespace qx::custom_paper_test
