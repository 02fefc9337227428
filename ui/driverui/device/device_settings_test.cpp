// The device settings page opened as the printer folder opens a printer's properties, driven
// and closed by script through the common property sheet: the tray forms and options it shows
// and what it stores as printer data.
#include "ui/driverui/device/device_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/c32/csperprinter.h"
#include "inc/vp_cap.h"
#include "platform/spool/device_property_sheets.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/module/module.h"
#include "platform/win/code_page.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/driverui_test_support.h"

namespace qx::driverui::test {
namespace {

using qx::compstui::OptionControlId;

// Opens the property sheet on one installed printer, works its controls through steps run on idle
// turns, and then compares the printer data left behind with exact strings. The sheet is modal, so
// a test's last step has to close it before Open can return. DeviceSettingsTest supplies the
// printer handle and the helpers that find controls by item position. DeviceItemsTest builds on it
// but shows no window: it fills a block from chosen flags and calls the table functions on it
// directly. The tests share the printer's stored data, which SetUp clears first.
const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

// Item indexes on the QX7 page: the tray header, three trays, the options header, the duplex unit.
constexpr int kFirstTray = 1;
// A position in the item array, which OptionControlId takes, and not the DMPubID of the item. The
// headers sit at 0 and 4 because the model has three trays; another tray would move the duplex
// unit to 6.
constexpr int kDuplexItem = 5;

// Adds one zero, which ends a REG_SZ. Nested calls give a REG_MULTI_SZ: the inner call ends each
// string and the outer one adds the final zero, so "A4" becomes four characters, two of them
// zeros.
std::u16string MultiString(std::u16string_view text) { return std::u16string(text) + u'\0'; }

class DeviceSettingsTest : public testing::Test {
protected:
    // Deleting a value that does not exist is the normal case here, so the results of the
    // deletions are not checked.
    void SetUp() override
    {
        qx::window::ResetForTest();
        InstallPrinter(kQx7Printer, kQx7Model);
        ASSERT_TRUE(OpenPrinterW(name_, &printer_, &admin_));
        // The printer is shared by the tests: each starts without device settings.
        for (const DeviceOptionEntry& option : kDeviceOptions)
            DeletePrinterDataW(printer_, option.valueName);
        // With no stored table, the page builds one from its default selections and writes it
        // while opening.
        DeletePrinterDataW(printer_, u"TrayFormTable");
        DeletePrinterDataExW(printer_, u"DsDriver", u"printMediaReady");
        // Withdrawn from the directory, the printer gets no update when settings are stored; a
        // test that counts updates has to publish it first.
        PRINTER_INFO_7W withdraw{nullptr, DSPRINT_UNPUBLISH};
        SetPrinterW(printer_, 7, reinterpret_cast<BYTE*>(&withdraw), 0);
    }
    void TearDown() override
    {
        ClosePrinter(printer_);
        qx::window::ResetForTest();
    }

    // Opens the printer's properties through the spooler's function, as the printer folder
    // does; each idle turn runs the next step on the page.
    LONG Open(std::vector<std::function<void(HWND frame, HWND page)>> steps, DWORD* result, HANDLE printer = nullptr)
    {
        // Captured by reference in the idle script, as are the steps. Both stay alive because the
        // property sheet call below returns only after the sheet is closed.
        size_t next = 0;
        qx::window::SetIdleScript([&](HWND frame) {
            // Returning false says that there is nothing to do on this turn, either because no
            // frame is open or because the steps have run out.
            if (!frame || next == steps.size())
                return false;
            // The index moves on before the step is called, so an idle turn that arose inside a
            // step would go to the next step and not repeat this one. A frame that has no child
            // yet gives the step a null page.
            steps[next++](frame, GetWindow(frame, GW_CHILD) ? FindPage(frame) : nullptr);
            return true;
        });
        // The handle passed here decides whether the page can be edited, since its access rights
        // apply to the writes made while the page loads.
        DEVICEPROPERTYHEADER header{sizeof header, 0, printer ? printer : printer_, name_};
        const LONG answer =
            CommonPropertySheetUIW(nullptr, &DevicePropertySheets, reinterpret_cast<LPARAM>(&header), result);
        // Catches a sheet that closed early: the expectations inside a skipped step would
        // otherwise go unnoticed.
        EXPECT_EQ(next, steps.size()) << "every step ran";
        return answer;
    }

