// DrvDeviceCapabilities: the answers of each index, and the ready media of the tray table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inc/monitor.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/entry/ready_media.h"

namespace qx::driverui::test {
namespace {

// Checks the capability answers of an installed QX7 printer through the exported entry point. The
// fixture sets the country, installs and opens the printer, and Ask sends each query with that
// handle and name. Without a DEVMODE the answers come from the printer's own record; tests that
// need particular settings pass a changed copy of the defaults. The ready media test drives its
// answers through the TrayFormTable value, which StoreTrayTable writes and TearDown removes.
constexpr DWORD kNoAnswer = 0xFFFFFFFF;

class DeviceCapabilitiesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The country goes first so that it is in place when adding the printer runs its printer
        // event.
        SetCountry(1);
        InstallPrinter(kQx7Printer, kQx7Model);
        // Writing and deleting printer data needs a handle with administrative access.
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(kQx7Printer, &printer_, &access));
    }
    void TearDown() override
    {
        // Removing the table while the handle is still open keeps one test's trays out of the
        // next.
        DeletePrinterDataW(printer_, u"TrayFormTable");
        ClosePrinter(printer_);
        SetCountry(0);
    }

    DWORD Ask(WORD index, PVOID output = nullptr, DEVMODEW* devmode = nullptr)
    {
        return DrvDeviceCapabilities(printer_, name_, index, output, devmode);
    }

    // Entries are each closed by a zero and the list by one more: A:One and B:Two make 13
    // characters, stored as 26 bytes. The type is a parameter so that a test can store the same
    // bytes under a type the driver must refuse.
    void StoreTrayTable(const std::vector<std::u16string>& entries, DWORD type = REG_MULTI_SZ)
    {
        std::u16string table;
        for (const std::u16string& entry : entries)
            table += entry + u'\0';
        table += u'\0';
        ASSERT_EQ(SetPrinterDataW(printer_, u"TrayFormTable", type, reinterpret_cast<const BYTE*>(table.data()),
                                  static_cast<DWORD>(table.size() * sizeof(char16_t))),
                  ERROR_SUCCESS);
    }

    // The text that stands for a tray without a form, loaded from the driver's strings so that the
    // test follows their wording.
    static std::u16string NoForm()
    {
        WCHAR text[64] = {};
        Monitor::MonLoadString(2112, text, 64);
        return text;
    }

    HANDLE printer_ = nullptr;
    // A writable copy of kQx7Printer, because the entry point takes a non-const name.
    WCHAR name_[16] = u"UI QX7";
};

TEST_F(DeviceCapabilitiesTest, PlainAnswers)
{
    struct Case {
        WORD index;
        DWORD answer;
    };
    // No output buffer is passed, so list indexes such as DC_BINS give their counts. The indexes
    // expecting kNoAnswer include known ones the driver leaves unanswered as well as 99, which has
    // no case at all.
    for (const Case c : {Case{DC_FIELDS, 0x0780FF0F}, Case{DC_SIZE, 220}, Case{DC_EXTRA, 1288}, Case{DC_VERSION, 0x401},
                         Case{DC_DRIVER, 0x4008}, Case{DC_DUPLEX, 0}, Case{DC_FILEDEPENDENCIES, 0}, Case{DC_TRUETYPE, 1},
                         Case{DC_COPIES, 999}, Case{DC_EMF_COMPLIANT, 1}, Case{DC_PRINTRATEUNIT, 1},
                         Case{DC_PRINTRATE, 12}, Case{DC_PRINTRATEPPM, 12}, Case{DC_COLLATE, 1}, Case{DC_STAPLE, 0},
                         Case{DC_COLORDEVICE, 1}, Case{DC_NUP, 6}, Case{DC_ENUMRESOLUTIONS, 1}, Case{DC_PERSONALITY, 1},
                         Case{DC_ORIENTATION, 270}, Case{DC_BINADJUST, kNoAnswer}, Case{DC_PRINTERMEM, kNoAnswer},
                         Case{DC_DATATYPE_PRODUCED, kNoAnswer}, Case{99, kNoAnswer}, Case{DC_BINS, 5}}) {
        EXPECT_EQ(Ask(c.index), c.answer) << c.index;
    }
}

