// The user's custom paper sizes joining the paper table of a model that allows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "capdb/capdb_test_support.h"
#include "inc/monitor.h"
#include "platform/win/message_box.h"

namespace qx::capdb::test {
namespace {

constexpr WORD kPortraitOrientation = 1;

class CustomPaperTest : public testing::Test {
protected:
    // The unchanged QX7 has no custom sizes, so the flag is set in its table first. The object is
    // made last, when the table and the user's papers are ready.
    CustomPaperTest()
    {
        tables_.EditRow<UISETTINGS>(kQx7Base + kCapSubUISettings, 0,
                                    [](UISETTINGS& ui) { ui.dwUIFlags |= kUICustomSizes; });
        StoreCustomPaper(0, u"Poster", 2000, 3000, 50);
        StoreCustomPaper(1, u"Banner", 1200, 5000, 51);
        StoreCustomPaperCount(2);
        ClearMessageBoxJournal();
        qx7_ = std::make_unique<Capabilities>(kQx7Model);
    }
    // Only the count is reset. The two papers stay stored but lie outside it, so other tests that
    // use this printer see none.
    ~CustomPaperTest() override { StoreCustomPaperCount(0); }

    std::vector<DWORD> Papers()
    {
        // The list is asked for anew on each call, so tests can change the store in between.
        PAPERLIST list{};
        EXPECT_EQ((*qx7_)->GetPaperList(&list), 0);
        return std::vector<DWORD>(list.dwPaperIds, list.dwPaperIds + list.wCount);
    }