    // Tells the page from the frame's other children, such as the OK button, by looking for the
    // label of item 0. Returns null when no child has it.
    static HWND FindPage(HWND frame)
    {
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, OptionControlId(0, 0)))
                return child;
        return nullptr;
    }

    // The search from -1 covers the whole list and ignores case. Index 0 is "Not Available" and a
    // failed search gives -1, so only an index above 0 is a real form. A failed assertion leaves
    // this helper alone; the step that called it goes on.
    static void ChooseForm(HWND page, int item, const char16_t* form)
    {
        const HWND combo = GetDlgItem(page, OptionControlId(item, 1));
        const auto index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(form));
        ASSERT_GT(index, 0) << "the tray offers the form";
        qx::window::Choose(combo, static_cast<int>(index));
    }

    // Part 0 of an item is its label. Parts 1 and up are its controls: the form list of a tray, or
    // the two buttons of an option.
    static std::u16string Label(HWND page, int item)
    {
        WCHAR text[128] = {};
        GetDlgItemTextW(page, OptionControlId(item, 0), text, 128);
        return text;
    }

    // Reads the text of the combo box itself, which is the form now selected for the tray.
    static std::u16string Chosen(HWND page, int item)
    {
        WCHAR text[128] = {};
        GetWindowTextW(GetDlgItem(page, OptionControlId(item, 1)), text, 128);
        return text;
    }

    // Returns every stored character, zeros included, so a comparison also checks how the value is
    // terminated. A failed read of whatever kind gives "<missing>". Without a key it reads the
    // printer's ordinary data, with one the data under that key.
    std::u16string Data(const char16_t* value, const char16_t* key = nullptr)
    {
        WCHAR bytes[300] = {};
        DWORD type = 0;
        DWORD size = 0;
        // The 600 bytes leave room for a full table of 512. The size comes back in bytes: "0000"
        // with its zero is 10 bytes and gives 5 characters.
        const DWORD status = key ? GetPrinterDataExW(printer_, key, value, &type, reinterpret_cast<BYTE*>(bytes), 600, &size)
                                 : GetPrinterDataW(printer_, value, &type, reinterpret_cast<BYTE*>(bytes), 600, &size);
        return status == ERROR_SUCCESS ? std::u16string(bytes, size / sizeof(WCHAR)) : u"<missing>";
    }

    // Writes exactly the characters given and adds no terminator, so the text must already carry
    // its zeros. This also lets a test store a malformed table.
    void Store(const char16_t* value, DWORD type, std::u16string_view text)
    {
        ASSERT_EQ(SetPrinterDataW(printer_, value, type, reinterpret_cast<const BYTE*>(text.data()),
                                  static_cast<DWORD>(text.size() * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    }

    // A writable array because OpenPrinterW takes a non-const string. It has to match the name
    // under which SetUp installs the printer.
    WCHAR name_[16] = u"UI QX7";
    // Full access is needed to write printer data and to change the directory state at level 7.
    PRINTER_DEFAULTSW admin_{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer_ = nullptr;
};

// Follows one edit from the controls to the stored values, including the list of ready media and
// the directory update.
TEST_F(DeviceSettingsTest, ThePageAssignsFormsToTraysAndStoresThemWithTheOptions)
{
    PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
    ASSERT_TRUE(SetPrinterW(printer_, 7, reinterpret_cast<BYTE*>(&publish), 0));
    // Counted after publishing, so that the difference at the end comes from the sheet alone.
    const DWORD updates = qx::spool::DirectoryUpdateCount();
    // A value that neither OK nor Cancel produces, so the checks below prove that the call wrote
    // the result.
    DWORD result = 7;
    const LONG answer = Open(
        {
            [](HWND frame, HWND page) {
                ASSERT_NE(page, nullptr);
                WCHAR caption[64] = {};
                GetWindowTextW(frame, caption, 64);
                EXPECT_EQ(std::u16string(caption), u"UI QX7 Properties") << "captioned from the printer's name";
                EXPECT_EQ(Label(page, kFirstTray), u"Middle Tray");
                EXPECT_EQ(Label(page, kFirstTray + 1), u"Upper Tray");
                EXPECT_EQ(Label(page, kFirstTray + 2), u"Lower Tray");
                EXPECT_EQ(Label(page, kDuplexItem), u"Duplex Unit (for 2-Sided Printing)");
                // Nothing is stored at this point, so each tray keeps its default selection, the
                // first entry of its list.
                for (int tray = 0; tray < 3; ++tray)
                    EXPECT_EQ(Chosen(page, kFirstTray + tray), u"Not Available");
                EXPECT_EQ(IsDlgButtonChecked(page, OptionControlId(kDuplexItem, 1)), BST_CHECKED) << "installed by default";
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, OptionControlId(kFirstTray, 1))));
                ChooseForm(page, kFirstTray, u"Letter");
                ChooseForm(page, kFirstTray + 1, u"A4");
                // Letter goes into a second tray on purpose: the table must name it twice and the
                // ready media once.
                ChooseForm(page, kFirstTray + 2, u"Letter");
                // Part 2 is the "not installed" button, which turns the duplex unit's stored value
                // from "0100" into "0000".
                qx::window::Click(GetDlgItem(page, OptionControlId(kDuplexItem, 2)));
            },
            [](HWND frame, HWND) {
                EXPECT_TRUE(qx::window::MatchesSnapshot(frame, kSnapshots / "device_settings"));
                qx::window::Click(GetDlgItem(frame, IDOK));
            },
        },
        &result);
    EXPECT_EQ(answer, CPSUI_OK);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    // The table has an entry for each tray in page order, with the form names as the lists spell
    // them.
    EXPECT_EQ(Data(u"TrayFormTable"),
              MultiString(MultiString(u"Middle Tray:Letter") + MultiString(u"Upper Tray:A4") +
                          MultiString(u"Lower Tray:Letter")));
    EXPECT_EQ(Data(u"DuplexBooklet"), MultiString(u"0000"));
    EXPECT_EQ(Data(u"printMediaReady", u"DsDriver"), MultiString(MultiString(u"Letter") + MultiString(u"A4")))
        << "each ready form once";
    EXPECT_EQ(qx::spool::DirectoryUpdateCount(), updates + 1) << "the published printer is updated";
    // Storing passes over an option whose present bit is missing from the model's flags.
    EXPECT_EQ(Data(u"InstallableTray2"), u"<missing>") << "an option the model lacks is never written";
}

