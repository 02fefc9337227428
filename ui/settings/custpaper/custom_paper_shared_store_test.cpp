// Custom papers under two writers and damaged values: no paper is lost or given another's
// code, nothing is written over a count that cannot be read, and list positions name the
// papers stored at them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capdb/custom_paper_store.h"
#include "platform/spool/winspool.h"
#include "platform/win/message_box.h"
#include "ui/settings/custpaper/custom_paper_store.h"
#include "ui/settings/custpaper/custom_paper_test_support.h"
#include "ui/settings/testing/settings_fixture.h"

namespace qx::custom_paper_test::shared_store {

// Checks the custom paper store against the raw values beneath it, per user and printer-wide.
// Papers go in through a store bound to a settings sheet; the tests then read names, records and
// counts back by other routes, so a fault in the store's own listing cannot hide itself. Damage is
// written straight into those values after the papers are added, and a newly bound store then
// meets it. Entries are alike but for name and scope, 1500 by 2500, so a width read back shows
// whether a record survived.
std::unique_ptr<CUSTPAPERENTRY> Entry(std::u16string_view name, bool printerWide = false)
{
    auto entry = std::make_unique<CUSTPAPERENTRY>();
    std::copy(name.begin(), name.end(), entry->name);
    entry->printerWide = printerWide ? 1 : 0;
    entry->width = 1500;
    entry->height = 2500;
    return entry;
}

// Widens the digits one by one, since std::to_string gives only a narrow string.
std::u16string Decimal(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Writes past the store, with any type and size, so that a test can plant a value of the wrong
// shape. The ASSERT leaves only this helper, not the calling test.
void SetPrinterValue(const std::u16string& name, DWORD type, const void* data, DWORD size)
{
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, &access));
    EXPECT_EQ(SetPrinterDataW(printer, name.c_str(), type, static_cast<const BYTE*>(data), size),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(printer);
}

// Gives the raw bytes cut to the size reported. A printer that does not open, a missing value or
// one over 1024 bytes gives an empty vector, so a comparison with expected bytes fails.
std::vector<BYTE> PrinterValue(const std::u16string& name)
{
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_READ};
    HANDLE printer = nullptr;
    std::vector<BYTE> data(1024);
    DWORD type = 0, needed = 0;
    if (!OpenPrinterW(kPrinter, &printer, &access))
        return {};
    const DWORD status = GetPrinterDataW(printer, name.c_str(), &type, data.data(), 1024, &needed);
    ClosePrinter(printer);
    data.resize(status == ERROR_SUCCESS ? needed : 0);
    return data;
}

class CustomPaperSharedStoreTest : public CustomPaperTest {
protected:
    // The store goes first because it was bound to a raw pointer to the sheet.
    void TearDown() override
    {
        store_.reset();
        sheet_.reset();
        CustomPaperTest::TearDown();
    }
    // Each call replaces the store but keeps the sheet, so a reference from an earlier call
    // dangles afterwards and must not be used again.
    CCustomPaperStore& Bind()
    {
        if (!sheet_)
            sheet_ = Sheet();
        store_ = std::make_unique<CCustomPaperStore>();
        store_->Bind(sheet_.get(), sheet_->GetOptionLists(), nullptr, nullptr);
        return *store_;
    }
    std::unique_ptr<CSettingsSheet> sheet_;
    std::unique_ptr<CCustomPaperStore> store_;
};

TEST_F(CustomPaperSharedStoreTest, TwoProcessesAddingAtOnceKeepEveryPaperWithACodeOfItsOwn)
{
    constexpr int kEach = 6;
    for (const bool printerWide : {false, true}) {
        SCOPED_TRACE(printerWide ? "printer-wide" : "per user");
        ASSERT_TRUE(qx::settings::test::RunInTwoProcesses([&](int which) {
            // Bound inside the callback, so that each process works through a store it made
            // itself.
            CCustomPaperStore& store = Bind();
            for (int i = 0; i < kEach; ++i)
                EXPECT_TRUE(store.Add(Entry(u"P" + Decimal(which) + u"-" + Decimal(i), printerWide)));
        }));
        const std::vector<StoredPaper> papers = printerWide ? PrinterPapers() : UserPapers();
        std::set<std::u16string> names;
        std::set<WORD> codes;
        for (const StoredPaper& paper : papers) {
            names.insert(paper.name);
            codes.insert(paper.record.wCustomCode);
        }
        // Two writers of six papers make 12. A lost paper lowers this number, while a name stored
        // twice would show only in the set below.
        EXPECT_EQ(papers.size(), 2u * kEach);
        EXPECT_EQ(names.size(), 2u * kEach);
        if (!printerWide) {
            EXPECT_EQ(codes.size(), 2u * kEach) << "jobs find each paper by its code";
        }
    }
}