    // Declared before qx7_ and so destroyed after it, which keeps the changed tables active for
    // the object's whole life.
    ReplacedTables tables_;
    std::unique_ptr<Capabilities> qx7_;
};

using PaperIds = std::vector<DWORD>;

TEST_F(CustomPaperTest, TheUsersSizesTakeThePlaceOfTheUserDefinedRow)
{
    // Codes 50 and 51 appear as ids 38 and 39, each 12 less, at the end of the list. The
    // user-defined row 35 is not listed.
    EXPECT_EQ(Papers(), (PaperIds{0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 29, 30, 38, 39}));
    StoreCustomPaperCount(1);
    // Banner is still stored, but a count of 1 covers only set 0.
    EXPECT_EQ(Papers(), (PaperIds{0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 29, 30, 38}));
    EXPECT_EQ((*qx7_)->GetCustomPaperNumber(), 1);
}

TEST_F(CustomPaperTest, AMissingRecordDropsEveryCustomRow)
{
    // Sets 0 and 1 exist and set 2 does not. That one gap takes 38 and 39 out as well, so the list
    // ends with the model's own papers.
    StoreCustomPaperCount(3);
    EXPECT_EQ(Papers(), (PaperIds{0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 29, 30}));
}

TEST_F(CustomPaperTest, GeometryOfAUsersSize)
{
    PAPERFORMAT format{};
    // Id 38 is code 50, Poster. The size arguments are 0 because width and height come from the
    // stored record.
    ASSERT_EQ((*qx7_)->GetPaperFormat(&format, 38, 300, 300, kPortraitOrientation, 0, 0, 0, 0), 0);
    EXPECT_EQ(+format.dwWidth, 2000u);
    EXPECT_EQ(+format.dwHeight, 3000u);
    EXPECT_EQ(+format.wLeftMargin, 60);
    EXPECT_EQ(+format.wRightMargin, 60);
    EXPECT_EQ(+format.wTopMargin, 35);
    EXPECT_EQ(+format.wBottomMargin, 150);
    // The user-defined size itself is now the pattern row.
    ASSERT_EQ((*qx7_)->GetPaperFormat(&format, 35, 300, 300, kPortraitOrientation, 2400, 3600, 0, 0), 0);
    EXPECT_EQ(+format.dwWidth, 2400u);
    EXPECT_TRUE(MessageBoxJournal().empty());
}

TEST_F(CustomPaperTest, ASizeNotStoredKeepsTheArgumentsAndSaysSo)
{
    PAPERFORMAT format{};
    // Id 40 is code 52, which no stored paper has. The call still returns 0 and uses the caller's
    // 1500 by 2000, so the box is the only sign of the missing size.
    ASSERT_EQ((*qx7_)->GetPaperFormat(&format, 40, 300, 300, kPortraitOrientation, 1500, 2000, 0, 0), 0);
    EXPECT_EQ(+format.dwWidth, 1500u);
    EXPECT_EQ(+format.dwHeight, 2000u);
    const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    // The function's name is the text and the message is the caption, not the other way round.
    EXPECT_EQ(boxes[0].text, u"GetPaperFormat");
    EXPECT_EQ(boxes[0].caption, u"did not find size from registry");
}

TEST_F(CustomPaperTest, ConversionsOfStoredSizesOnly)
{
    struct Case {
        WORD kind;
        WORD value;
        LONG status;
        WORD expected;
    };
    // For stored code 50, 50 + 256 is DEVMODE 306 and 50 + 416 is string 466. DEVMODE 308 would be
    // code 52, which is not stored and so unknown, while id 35 still converts although the list
    // leaves it out.
    const Case cases[] = {
        {5, 38, 0, 306}, {7, 39, 0, 467}, {10, 466, 0, 38},  {6, 307, 0, 39},
        {8, 466, 0, 306}, {9, 306, 0, 466}, {6, 308, kPaperUnknown, 0}, {5, 35, 0, 303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        WORD converted = 0;
        EXPECT_EQ((*qx7_)->ConvertPaperSizes(c.kind, c.value, &converted), c.status);
        EXPECT_EQ(converted, c.expected);
    }
}

TEST_F(CustomPaperTest, NamesOfCustomSizes)
{
    WCHAR name[64] = {};
    // String 466 is 416 + 50, so the paper with code 50 supplies the name, and the result is its
    // length: 6 for Poster.
    EXPECT_EQ(Monitor::MonLoadPrinterString(kTestPrinter, 466, name, 64), 6);
    EXPECT_EQ(std::u16string(name), u"Poster");
    Monitor::MonLoadPrinterString(kTestPrinter, 467, name, 64);
    EXPECT_EQ(std::u16string(name), u"Banner");
    WCHAR generic[64] = {};
    // String 470 would be code 54, which is not stored, so the general string 463 is given in its
    // place.
    const WORD length = Monitor::MonLoadPrinterString(kTestPrinter, 470, name, 64);
    EXPECT_EQ(length, Monitor::MonLoadString(463, generic, 64));
    EXPECT_EQ(std::u16string(name), std::u16string(generic));
    EXPECT_GT(length, 0);
    // The cast gives both list elements one pointer type; a bare nullptr would keep the compiler
    // from deducing the list's type.
    for (const char16_t* other : {u"Other Printer", static_cast<const char16_t*>(nullptr)}) {
        Monitor::MonLoadPrinterString(other, 466, name, 64);
        EXPECT_EQ(std::u16string(name), std::u16string(generic)) << "another printer's papers are not the user's of this one";
    }
}

// The user keeps custom papers per printer: another printer of the same model lists none of them.
TEST_F(CustomPaperTest, AnotherPrinterHasNoneOfThisPrintersSizes)
{
    // The changed tables are still active, so this object allows custom sizes too and differs only
    // in the printer's name.
    const Capabilities other(kQx7Model, u"Other Printer");
    EXPECT_EQ(other->GetCustomPaperNumber(), 0);
    PAPERLIST list{};
    ASSERT_EQ(other->GetPaperList(&list), 0);
    const std::vector<DWORD> ids(list.dwPaperIds, list.dwPaperIds + list.wCount);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 38u), 0);
    WORD converted = 0;
    // The same conversion gives 306 for the test printer, so what is known depends on the printer
    // and not on the model.
    EXPECT_EQ(other->ConvertPaperSizes(5, 38, &converted), kPaperUnknown);
}

} // namespace
} // namespace qx::capdb::test