// Loads a table with entries that match, that name an unknown tray and that lack a colon, then
// closes the sheet after an edit.
TEST_F(DeviceSettingsTest, StoredSettingsAreShownAndCancelChangesNothing)
{
    // "Attic Tray" belongs to no item of this model, so its entry is passed over without
    // disturbing the entries around it.
    Store(u"TrayFormTable", REG_MULTI_SZ,
          MultiString(MultiString(u"upper tray:a4") + MultiString(u"Attic Tray:Letter") + MultiString(u"Lower Tray")));
    Store(u"DuplexBooklet", REG_SZ, MultiString(u"0000"));
    DWORD result = 7;
    const LONG answer = Open(
        {
            [](HWND, HWND page) {
                EXPECT_EQ(Chosen(page, kFirstTray), u"Not Available");
                EXPECT_EQ(Chosen(page, kFirstTray + 1), u"A4") << "trays and forms match ignoring case";
                EXPECT_EQ(Chosen(page, kFirstTray + 2), u"Not Available") << "an entry without a colon is skipped";
                EXPECT_EQ(IsDlgButtonChecked(page, OptionControlId(kDuplexItem, 2)), BST_CHECKED);
                // This edit reaches the block through the callback, but closing the frame discards
                // the block without storing it.
                ChooseForm(page, kFirstTray, u"Legal");
            },
            [](HWND frame, HWND) { qx::window::Close(frame); },
        },
        &result);
    EXPECT_EQ(answer, CPSUI_CANCEL);
    EXPECT_EQ(result, 0u);
    // Opening the page writes the stored table back unchanged, so even the lower-case spelling and
    // the unusable entries survive.
    EXPECT_EQ(Data(u"TrayFormTable"),
              MultiString(MultiString(u"upper tray:a4") + MultiString(u"Attic Tray:Letter") + MultiString(u"Lower Tray")));
    EXPECT_EQ(Data(u"DuplexBooklet"), MultiString(u"0000"));
    EXPECT_EQ(Data(u"printMediaReady", u"DsDriver"), u"<missing>");
}