TEST_F(CustomPaperSharedStoreTest, AnUnreadableCountIsNeverWrittenOver)
{
    CCustomPaperStore& store = Bind();
    for (const bool printerWide : {false, true}) {
        ASSERT_TRUE(store.Add(Entry(u"Paper A", printerWide)));
        ASSERT_TRUE(store.Add(Entry(u"Paper B", printerWide)));
    }
    // The number is right, as two papers are stored; only the shape is wrong, a two-byte WORD
    // where the store writes four bytes.
    const WORD damaged = 2;
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting(error, custpaper::kSetName, kPrinter).StoreGenericBytes(custpaper::kCountValue, &damaged, sizeof damaged);
    SetPrinterValue(custpaper::kCountValue, REG_BINARY, &damaged, sizeof damaged);
    qx::ClearMessageBoxJournal();
    for (const bool printerWide : {false, true}) {
        SCOPED_TRACE(printerWide ? "printer-wide" : "per user");
        EXPECT_FALSE(Bind().Add(Entry(u"Paper D", printerWide)));
        EXPECT_EQ(qx::MessageBoxJournal().size(), 1u) << "the person is told";
        // Cleared on each pass, so that the expected 1 counts this Add's message alone.
        qx::ClearMessageBoxJournal();
    }
    EXPECT_EQ(PrinterValue(custpaper::kCountValue), (std::vector<BYTE>{2, 0})) << "the damaged count stays";
    PerUserComboSetting user(error, custpaper::kSetName, kPrinter);
    for (const std::u16string name : {u"Paper A", u"Paper B"}) {
        EXPECT_TRUE(qx::capdb::ReadCustomPaperRecord(user, name).has_value());
        EXPECT_EQ(PrinterValue(custpaper::RecordValueName(name)).size(), sizeof(CUSTPAPERREC));
    }
    EXPECT_EQ(qx::capdb::ReadCustomPaperName(user, 0, 255), u"Paper A");
    EXPECT_FALSE(qx::capdb::ReadCustomPaperRecord(user, u"Paper D").has_value());
}

// A delete of A stopped after its first write leaves [B, B, C].
TEST_F(CustomPaperSharedStoreTest, ANameStoredTwiceIsListedOnceAndKeepsItsRecord)
{
    CCustomPaperStore& store = Bind();
    for (const char16_t* name : {u"Paper A", u"Paper B", u"Paper C"})
        ASSERT_TRUE(store.Add(Entry(name)));
    PerPrinterErr error = PerPrinterOK;
    // Only the name at index 0 changes: [A, B, C] becomes [B, B, C], with the count still 3.
    PerUserComboSetting(error, custpaper::kSetName, kPrinter).StoreStr(u"Cust:Set:0", u"Paper B");
    // Taken before the delete, to be looked up again after it.
    const WORD codeOfB = qx::capdb::CustomPaperStore(kPrinter).Paper(1)->record.wCustomCode;
    CCustomPaperStore& reopened = Bind();
    ASSERT_EQ(reopened.GetUserCount(), 2);
    // Removes one of two names that share a single record, so deleting the record along with the
    // name would leave the remaining B without its size.
    ASSERT_TRUE(reopened.Delete(0));
    ASSERT_EQ(reopened.GetUserCount(), 2) << "the other B is listed in its place";
    CUSTPAPERENTRY entry{};
    reopened.Read(0, &entry);
    EXPECT_EQ(std::u16string(entry.name), u"Paper B");
    EXPECT_EQ(entry.width, 1500) << "its record is kept";
    EXPECT_TRUE(qx::capdb::CustomPaperStore(kPrinter).Find(codeOfB).has_value()) << "jobs with its code still resolve";
}

// Printer data gives names back with at most 127 characters.
TEST_F(CustomPaperSharedStoreTest, ListPositionsNameThePapersStoredAtThem)
{
    CCustomPaperStore& store = Bind();
    // One character over the limit of 127.
    const std::u16string longName(128, u'L');
    for (const std::u16string& name : {std::u16string(u"Paper A"), longName, std::u16string(u"Paper C")})
        ASSERT_TRUE(store.Add(Entry(name, true)));
    CCustomPaperStore& reopened = Bind();
    // From here list positions and stored indexes differ: Paper C is listed at 1 but stored at 2.
    ASSERT_EQ(reopened.GetPrinterWideCount(), 2) << "the long name cannot be read back, so it is not listed";
    ASSERT_TRUE(reopened.Add(Entry(u"Y", true)));
    int y = -1;
    ASSERT_TRUE(reopened.Find(*Entry(u"Y", true), &y));
    // With A, C and Y listed in stored order, Y is at position 2 but stored at index 3. Taking the
    // position for an index would delete Paper C instead.
    ASSERT_TRUE(reopened.Delete(y));
    std::vector<std::u16string> names;
    for (int i = 0; i < 3; ++i) {
        // Read by stored index, since the store's list leaves the long name out.
        const std::vector<BYTE> bytes = PrinterValue(custpaper::SetValueName(static_cast<DWORD>(i)));
        names.push_back(custpaper::NameFromValue(REG_SZ, bytes.data(), bytes.size(), 255));
    }
    // Four papers less Y leave 3, as a four-byte value with the low byte first.
    EXPECT_EQ(PrinterValue(custpaper::kCountValue), (std::vector<BYTE>{3, 0, 0, 0}));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Paper A", longName, u"Paper C"}));
    EXPECT_EQ(PrinterValue(custpaper::RecordValueName(longName)).size(), sizeof(CUSTPAPERREC));
}

} // namespace qx::custom_paper_test::shared_store
