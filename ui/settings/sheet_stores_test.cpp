// The real settings sheet, opened through the spooler, over Quick Sets and watermarks stored
// beforehand: the record it hands back carries what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/compstui/sheet_frame.h"
#include "platform/spool/driver_ui.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_record.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/settings/watermark/watermark_record.h"

namespace qx::settings::test {
namespace {

using Step = std::function<void(HWND frame)>;
constexpr int kFinishingPage = 1;
constexpr int kWatermarkChoice = 3426;

HWND Item(HWND frame, int item)
{
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (HWND found = GetDlgItem(page, item))
            return found;
    return nullptr;
}

// Opens the sheet of the printer on `input`; each idle turn runs the next step.
LONG RunSheet(const PRIVDEVMODE& input, PRIVDEVMODE& output, std::vector<Step> steps)
{
    size_t next = 0;
    qx::window::SetIdleScript([&](HWND frame) {
        if (!frame || next == steps.size())
            return false;
        steps[next++](frame);
        return true;
    });
    PRIVDEVMODE in = input;
    std::u16string name(kPrinter);
    const LONG answer =
        DocumentPropertiesW(nullptr, nullptr, name.data(), &output.dm, &in.dm, DM_COPY | DM_PROMPT | DM_MODIFY);
    EXPECT_EQ(next, steps.size()) << "every step ran";
    qx::window::SetIdleScript(nullptr);
    return answer;
}

void PressOk(HWND frame) { qx::window::Click(GetDlgItem(frame, IDOK)); }

class SheetStoresTest : public NamedSettingsTest {
protected:
    void SetUp() override
    {
        NamedSettingsTest::SetUp();
        qx::window::ResetForTest();
        qx::driverui::test::SetCountry(1);
    }
    void TearDown() override
    {
        qx::driverui::test::SetCountry(0);
        qx::window::ResetForTest();
        NamedSettingsTest::TearDown();
    }
};

TEST_F(SheetStoresTest, ChoosingAUserWatermarkPutsItsRecordInTheJob)
{
    WATERMARKREC record{};
    record.wmFlags = 0x1000;
    CopyText(record.wmFaceName, kWatermarkFaceChars, u"Courier New");
    record.wmSize = 36;
    record.wmStyle = 3;
    record.wmColor = 0x0000FF;
    StoredValues user(u"Watermarks");
    user.SetNumber(u"WMark:NumSettings", 1);
    user.SetText(u"WMark:Set:0", u"Internal");
    user.SetBytes(u"WMarkName:Internal.0", &record, sizeof record);
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(start, out,
                       {[](HWND f) { qx::window::Click(GetDlgItem(f, qx::compstui::TabControlId(kFinishingPage))); },
                        [](HWND f) {
                            EXPECT_EQ(SendMessageW(Item(f, kWatermarkChoice), CB_GETCOUNT, 0, 0), 7);
                            qx::window::Choose(Item(f, kWatermarkChoice), 6);
                        },
                        PressOk}),
              IDOK);
    EXPECT_EQ(+out.pdmFlags & 0x10, 0x10);
    EXPECT_EQ(ReadText(reinterpret_cast<const BYTE*>(&out) + offsetof(PRIVDEVMODE, pdmWatermarkText), 45),
              u"Internal");
    EXPECT_EQ(ReadText(reinterpret_cast<const BYTE*>(&out) + offsetof(PRIVDEVMODE, pdmWatermarkFont), 32),
              u"Courier New");
    EXPECT_EQ(+out.pdmWatermarkSize, 36);
    EXPECT_EQ(+out.pdmWatermarkStyle, 3);
    EXPECT_EQ(+out.pdmWatermarkColor, 0xFFu);
    EXPECT_EQ(+out.pdmWatermarkFlags & 0x1000, 0x1000);
}

TEST_F(SheetStoresTest, TheMarkerOfAStoredQuickSetAppliesItWhenTheSheetOpens)
{
    PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    QUICKSETREC record{};
    record.qsId = 7;
    record.qsVersion = kQuickSetVersion;
    DevmodeToSettings(&record.qsSettings, &start.dm);
    record.qsSettings.dmCopies = 3;
    record.qsSettings.priv.pdmQuickSetMarker = 7;
    StoredValues user(u"QuickSets");
    user.SetNumber(u"QS:NumSettings", 1);
    user.SetText(u"QS:Set:1", u"Three copies");
    user.SetBytes(u"QSPool:Three copies", &record, sizeof record);
    start.pdmQuickSetMarker = 7;
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(start, out, {PressOk}), IDOK);
    EXPECT_EQ(+out.dm.dmCopies, 3);
    EXPECT_EQ(+out.pdmQuickSetMarker, 7u);
    start.pdmQuickSetMarker = 9;
    start.dm.dmCopies = 5;
    ASSERT_EQ(RunSheet(start, out, {PressOk}), IDOK);
    EXPECT_EQ(+out.dm.dmCopies, 1) << "a marker naming no set applies Factory Defaults";
    EXPECT_EQ(+out.pdmQuickSetMarker, 1u);
}

constexpr int kQuickSetCombo = 3311;
constexpr int kQuickSetButton = 3312;

std::u16string Caption(HWND frame, int item)
{
    WCHAR text[64] = {};
    GetWindowTextW(Item(frame, item), text, 64);
    return text;
}