// Cancel does not undo these values: they are written while the page loads, before the user can do
// anything.
TEST_F(DeviceSettingsTest, APrinterWithoutSettingsGetsThemAtOpen)
{
    DWORD result = 0;
    Open({[](HWND frame, HWND) { qx::window::Close(frame); }}, &result);
    const std::u16string none = MultiString(MultiString(u"Middle Tray:Not Available") +
                                            MultiString(u"Upper Tray:Not Available") +
                                            MultiString(u"Lower Tray:Not Available"));
    EXPECT_EQ(Data(u"TrayFormTable"), none);
    EXPECT_EQ(Data(u"DuplexBooklet"), MultiString(u"0100")) << "the model's default: installed";
}

// A refused write during loading leaves the sheet without update permission, which disables the
// controls.
TEST_F(DeviceSettingsTest, WithoutTheRightToWriteThePageIsReadOnlyAndOkReportsNoSuccess)
{
    HANDLE reader = nullptr;
    PRINTER_DEFAULTSW read{nullptr, nullptr, PRINTER_READ};
    ASSERT_TRUE(OpenPrinterW(name_, &reader, &read));
    DWORD result = 7;
    const LONG answer = Open(
        {
            [](HWND frame, HWND page) {
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, OptionControlId(kFirstTray, 1))));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, OptionControlId(kDuplexItem, 1))));
                qx::window::Click(GetDlgItem(frame, IDOK));
            },
        },
        &result, reader);
    ClosePrinter(reader);
    // The dialog itself was closed with OK, so its answer is still CPSUI_OK; only the result tells
    // that storing failed.
    EXPECT_EQ(answer, CPSUI_OK);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL)) << "the settings could not be stored";
    EXPECT_EQ(Data(u"TrayFormTable"), u"<missing>");
}

// Reaches the page through the built library instead of the linked function, which checks the
// library's export by ordinal.
TEST_F(DeviceSettingsTest, QeltaguiAddsThePageByItsFirstOrdinal)
{
    const std::u16string path = Utf8ToUtf16((qx::test::DriverDirectory() / "libqeltagui.so").string());
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    // GetProcAddress takes a pointer value that fits in 16 bits as an ordinal, so this asks for
    // export 1 and not for a name.
    auto* sheets = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)));
    ASSERT_NE(sheets, nullptr);
    bool shown = false;
    // There is one step only: note whether the page is there, then click OK.
    qx::window::SetIdleScript([&](HWND frame) {
        if (!frame)
            return false;
        shown = FindPage(frame) != nullptr;
        qx::window::Click(GetDlgItem(frame, IDOK));
        return true;
    });
    DEVICEPROPERTYHEADER header{sizeof header, 0, printer_, name_};
    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheets, reinterpret_cast<LPARAM>(&header), &result), CPSUI_OK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    // The option had no stored value, so the default is stored although nothing was changed on the
    // page.
    EXPECT_EQ(Data(u"DuplexBooklet"), MultiString(u"0100"));
    // Freed only after the sheet has closed, because the sheet function lies in this library.
    FreeLibrary(module);
}

// The tables without a window: a block built from the model with chosen flags.
class DeviceItemsTest : public DeviceSettingsTest {
protected:
    // The new block is all zeros, like the one the page allocates. Flags and capabilities must be
    // set before the items are built from them. Each call replaces the earlier block, and with it
    // any item pointers a test has kept.
    void Build(DWORD flags)
    {
        block_ = std::make_unique<DEVSETTINGSBLOCK>();
        block_->hPrinter = printer_;
        block_->dwFlags = flags;
        PerPrinterErr error = PerPrinterOK;
        CSPerPrinter identity(error, printer_);
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(block_->pCaps, identity), 0);
        BuildDeviceOptItems(block_.get());
    }
    // Lists the ids in page order. Group headers have the id 0, so they show up as separators
    // between the groups.
    std::vector<int> ItemIds() const
    {
        std::vector<int> ids;
        for (WORD i = 0; i < block_->wItemCount; ++i)
            ids.push_back(block_->items[i].DMPubID);
        return ids;
    }
    std::unique_ptr<DEVSETTINGSBLOCK> block_;
};

