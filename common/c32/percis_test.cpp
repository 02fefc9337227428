/*
 * Exercises the settings stores through their public calls, against the real store behind them.
 * The fixture opens one per-machine store, which most tests share, while the tests on separation,
 * failed opening and other processes build further kinds themselves. The tests use value names of
 * their own, so that a value written by one is not taken for another's. Child processes check that
 * values live outside the process that wrote them.
 */
#include "common/c32/c32_test_support.h"
#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using StoreMaker = std::function<std::unique_ptr<PerCIS>(PerPrinterErr&)>;

// Lists each kind of store, with combo settings that differ only in set name or only in printer,
// and friendly-name stores for two printers. The last two makers hold the printers by reference,
// so both must outlive the returned list.
std::vector<StoreMaker> EveryKind(const CSPerPrinter& printer, const CSPerPrinter& pooled)
{
    return {
        [](PerPrinterErr& e) { return std::make_unique<PerMachine>(e); },
        [](PerPrinterErr& e) { return std::make_unique<PerUserMachine>(e); },
        [](PerPrinterErr& e) { return std::make_unique<PerSpooler>(e); },
        [](PerPrinterErr& e) { return std::make_unique<PerPUMP>(e); },
        [](PerPrinterErr& e) { return std::make_unique<PerDDIProfiler>(e); },
        [](PerPrinterErr& e) { return std::make_unique<PerUserComboSetting>(e, u"QuickSets", c32test::kComboPrinter); },
        [](PerPrinterErr& e) { return std::make_unique<PerUserComboSetting>(e, u"Watermarks", c32test::kComboPrinter); },
        [](PerPrinterErr& e) { return std::make_unique<PerUserComboSetting>(e, u"QuickSets", u"Other Printer"); },
        [&](PerPrinterErr& e) { return std::make_unique<PerUserFriendlyName>(e, printer); },
        [&](PerPrinterErr& e) { return std::make_unique<PerUserFriendlyName>(e, pooled); },
    };
}

class PerCISTest : public testing::Test {
protected:
    static void SetUpTestSuite() { c32test::InstallTestPrinters(); }

    void SetUp() override { ASSERT_EQ(error_, PerPrinterOK); }

    // Must be declared before machine_, whose constructor writes the status here; members are
    // initialised in the order of declaration. SetUp then checks it before each test.
    PerPrinterErr error_ = PerPrinterOK;
    PerMachine machine_{error_};
};

TEST_F(PerCISTest, EachKindKeepsItsValuesApart)
{
    PerPrinterErr printerError = PerPrinterOK;
    const CSPerPrinter printer(printerError, nullptr, c32test::kPrinter);
    const CSPerPrinter pooled(printerError, nullptr, c32test::kPooledPrinter);
    ASSERT_EQ(printerError, PerPrinterOK);
    const std::vector<StoreMaker> kinds = EveryKind(printer, pooled);
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Starts at -1, so a constructor that never sets its status is noticed.
        PerPrinterErr error = -1;
        ASSERT_EQ(kinds[i](error)->StoreDWord(u"Shared", static_cast<DWORD>(100 + i)), PerPrinterOK);
        ASSERT_EQ(error, PerPrinterOK) << "kind " << i;
    }
    // Reading starts only after all kinds have written, so two kinds sharing a key would show: if
    // kinds 5 and 6 did, kind 5 would read 106 and not 105.
    for (size_t i = 0; i < kinds.size(); ++i) {
        PerPrinterErr error = -1;
        EXPECT_EQ(kinds[i](error)->RetrieveDWord(u"Shared"), 100 + i) << "kind " << i;
    }
}

