// Finding a model's data, loading its tables by exact size and refusing data that fails validation.
#include <gtest/gtest.h>

#include <vector>

#include "capdb/capdb_test_support.h"
#include "platform/win/message_box.h"

namespace qx::capdb::test {
namespace {

// A name matches its model without regard to case. Unknown, empty and null names fall back to the
// first model that has a name string, here 10300.
TEST(ModelSearchTest, ModelNamesPickTheirData)
{
    struct Case {
        const char16_t* name;
        WORD base;
    };
    const Case cases[] = {
        {kQx7Model, kQx7Base},
        {kQx5Model, kQx5Base},
        {u"kv qx5 PRINTER", kQx5Base},
        {u"Some Other Printer", kQx7Base}, // the first model present
        {u"", kQx7Base},
        {nullptr, kQx7Base},
    };
    for (const Case& c : cases) {
        // A string_view cannot be made from null, so the trace shows a substitute. The call below
        // still gets the null itself.
        const std::u16string_view name = c.name ? c.name : u"(null)";
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(VPCapabilities::FindPrinterBaseID(c.name), c.base);
    }
}

TEST(ModelSearchTest, WithoutModelStringsNoModelIsFound)
{
    ReplacedTables tables;
    // An empty string counts as no string, so this hides the QX7 model and the fallback moves on
    // to 10800.
    tables.SetString(kQx7Base, u"");
    EXPECT_EQ(VPCapabilities::FindPrinterBaseID(u"Some Other Printer"), kQx5Base);
    tables.SetString(kQx5Base, u"");
    // With both names blank even an exact model name finds nothing, and base 0 stands for that. An
    // object made in this state is refused with kLoadFailed.
    EXPECT_EQ(VPCapabilities::FindPrinterBaseID(kQx5Model), 0);
    const Capabilities none(kQx5Model);
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(none.error(), kLoadFailed);
}

TEST(LoadKVCTest, CopiesATableOfExactlyTheAskedSize)
{
    // One byte longer than the header and filled with 0xAA: the last byte shows an overrun, and a
    // first byte of 15 shows that the copy took place.
    std::vector<BYTE> header(sizeof(CAPHEADER) + 1, 0xAA);
    EXPECT_EQ(VPCapabilities::LoadKVC(kQx7Base, kCapSubHeader, header.data(), sizeof(CAPHEADER)), 1);
    EXPECT_EQ(header[0], 15);
    EXPECT_EQ(header.back(), 0xAA);
    // The buffer has room for this extra byte, so the refusal is about the table's size and a
    // wrong copy would still stay inside the buffer.
    EXPECT_EQ(VPCapabilities::LoadKVC(kQx7Base, kCapSubHeader, header.data(), sizeof(CAPHEADER) + 1), 0);
    EXPECT_EQ(VPCapabilities::LoadKVC(kQx7Base, kCapSubHeader, header.data(), sizeof(CAPHEADER) - 1), 0);
    // Base 0 is what FindPrinterBaseID returns when there is no model.
    EXPECT_EQ(VPCapabilities::LoadKVC(0, kCapSubHeader, header.data(), sizeof(CAPHEADER)), 0);
    EXPECT_EQ(VPCapabilities::LoadKVC(kQx7Base, kCapSubHeader, nullptr, sizeof(CAPHEADER)), 0);
    EXPECT_EQ(VPCapabilities::LoadKVC(kQx7Base, 14, header.data(), sizeof(CAPHEADER)), 0);
}

// Each table one byte longer and one byte shorter than the header or the record says.
TEST(TableSizeTest, ATableOfAnyOtherSizeIsNotLoaded)
{
    struct Case {
        const char* what;
        WORD subId;
        // The loaders disagree on success: LoadTable and FillEscapeInfo return 0 for it, the
        // others a non-zero value. The lambdas turn the first two around so that all cases can be
        // checked alike.
        int (*loads)(VPCapabilities&); // non-zero when the table was had
    };
    const Case cases[] = {
        {"paper table", kCapSubPapers, [](VPCapabilities& c) { return int{c.LoadTable(kPaperTable) == 0}; }},
        {"media table", kCapSubMedia, [](VPCapabilities& c) { return int{c.LoadTable(kMediaTable) == 0}; }},
        {"print modes", kCapSubPrintModes, [](VPCapabilities& c) { return int{c.LoadTable(kPrintModeTable) == 0}; }},
        {"binary directory", kCapSubBinaryResources,
         [](VPCapabilities& c) { return int{c.LoadTable(kBinaryTable) == 0}; }},
        {"escape table", kCapSubEscapeTable,
         [](VPCapabilities& c) {
             // FillEscapeInfo fills the rows and the blob in one call, so this case and the next
             // make the same request. They differ only in which of the two tables gets the wrong
             // size.
             std::vector<EscapeEntry> table(kEscapeRowCount);
             std::vector<BYTE> blob(509);
             return int{c.FillEscapeInfo(table.data(), blob.data()) == 0};
         }},
        {"escape blob", kCapSubEscapeBlob,
         [](VPCapabilities& c) {
             std::vector<EscapeEntry> table(kEscapeRowCount);
             std::vector<BYTE> blob(509);
             return int{c.FillEscapeInfo(table.data(), blob.data()) == 0};
         }},
        {"hidden menu", kCapSubHackerMenu,
         [](VPCapabilities& c) {
             // The size asked for is the one the object reports, so changing the table alone makes
             // the two disagree.
             std::vector<BYTE> menu(c.GetHackerMenuInfoByteSize());
             return c.LoadHackerMenuInfo(menu.data(), static_cast<DWORD>(menu.size()));
         }},
        {"tray paper sizes", kCapSubTrayPaperSizes,
         [](VPCapabilities& c) {
             BYTE tray[3] = {};
             return c.LoadTrayInfo_PaperSize(tray, c.GetTrayInfo_PaperSize_ByteSize());
         }},
        {"tray paper types", kCapSubTrayPaperTypes,
         [](VPCapabilities& c) {
             BYTE tray[3] = {};
             return c.LoadTrayInfo_PaperType(tray, c.GetTrayInfo_PaperType_ByteSize());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The unchanged tables must load first. Otherwise a lambda that failed for some other
            // reason would pass the size checks below.
            Capabilities qx7(kQx7Model);
            EXPECT_NE(c.loads(*qx7.get()), 0);
        }
        for (const int change : {+1, -1}) {
            SCOPED_TRACE(change);
            ReplacedTables tables;
            std::vector<BYTE>& bytes = tables.Bytes(kQx7Base + c.subId);
            // A change of -1 becomes the largest size_t and the sum wraps round to one less, so a
            // size of 100 gives 99. Growing appends a zero byte.
            bytes.resize(bytes.size() + change);
            // Made after the change and destroyed before the tables, so the changed bytes are in
            // place for its whole life.
            Capabilities qx7(kQx7Model);
            // A wrong size in one of these tables does not stop the object from being made; it
            // shows only when that table is asked for.
            ASSERT_NE(qx7.get(), nullptr);
            EXPECT_EQ(c.loads(*qx7.get()), 0);
        }
    }
}

TEST(TableSizeTest, AFixedTableOfAnyOtherSizeFailsTheObject)
{
    // These three are needed to make the object at all, so a wrong size leaves no object. The
    // error is kLoadFailed; kInvalidData is kept for tables of the right size with wrong contents.
    for (const WORD subId : {kCapSubHeader, kCapSubDeviceInfo, kCapSubUISettings}) {
        for (const int change : {+1, -1}) {
            SCOPED_TRACE(testing::Message() << "sub id " << subId << " changed by " << change);
            ReplacedTables tables;
            std::vector<BYTE>& bytes = tables.Bytes(kQx7Base + subId);
            bytes.resize(bytes.size() + change);
            const Capabilities qx7(kQx7Model);
            EXPECT_EQ(qx7.get(), nullptr);
            EXPECT_EQ(qx7.error(), kLoadFailed);
        }
    }
}

TEST(TableSizeTest, AHeaderWhoseByteSizeIsNotItsRowsIsRefused)
{
    // One more paper row in the table and in the byte size, but not in the count: loading
    // those bytes would overrun the rows made for the count.
    ReplacedTables tables;
    std::vector<BYTE>& papers = tables.Bytes(kQx7Base + kCapSubPapers);
    papers.resize(papers.size() + sizeof(PAPERENTRY));
    tables.EditRow<CAPHEADER>(kQx7Base + kCapSubHeader, 0, [](CAPHEADER& header) {
        // The cast brings the sum back to a WORD, since adding sizeof widens it. The row count is
        // left as it was, so table and byte size agree and only a check against the count can
        // refuse the load.
        header.papers.wByteSize = static_cast<WORD>(header.papers.wByteSize + sizeof(PAPERENTRY));
    });
    Capabilities qx7(kQx7Model);
    ASSERT_NE(qx7.get(), nullptr);
    EXPECT_EQ(qx7->LoadTable(kPaperTable), kLoadFailed);
}

TEST(TableSizeTest, AFailedLoadIsTriedAgainNextTime)
{
    ReplacedTables tables;
    std::vector<BYTE>& media = tables.Bytes(kQx7Base + kCapSubMedia);
    // The copy has to be taken before pop_back, because media refers to the very bytes that are
    // served.
    const std::vector<BYTE> stored = media;
    media.pop_back();
    Capabilities qx7(kQx7Model);
    EXPECT_EQ(qx7->LoadTable(kMediaTable), kLoadFailed);
    // Without its table a lookup reports -1, the index for not found.
    EXPECT_EQ(qx7->GetMediaIndex(0x1111), -1);
    // The object stays the same and only the served bytes are put right, so the success below
    // means that the earlier failure was not remembered.
    tables.Bytes(kQx7Base + kCapSubMedia) = stored;
    EXPECT_EQ(qx7->LoadTable(kMediaTable), 0);
    EXPECT_EQ(qx7->GetMediaIndex(0x1111), 5);
}

TEST(InvalidDataTest, WrongVersionSizesOrMagicsFailTheObjectWithOneBox)
{
    struct Case {
        const char* what;
        // Both edits run for each case, and the one that does not apply leaves its record as it
        // is. The tables keep their true size, so they load and it is the check of their contents
        // that refuses them.
        void (*spoilHeader)(CAPHEADER&);
        void (*spoilDevice)(DEVICEINFO&);
    };
    const Case cases[] = {
        {"version", [](CAPHEADER& h) { h.wVersion = 14; }, [](DEVICEINFO&) {}},
        {"header size", [](CAPHEADER& h) { h.wHeaderSize = 47; }, [](DEVICEINFO&) {}},
        {"device size", [](CAPHEADER& h) { h.deviceInfo.wByteSize = 1053; }, [](DEVICEINFO&) {}},
        {"UI size", [](CAPHEADER& h) { h.uiSettings.wByteSize = 61; }, [](DEVICEINFO&) {}},
        {"leading magic", [](CAPHEADER&) {}, [](DEVICEINFO& d) { d.dwLeadingMagic = 0x87654320; }},
        {"trailing magic", [](CAPHEADER&) {}, [](DEVICEINFO& d) { d.dwTrailingMagic = 0x78563412; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplacedTables tables;
        tables.EditRow<CAPHEADER>(kQx7Base + kCapSubHeader, 0, c.spoilHeader);
        tables.EditRow<DEVICEINFO>(kQx7Base + kCapSubDeviceInfo, 0, c.spoilDevice);
        // Cleared just before the object is made, so that the box and the stored error can only
        // come from this case.
        ClearMessageBoxJournal();
        ClearLastError();
        const Capabilities qx7(kQx7Model);
        EXPECT_EQ(qx7.get(), nullptr);
        EXPECT_EQ(qx7.error(), kInvalidData);
        const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].text, u"Invalid KVC file");
        EXPECT_EQ(boxes[0].caption, u"VPCapabilities");
        EXPECT_EQ(boxes[0].type, MB_OK);
        EXPECT_EQ(boxes[0].answer, IDOK); // nobody to ask: the default, without waiting
        const LastError last = ReadLastError();
        // The code is stored as a DWORD, while the constant is compared as a LONG, so the cast
        // keeps both sides signed.
        EXPECT_EQ(static_cast<LONG>(last.code), kInvalidData);
        // All six faults are stored with the same line, so it does not tell them apart.
        EXPECT_EQ(last.line, 206);
    }
}

} // namespace
} // namespace qx::capdb::test