TEST_F(DeviceItemsTest, TheFlagsChooseTheGroupsAndTheDefaults)
{
    // Holds both kDevicePageExists and kTrayGroupShown, so the trays 101 to 103 come before the
    // options.
    Build(0xC000C000);
    EXPECT_EQ(ItemIds(), (std::vector<int>{0, 101, 102, 103, 0, 120}));
    Build(0x9C000C00); // no trays; software upgrade and manual feed installed, the second tray too
    EXPECT_EQ(ItemIds(), (std::vector<int>{0, 122, 123, 0, 180}));
    // Sel 0 means installed and 1 not installed, the reverse of the bytes in the block's options.
    EXPECT_EQ(block_->items[1].Sel, 1) << "software upgrade: not installed by default";
    EXPECT_EQ(block_->items[2].Sel, 0);
    EXPECT_EQ(block_->items[4].Sel, 0);
    EXPECT_EQ(std::u16string(block_->items[4].pName), u"Upper Tray");
    EXPECT_EQ(FindOptItem(block_->items, block_->wItemCount, 121), nullptr);
    // Turns the selections back into option bytes: Sel 1 gives 0 and Sel 0 gives 1.
    ReadOptItems(block_.get(), block_->items, block_->wItemCount);
    EXPECT_EQ(block_->options[kSoftwareUpgrade], 0);
    EXPECT_EQ(block_->options[kManualFeed], 1);
    // The second tray's item has the id 180, away from the other options, yet it fills its own
    // slot in the options.
    EXPECT_EQ(block_->options[kInstallableTray2], 1);
    static_assert(kFirstTrayItem + kMaxTrays <= 120, "tray ids stay below the option ids");
}

TEST_F(DeviceItemsTest, TablesStayWithinTheirBytes)
{
    Build(0xC000C000);
    // Tray names long enough that three entries overflow 512 bytes.
    for (WORD t = 0; t < block_->wTrayCount; ++t) {
        std::u16string name(100, static_cast<char16_t>(u'A' + t));
        std::copy(name.begin(), name.end(), block_->trays[t].szName);
        block_->trays[t].szName[63] = 0;
        // Starts at 1 because entry 0 is "Not Available", which would not count as a ready form.
        block_->items[kFirstTray + t].Sel = 1 + t;
    }
    WriteTrayFormTable(block_.get(), block_->items, block_->wItemCount);
    EXPECT_LE(block_->cbTrayFormTable, kMultiStringBytes);
    const std::u16string_view table(block_->szTrayFormTable, block_->cbTrayFormTable / sizeof(WCHAR));
    // The zero of the last entry and the final extra zero are both inside the counted bytes.
    EXPECT_EQ(table.substr(table.size() - 2), std::u16string_view(u"\0\0", 2));

    // A stored table without any terminator is read only within its bytes.
    WCHAR garbage[kMultiStringBytes / sizeof(WCHAR)];
    std::fill(std::begin(garbage), std::end(garbage), u'x');
    // ApplyTrayFormTable uses just the item array and its count, so the rest of the sheet can stay
    // zero.
    COMPROPSHEETUI sheet{};
    sheet.pOptItem = block_->items;
    sheet.cOptItem = block_->wItemCount;
    ApplyTrayFormTable(&sheet, block_.get(), garbage, sizeof garbage);
    // The whole buffer is taken as one entry of 256 characters. It has no colon, so the first tray
    // keeps the selection it was given above.
    EXPECT_EQ(block_->items[kFirstTray].Sel, 1);

    // No form in any tray: the ready media are a single blank.
    for (WORD t = 0; t < block_->wTrayCount; ++t)
        block_->items[kFirstTray + t].Sel = 0;
    WriteTrayFormTable(block_.get(), block_->items, block_->wItemCount);
    // One blank, its zero and the final zero are three characters of two bytes each.
    EXPECT_EQ(block_->cbReadyMedia, 6u);
    EXPECT_EQ(std::u16string_view(block_->szReadyMedia, 3), std::u16string_view(u" \0\0", 3));
}

} // namespace
} // namespace qx::driverui::test