TEST_F(PerCISTest, RetrieveOrStoreWordStoresTheDefaultOnFirstRead)
{
    // An absent value reads as 0, which also shows that RetrieveWord itself stores nothing.
    EXPECT_EQ(machine_.RetrieveWord(u"TreatBlack"), 0);
    EXPECT_EQ(machine_.RetrieveOrStoreWord(u"TreatBlack", 1), 1);
    EXPECT_EQ(machine_.RetrieveWord(u"TreatBlack"), 1);
    // The stored value wins over any later default, including 0.
    EXPECT_EQ(machine_.RetrieveOrStoreWord(u"TreatBlack", 0), 1);
    ASSERT_EQ(machine_.StoreWord(u"TreatBlack", 7), PerPrinterOK);
    // The name differs in case only, yet finds the stored 7, so names are matched without regard
    // to case.
    EXPECT_EQ(machine_.RetrieveOrStoreWord(u"TREATBLACK", 3), 7);
}

// The read succeeds but yields no number, so the default 5 is returned without being written, and
// the text must still be there afterwards.
TEST_F(PerCISTest, RetrieveOrStoreWordLeavesAValueOfAnotherTypeAlone)
{
    ASSERT_EQ(machine_.StoreStr(u"Mixed", u"text"), PerPrinterOK);
    EXPECT_EQ(machine_.RetrieveOrStoreWord(u"Mixed", 5), 5);
    WCHAR text[8] = {};
    EXPECT_EQ(machine_.RetrieveStr(u"Mixed", text, 8), PerPrinterOK);
    EXPECT_EQ(std::u16string(text), u"text");
}

TEST_F(PerCISTest, StringsRespectTheCallersBuffer)
{
    ASSERT_EQ(machine_.StoreStr(u"SpoolFileTempDir", u"/var/spool/qx"), PerPrinterOK);
    EXPECT_EQ(machine_.RetrieveStrLen(u"SpoolFileTempDir"), 13u);

    struct Case {
        DWORD characters;
        PerPrinterErr status;
        std::u16string text;
    };
    // The path has 13 characters and needs 14 with its terminator. A size of 14 is the smallest
    // that fits, 13 misses by the terminator alone, and 1 has room for nothing but the terminator.
    for (const Case& c : {Case{14, PerPrinterOK, u"/var/spool/qx"}, Case{13, PerPrinterErrBufferTooSmall, u""},
                          Case{1, PerPrinterErrBufferTooSmall, u""}}) {
        WCHAR buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(machine_.RetrieveStr(u"SpoolFileTempDir", buffer, c.characters), c.status) << c.characters;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.characters;
        // The character just past the stated size must still be the filler. The largest index is
        // 14, inside the 16 characters of the array.
        EXPECT_EQ(buffer[c.characters], u'#') << "wrote past " << c.characters;
    }
    // Starts with a character in it, so the check below proves that a failed read empties the
    // buffer.
    WCHAR buffer[4] = {u'x', 0};
    EXPECT_EQ(machine_.RetrieveStr(u"Absent", buffer, 4), PerPrinterErrNotFound);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(machine_.RetrieveStr(u"SpoolFileTempDir", nullptr, 4), PerPrinterErrInvalidArgument);
    // With size 0 there is no room even for a terminator, so the call is refused as invalid.
    EXPECT_EQ(machine_.RetrieveStr(u"SpoolFileTempDir", buffer, 0), PerPrinterErrInvalidArgument);
}

TEST_F(PerCISTest, RetrieveOrStoreStrStoresTheDefaultOnce)
{
    WCHAR buffer[32];
    EXPECT_EQ(machine_.RetrieveOrStoreStr(u"LogFileName", buffer, 32, u"QELTAFRC.log"), PerPrinterOK);
    EXPECT_EQ(std::u16string(buffer), u"QELTAFRC.log");
    // A second default must lose to the first, which is now the stored value.
    EXPECT_EQ(machine_.RetrieveOrStoreStr(u"LogFileName", buffer, 32, u"other.log"), PerPrinterOK);
    EXPECT_EQ(std::u16string(buffer), u"QELTAFRC.log");
}

