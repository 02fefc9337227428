// Paper lists by selector, bins, custom-size limits, the country's default paper.
#include <gtest/gtest.h>

#include <vector>

#include "capdb/capdb_test_support.h"
#include "common/c32/csosinfo.h"
#include "platform/store/registry.h"

namespace qx::capdb::test {
namespace {

// Asks for one list and returns its ids in the order given. It also checks for its callers that
// the selector is unchanged and the slots after the last id are zero. It uses EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::vector<DWORD> PaperList(VPCapabilities& capabilities, WORD selector)
{
    PAPERLIST list{};
    // Filled with a non-zero pattern, so the zeros checked below must have been written by the
    // call.
    std::fill(std::begin(list.dwPaperIds), std::end(list.dwPaperIds), 0xEEEEEEEE);
    list.wSelector = selector;
    EXPECT_EQ(capabilities.GetPaperList(&list), 0);
    EXPECT_EQ(+list.wSelector, selector);
    for (size_t unused = list.wCount; unused < kPaperListMaxIds; ++unused)
        EXPECT_EQ(+list.dwPaperIds[unused], 0u);
    return std::vector<DWORD>(list.dwPaperIds, list.dwPaperIds + list.wCount);
}

using Ids = std::vector<DWORD>;

// Order counts, since whole vectors are compared. In the pair lists, equal positions of the first
// and second lists belong together: 0x0001 and 0x8001 give 0/20, 3/21, 5/22 and 22/3. QX5 has no
// 20, 21 or 22 but still lists them, because it holds the other id of each pair. A selector such
// as 0x1234 gives the full list, which leaves out the zero-margin variants.
TEST(PaperListTest, BySelector)
{
    Capabilities qx7(kQx7Model);
    Capabilities qx5(kQx5Model);
    struct Case {
        const char* what;
        VPCapabilities* model;
        WORD selector;
        Ids expected;
    };
    const Case cases[] = {
        {"QX7 sheet pairs, first", qx7.get(), 0x0001, {0, 3, 5, 22}},
        {"QX7 sheet pairs, second", qx7.get(), 0x8001, {20, 21, 22, 3}},
        {"QX5 lists a pair when either id is there", qx5.get(), 0x8001, {20, 21, 22, 3}},
        {"QX7 small sheet pairs", qx7.get(), 0x0020, {27, 4, 5, 0, 3}},
        {"QX7 small sheet pairs, second", qx7.get(), 0x8020, {0, 3, 22, 20, 21}},
        {"QX7 class 2", qx7.get(), 0x0002, {0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 29, 30}},
        {"QX7 class 4 without Tabloid and A3", qx7.get(), 0x0004, {0, 3}},
        {"QX7 class 0x8010", qx7.get(), 0x8010, {0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23}},
        {"QX7 class 1024", qx7.get(), 0x0400, {0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 35}},
        {"QX7 without the largest sheets", qx7.get(), 0x0300, {0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 35}},
        {"QX7 every paper", qx7.get(), 0x0000,
         {0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 29, 30, 35}},
        {"QX5 class 0x8002", qx5.get(), 0x8002, {0, 3, 4, 5, 27, 2, 1, 13}},
        {"QX5 every paper", qx5.get(), 0x1234, {0, 3, 4, 5, 27, 2, 1, 13, 10, 11, 12, 14, 8, 33, 9, 7, 6, 32, 31, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PaperList(*c.model, c.selector), c.expected);
    }
    EXPECT_EQ(qx7->GetPaperList(nullptr), kMissing);
}

TEST(PaperListTest, Class4TakesTabloidAndA3WhenTheModelSaysSo)
{
    ReplacedTables tables;
    // The flag is added with an OR, so the other settings of the row stay. Ids 20 and 21 then
    // appear beside 0 and 3, not at the end.
    tables.EditRow<UISETTINGS>(kQx7Base + kCapSubUISettings, 0,
                               [](UISETTINGS& ui) { ui.dwUIFlags |= kUILargeLayoutPapers; });
    Capabilities qx7(kQx7Model);
    EXPECT_EQ(PaperList(*qx7.get(), 0x0004), (Ids{0, 20, 3, 21}));
}

// The list stops at its capacity and reports success. Repeated ids are not merged: QX7 lists 17
// different papers, fewer than the 20 that fit for QX5, so the copies are needed to fill the list.
TEST(PaperListTest, NeverMoreIdsThanTheListHolds)
{
    ReplacedTables tables;
    std::vector<BYTE>& papers = tables.Bytes(kQx7Base + kCapSubPapers);
    // A separate copy, because inserting a range of a vector into that same vector is undefined
    // and growth would move the source bytes.
    const std::vector<BYTE> firstRow(papers.begin(), papers.begin() + sizeof(PAPERENTRY));
    while (papers.size() < 60 * sizeof(PAPERENTRY))
        papers.insert(papers.end(), firstRow.begin(), firstRow.end());
    // The header holds the row count and the byte size of the table, so both have to change along
    // with the rows.
    tables.EditRow<CAPHEADER>(kQx7Base + kCapSubHeader, 0, [](CAPHEADER& header) {
        header.papers = {60, static_cast<WORD>(60 * sizeof(PAPERENTRY))};
    });
    Capabilities qx7(kQx7Model);
    EXPECT_EQ(PaperList(*qx7.get(), 0).size(), kPaperListMaxIds);
}

TEST(PaperBinsTest, TheDeviceRecordsBins)
{
    Capabilities qx7(kQx7Model);
    PAPERBININFO bins{};
    ASSERT_EQ(qx7->GetPaperBinInfo(&bins), 0);
    // The default bin is one of the bits of this mask, while the mask of entry 8 below shares no
    // bit with it.
    EXPECT_EQ(+bins.dwBinMask, 0xF0800000u);
    EXPECT_EQ(+bins.dwDefaultBin, 0x80000000u);
    EXPECT_EQ(+bins.bins[2].sDevModeBin, 4);
    EXPECT_EQ(+bins.bins[2].wStringId, 355);
    EXPECT_EQ(+bins.bins[8].dwBinMask, 0x0000FFFFu);
    EXPECT_EQ(qx7->GetPaperBinInfo(nullptr), kMissing);
}

// The horizontal resolution scales the widths and the vertical one the heights. At 600 by 150,
// 1181 to 3900 doubles to 2362 to 7800, and 1748 to 5700 halves to 874 to 2850.
TEST(CustomPaperRangeTest, LimitsOfTheModelAtAResolution)
{
    Capabilities qx7(kQx7Model);
    Capabilities qx5(kQx5Model);
    struct Case {
        VPCapabilities* model;
        WORD x;
        WORD y;
        PAPERRANGE expected;
    };
    const Case cases[] = {
        {qx7.get(), 300, 300, {1181, 3900, 1748, 5700}},
        {qx7.get(), 600, 150, {2362, 7800, 874, 2850}},
        {qx5.get(), 300, 300, {900, 2550, 1500, 4200}},
        {qx5.get(), 2400, 75, {7200, 20400, 375, 1050}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y);
        PAPERRANGE range{};
        ASSERT_EQ(c.model->GetCustomPaperRange(&range, c.x, c.y), 0);
        EXPECT_EQ(+range.wMinWidth, +c.expected.wMinWidth);
        EXPECT_EQ(+range.wMaxWidth, +c.expected.wMaxWidth);
        EXPECT_EQ(+range.wMinHeight, +c.expected.wMinHeight);
        EXPECT_EQ(+range.dwMaxHeight, +c.expected.dwMaxHeight);
    }
}

TEST(CustomPaperRangeTest, AnUnsupportedResolutionIsLogged)
{
    Capabilities qx7(kQx7Model);
    ClearLastError();
    PAPERRANGE range{};
    // One bad axis is enough: 300 is accepted across, 100 down is not.
    EXPECT_EQ(qx7->GetCustomPaperRange(&range, 300, 100), kBadResolution);
    EXPECT_EQ(ReadLastError().line, 2034);
    EXPECT_EQ(qx7->GetCustomPaperRange(nullptr, 300, 300), kMissing);
}

TEST(RenderListScaleTest, ScaleOfAPaper)
{
    Capabilities qx7(kQx7Model);
    EXPECT_EQ(qx7->GetNumRPLScale(0), 10);
    // An unknown paper gets the scale 10 without any error, so a caller cannot tell it from a
    // stored 10.
    EXPECT_EQ(qx7->GetNumRPLScale(49), 10); // no such paper
    ReplacedTables tables;
    tables.EditRow<PAPERENTRY>(kQx7Base + kCapSubPapers, 1, [](PAPERENTRY& paper) { paper.wRenderListScale = 7; });
    // A second object, opened after the edit. Row 1 of the table is paper 20.
    Capabilities changed(kQx7Model);
    EXPECT_EQ(changed->GetNumRPLScale(20), 7);
}

// Writes the user's country code to the registry, or removes it when given null, so that the next
// call of DefaultPaperSize reads it.
class CountrySetting {
public:
    explicit CountrySetting(const char16_t* country)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (country != nullptr) {
            // The size of a REG_SZ value is in bytes and includes the terminator: "49" takes 6
            // bytes, "123456" takes 14.
            const auto bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(country) + 1) * 2);
            RegSetValueExW(key, u"iCountry", 0, REG_SZ, reinterpret_cast<const BYTE*>(country), bytes);
        } else {
            // The result is not checked, as the value may already be absent.
            RegDeleteValueW(key, u"iCountry");
        }
        RegCloseKey(key);
    }
};

// The results are Windows paper codes, 1 for Letter and 9 for A4, not paper ids of the model
// tables, where 1 and 9 are other sizes. Codes 50 to 59 are bracketed by 49 and 60; an absent,
// zero or non-numeric value falls back to Letter.
TEST(DefaultPaperSizeTest, LetterOrA4ByCountry)
{
    struct Case {
        const char16_t* country;
        WORD expected;
    };
    const Case cases[] = {{u"1", 1},  {u"2", 1},   {u"49", 9},  {u"50", 1},    {u"59", 1},
                          {u"60", 9}, {u"500", 1}, {u"599", 1}, {u"44", 9},    {nullptr, 1},
                          {u"0", 1},  {u"3", 9},   {u"x", 1},   {u"123456", 1}}; // longer than 10 bytes: unreadable
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country ? std::string(c.country, c.country + std::char_traits<char16_t>::length(c.country))
                               : std::string("absent"));
        const CountrySetting setting(c.country);
        // With an Asian-language shell the answer is A4 whatever the country, so the expected
        // value depends on the machine running the test.
        EXPECT_EQ(VPCapabilities::DefaultPaperSize(), IsAsianLanguageShellPresent() ? 9 : c.expected);
    }
}

} // namespace
} // namespace qx::capdb::test