TEST_F(DeviceCapabilitiesTest, ResolutionsAndExtentsFollowTheRecord)
{
    PRIVDEVMODE record = Defaults(kQx7Printer);
    // The extent is measured in dots and converted back, and the fraction is cut: 2362 * 254 / 600
    // is 999.9 and becomes 999.
    record.pdmXRes = 600;
    record.pdmYRes = 600;
    // 2362 x 3496 dots at 600 dpi in tenths of a millimetre.
    EXPECT_EQ(Ask(DC_MINEXTENT, nullptr, &record.dm), 999u | (1479u << 16));
    LONG pair[2] = {};
    // With a buffer, DC_ENUMRESOLUTIONS recalculates the pair, so the media type and quality are
    // set before asking.
    record.pdmMediaType = 53259;
    record.pdmPrintQuality = 2;
    EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS, pair, &record.dm), 1u);
    EXPECT_EQ(pair[0], 600);
    EXPECT_EQ(pair[1], 600);
}

TEST_F(DeviceCapabilitiesTest, PapersAndBinsComeWithTheirCodesSizesAndNames)
{
    // The count comes first, as a real caller would ask, and sizes every buffer below; each
    // filling call must return it again.
    const DWORD count = Ask(DC_PAPERS);
    ASSERT_EQ(count, 17u);
    std::vector<WORD> codes(count);
    EXPECT_EQ(Ask(DC_PAPERS, codes.data()), count);
    // Codes 1 and 9 are the standard DEVMODE values for Letter and A4.
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[2], 9);
    std::vector<POINT> sizes(count);
    EXPECT_EQ(Ask(DC_PAPERSIZE, sizes.data()), count);
    EXPECT_EQ(sizes[0].x, 2159); // Letter, 2550 x 3300 dots at 300 dpi
    EXPECT_EQ(sizes[0].y, 2794);
    std::vector<WCHAR> names(count * 64);
    EXPECT_EQ(Ask(DC_PAPERNAMES, names.data()), count);
    EXPECT_NE(names[0], 0);
    std::vector<WORD> bins(5);
    EXPECT_EQ(Ask(DC_BINS, bins.data()), 5u);
    EXPECT_EQ(bins[0], 7); // bit 31, the default bin, first
    std::vector<WCHAR> binNames(5 * 24);
    EXPECT_EQ(Ask(DC_BINNAMES, binNames.data()), 5u);
    EXPECT_NE(binNames[0], 0);
}

TEST_F(DeviceCapabilitiesTest, ReadyMediaAreTheDistinctFormsOfTheTrays)
{
    const std::u16string none = NoForm();
    // An empty text would turn the third tray of the first case into an entry with nothing after
    // its colon, which is a different test.
    ASSERT_FALSE(none.empty());
    struct Case {
        const char* name;
        std::vector<std::u16string> table;
        DWORD type;
        std::vector<std::u16string> forms;
    };
    // The first case shows that forms are compared without regard to case, the first spelling is
    // kept and the no-form text is dropped. The second has six distinct forms and a repeat, of
    // which only the first five are reported.
    const Case cases[] = {
        {"repeated form", {u"Tray 1:Letter", u"Tray 2:letter", u"Tray 3:" + none}, REG_MULTI_SZ, {u"Letter"}},
        {"six forms", {u"A:One", u"B:Two", u"C:Three", u"D:Four", u"E:Five", u"F:Six", u"G:Two"}, REG_MULTI_SZ,
         {u"One", u"Two", u"Three", u"Four", u"Five"}},
        {"not a multi-string", {u"Tray 1:Letter"}, REG_SZ, {}},
        {"no colon", {u"Tray 1 Letter"}, REG_MULTI_SZ, {}},
    };
    for (const Case& c : cases) {
        StoreTrayTable(c.table, c.type);
        // One element more than the slots need, all filled with a marker, so that a write past the
        // end shows up in the last element.
        std::vector<WCHAR> slots(kReadyMediaSlots * kReadyMediaNameChars + 1, u'#');
        EXPECT_EQ(Ask(DC_MEDIAREADY), c.forms.size()) << c.name;
        EXPECT_EQ(Ask(DC_MEDIAREADY, slots.data()), c.forms.size()) << c.name;
        for (size_t i = 0; i < c.forms.size(); ++i)
            EXPECT_EQ(std::u16string(slots.data() + i * kReadyMediaNameChars), c.forms[i]) << c.name;
        EXPECT_EQ(slots.back(), u'#') << c.name; // nothing past the five slots
    }
    // With the value gone altogether, the answer is a count of 0 and not an error.
    DeletePrinterDataW(printer_, u"TrayFormTable");
    EXPECT_EQ(Ask(DC_MEDIAREADY), 0u);
}

} // namespace
} // namespace qx::driverui::test