// Typing a name over Factory Defaults, Save and the dialog's OK store a set; picking it again
// and Delete remove it, and the pair reads Save again.
TEST_F(SheetStoresTest, ThePagePairSavesAndDeletesASet)
{
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(start, out,
                       {[](HWND f) {
                            const HWND edit = GetWindow(Item(f, kQuickSetCombo), GW_CHILD);
                            SetFocus(edit);
                            SendMessageW(edit, EM_SETSEL, 0, -1);
                            qx::window::Type(u"Mine", edit);
                        },
                        [](HWND f) {
                            EXPECT_EQ(Caption(f, kQuickSetButton), u"Save");
                            qx::window::Click(Item(f, kQuickSetButton));
                        },
                        [](HWND dialog) {
                            WCHAR title[64] = {};
                            GetWindowTextW(dialog, title, 64);
                            EXPECT_EQ(std::u16string(title), u"Save Quick Set");
                            qx::window::Click(GetDlgItem(dialog, IDOK));
                        },
                        [](HWND f) {
                            EXPECT_EQ(Caption(f, kQuickSetButton), u"Delete");
                            EXPECT_EQ(StoredValues(u"QuickSets").Text(u"QS:Set:1"), u"Mine");
                            qx::window::Click(Item(f, kQuickSetButton));
                        },
                        [](HWND f) {
                            EXPECT_EQ(Caption(f, kQuickSetButton), u"Save");
                            EXPECT_EQ(Caption(f, kQuickSetCombo), u"Untitled");
                            EXPECT_EQ(StoredValues(u"QuickSets").Number(u"QS:NumSettings"), 0u);
                        },
                        PressOk}),
              IDOK);
    EXPECT_EQ(+out.pdmQuickSetMarker, 0u) << "the pair reads Untitled";
}

// One stored set of `store` under `name`, at position 1 of its list.
void StoreQuickSet(StoredValues store, const char16_t* name, DWORD id)
{
    PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    QUICKSETREC record{};
    record.qsId = id;
    record.qsVersion = kQuickSetVersion;
    DevmodeToSettings(&record.qsSettings, &start.dm);
    record.qsSettings.priv.pdmQuickSetMarker = id;
    store.SetNumber(u"QS:NumSettings", 1);
    store.SetText(u"QS:Set:1", name);
    store.SetBytes(u"QSPool:" + std::u16string(name), &record, sizeof record);
}

// The combo's lines as its page draws them: Factory Defaults, the user's set, the public set,
// the second one chosen, and a line with no entry (mark only, no text).
qx::window::Picture DrawnQuickSetLines(HWND combo)
{
    constexpr int kWidth = 200;
    constexpr int kLine = 20;
    constexpr UINT kLines[] = {0, 1, 2, static_cast<UINT>(-1)};
    const HWND page = GetParent(combo);
    const HDC screen = GetDC(page);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kLine * 4);
    const HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    const HGDIOBJ previousFont = SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)));
    RECT all{0, 0, kWidth, kLine * 4};
    FillRect(memory, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int line = 0; line < 4; ++line) {
        DRAWITEMSTRUCT item{ODT_COMBOBOX, kQuickSetCombo, kLines[line], ODA_DRAWENTIRE,
                            line == 1 ? ODS_SELECTED : 0u, combo, memory,
                            RECT{0, line * kLine, kWidth, (line + 1) * kLine}, 0};
        SendMessageW(page, WM_DRAWITEM, kQuickSetCombo, reinterpret_cast<LPARAM>(&item));
    }
    const qx::window::Picture picture = qx::window::PictureOf(memory, kWidth, kLine * 4);
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(page, screen);
    return picture;
}

TEST_F(SheetStoresTest, TheQuickSetLinesCarryTheMarkOfTheirStore)
{
    StoreQuickSet(StoredValues(u"QuickSets"), u"Mine", 7);
    StoreQuickSet(StoredValues(nullptr), u"Shared", 8);
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(start, out,
                       {[](HWND f) {
                            EXPECT_EQ(SendMessageW(Item(f, kQuickSetCombo), CB_GETCOUNT, 0, 0), 3);
                            EXPECT_TRUE(qx::window::MatchesPicture(DrawnQuickSetLines(Item(f, kQuickSetCombo)),
                                                                   std::filesystem::path(QX_SNAPSHOT_DIR) /
                                                                       "quickset_lines"));
                        },
                        PressOk}),
              IDOK);
}

// Picking Factory Defaults applies the factory settings and the machine-wide options.
TEST_F(SheetStoresTest, PickingFactoryDefaultsWritesTheMachineOptions)
{
    PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    start.dm.dmCopies = 4;
    PerPrinterErr error = PerPrinterOK;
    PerMachine(error).StoreDWord(u"PrtResume", 0);
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(start, out,
                       {[](HWND f) { qx::window::Choose(Item(f, kQuickSetCombo), 0); },
                        [](HWND f) {
                            EXPECT_EQ(Caption(f, kQuickSetCombo), u"Factory Defaults");
                            EXPECT_FALSE(IsWindowEnabled(Item(f, kQuickSetButton))) << "Factory Defaults stays";
                        },
                        PressOk}),
              IDOK);
    EXPECT_EQ(+out.dm.dmCopies, 1);
    EXPECT_EQ(+out.pdmQuickSetMarker, 1u);
    PerMachine machine(error);
    EXPECT_EQ(machine.RetrieveDWord(u"PrtResume"), 1u);
    EXPECT_EQ(machine.RetrieveDWord(u"DispPrinterMsg"), 1u);
    EXPECT_NE(machine.RetrieveDWord(u"Options"), 0u);
}

} // namespace
} // namespace qx::settings::test