TEST_F(PerCISTest, GenericBytesComeBackWholeOrNotAtAll)
{
    const BYTE record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(machine_.StoreGenericBytes(u"CustName:A4+", record, sizeof(record)), PerPrinterOK);

    BYTE buffer[8] = {};
    // Starts at 99, so a call that leaves the length unset is noticed.
    DWORD length = 99;
    EXPECT_EQ(machine_.RetrieveGenericBytes(u"CustName:A4+", buffer, sizeof(buffer), &length), PerPrinterOK);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::memcmp(buffer, record, 8), 0);

    // One byte short of the record. The record begins with 1, so a first byte still 0 shows that
    // no part was copied.
    BYTE small[7] = {};
    EXPECT_EQ(machine_.RetrieveGenericBytes(u"CustName:A4+", small, sizeof(small), &length), PerPrinterErrBufferTooSmall);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(machine_.RetrieveGenericBytes(u"Absent", buffer, sizeof(buffer), &length), PerPrinterErrNotFound);
    EXPECT_EQ(length, 0u);
}

TEST_F(PerCISTest, DeleteRemovesTheValue)
{
    ASSERT_EQ(machine_.StoreDWord(u"QS:NumSettings", 3), PerPrinterOK);
    // Deleting under another case must remove the same value; the second Delete then reports it as
    // absent.
    EXPECT_EQ(machine_.Delete(u"qs:numsettings"), PerPrinterOK);
    EXPECT_EQ(machine_.RetrieveDWord(u"QS:NumSettings"), 0u);
    EXPECT_EQ(machine_.Delete(u"QS:NumSettings"), PerPrinterErrNotFound);
}

TEST_F(PerCISTest, AStoreThatFailedToOpenRefusesEveryCall)
{
    PerPrinterErr error = PerPrinterOK;
    // The null set name and the empty printer name take the two ways to
    // PerPrinterErrInvalidArgument before any key is opened.
    PerUserComboSetting unnamed(error, nullptr, c32test::kComboPrinter);
    EXPECT_EQ(error, PerPrinterErrInvalidArgument);
    PerUserComboSetting noPrinter(error, u"QuickSets", u"");
    EXPECT_EQ(error, PerPrinterErrInvalidArgument);
    EXPECT_EQ(unnamed.StoreWord(u"X", 1), PerPrinterErrUnusable);
    // A closed store answers PerPrinterErrUnusable, not PerPrinterErrNotFound, so the default 4
    // comes back with no attempt to write it.
    EXPECT_EQ(unnamed.RetrieveOrStoreWord(u"X", 4), 4);
    EXPECT_EQ(unnamed.RetrieveWord(u"X"), 0);

    PerPrinterErr printerError = PerPrinterOK;
    const CSPerPrinter missing(printerError, nullptr, u"No Such Printer");
    PerUserFriendlyName forMissing(error, missing);
    // Any failure will do here; what matters is that the store then refuses to write.
    EXPECT_NE(error, PerPrinterOK);
    EXPECT_EQ(forMissing.StoreStr(u"PortName", u"LPT1:"), PerPrinterErrUnusable);
}

TEST_F(PerCISTest, ValuesSurviveAcrossProcesses)
{
    // The children write first and this process reads, through machine_, which was already open,
    // and through a store opened afterwards.
    ASSERT_EQ(c32test::RunChild(u"store-word machine FromChild 1234"), 0);
    ASSERT_EQ(c32test::RunChild(u"store-word QuickSets FromChild 77"), 0);
    EXPECT_EQ(machine_.RetrieveWord(u"FromChild"), 1234);
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting quickSets(error, u"QuickSets", c32test::kComboPrinter);
    EXPECT_EQ(quickSets.RetrieveWord(u"FromChild"), 77);

    ASSERT_EQ(machine_.StoreWord(u"FromParent", 42), PerPrinterOK);
    EXPECT_EQ(c32test::RunChild(u"read-word machine FromParent"), 42);
    // The value was stored per machine only, so the same name in another kind of store reads as 0.
    EXPECT_EQ(c32test::RunChild(u"read-word Watermarks FromParent"), 0);
}

} // namespace
