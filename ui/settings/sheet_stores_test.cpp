// The real settings sheet, opened through the spooler, over Quick Sets and watermarks stored
// beforehand: the record it hands back carries what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/compstui/prsht.h"
#include "platform/spool/driver_ui.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_list.h"
#include "ui/settings/quickset/quickset_record.h"
#include "ui/settings/quickset/quickset_save_dialog.h"
#include "ui/settings/testing/drawn_lines.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/settings/testing/sheet_run.h"
#include "ui/settings/watermark/watermark_record.h"

namespace qx::settings::test {
namespace {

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
                       {[](HWND f) { ShowPage(f, kFinishingPage); },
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

// The user's only set, "Three copies" (id 7): `defaults` with three copies.
void StoreThreeCopies(const PRIVDEVMODE& defaults)
{
    PRIVDEVMODE start = defaults;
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
}

TEST_F(SheetStoresTest, TheMarkerOfAStoredQuickSetAppliesItWhenTheSheetOpens)
{
    PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    StoreThreeCopies(start);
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

// The item on the page in view.
HWND ShownItem(HWND frame, int item)
{
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page) && GetDlgItem(page, item))
            return GetDlgItem(page, item);
    return nullptr;
}

// On the page in view: clicks into the Quick Set name, clears it with the keys and types
// `name`, as a person would.
Step TypeSetName(std::u16string name)
{
    return [name](HWND f) {
        const HWND field = GetWindow(ShownItem(f, kQuickSetCombo), GW_CHILD);
        qx::window::Click(field);
        qx::window::PressKey(VK_END, false, field);
        qx::window::Type(std::u16string(static_cast<size_t>(GetWindowTextLengthW(field)), u'\b') + name, field);
    };
}

const Step kClickQuickSetButton = [](HWND f) { qx::window::Click(ShownItem(f, kQuickSetButton)); };

// Typing a name over Factory Defaults and saving it through the pair and the save dialog.
std::vector<Step> SaveSetNamed(std::u16string name, bool isPublic = false)
{
    return {TypeSetName(std::move(name)), kClickQuickSetButton,
            [isPublic](HWND dialog) {
                if (isPublic)
                    qx::window::Click(GetDlgItem(dialog, CQuickSetSaveDialog::kPublicItem));
                qx::window::Click(GetDlgItem(dialog, IDOK));
            }};
}

// The Quick Set pair reads `text`, with entry `chosen` chosen and the button offering `button`.
Step ExpectPair(std::u16string text, int chosen, std::u16string button)
{
    return [=](HWND f) {
        EXPECT_EQ(Caption(f, kQuickSetCombo), text);
        EXPECT_EQ(SendMessageW(Item(f, kQuickSetCombo), CB_GETCURSEL, 0, 0), chosen);
        EXPECT_EQ(Caption(f, kQuickSetButton), button);
    };
}

Step ExpectButton(std::u16string caption)
{
    return [=](HWND f) { EXPECT_EQ(Caption(f, kQuickSetButton), caption); };
}

const Step kConfirmSave = [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); };

// The record the sheet opened on `start` hands back when the steps have run and OK is pressed.
PRIVDEVMODE RunOk(const PRIVDEVMODE& start, std::vector<Step> steps)
{
    steps.push_back(PressOk);
    PRIVDEVMODE out{};
    EXPECT_EQ(RunSheet(start, out, std::move(steps)), IDOK);
    return out;
}

// The names of the user's sets in stored order.
std::vector<std::u16string> StoredSetNames()
{
    const StoredValues user(u"QuickSets");
    std::vector<std::u16string> names;
    for (DWORD i = 1; i <= user.Number(u"QS:NumSettings").value_or(0); ++i) {
        const std::string digits = std::to_string(i);
        names.push_back(user.Text(u"QS:Set:" + std::u16string(digits.begin(), digits.end())).value_or(u"?"));
    }
    return names;
}

// Quick Sets over several openings of the sheet: two saved from fresh settings, each chosen,
// one deleted and one renamed. Fresh settings read "Untitled" with Factory Defaults chosen, a
// chosen set offers Delete, and no set is lost that the person did not delete.
TEST_F(SheetStoresTest, QuickSetsKeptOverSeveralOpenings)
{
    using Names = std::vector<std::u16string>;
    const PRIVDEVMODE fresh = qx::driverui::test::Defaults(kPrinter);
    const auto saveFresh = [&](const std::u16string& name, int position) {
        RunOk(fresh, {ExpectPair(u"Untitled", 0, u"Save"), TypeSetName(name), ExpectButton(u"Save"),
                      kClickQuickSetButton, kConfirmSave, ExpectPair(name, position, u"Delete")});
    };
    saveFresh(u"Alpha", 1);
    EXPECT_EQ(StoredSetNames(), Names{u"Alpha"});
    saveFresh(u"Beta", 2);
    EXPECT_EQ(StoredSetNames(), (Names{u"Alpha", u"Beta"})) << "a new name saves a new set beside the first";
    const auto choose = [](int entry) -> Step {
        return [entry](HWND f) { qx::window::Choose(Item(f, kQuickSetCombo), entry); };
    };
    const PRIVDEVMODE onBeta = RunOk(
        fresh, {choose(1), ExpectPair(u"Alpha", 1, u"Delete"), choose(2), ExpectPair(u"Beta", 2, u"Delete")});
    EXPECT_NE(+onBeta.pdmQuickSetMarker, 0u);
    RunOk(onBeta, {ExpectPair(u"Beta", 2, u"Delete"), kClickQuickSetButton, ExpectPair(u"Untitled", 0, u"Save")});
    EXPECT_EQ(StoredSetNames(), Names{u"Alpha"});
    RunOk(fresh, {choose(1), TypeSetName(u"Gamma"), ExpectButton(u"Rename"), kClickQuickSetButton,
                  kConfirmSave, ExpectPair(u"Gamma", 1, u"Delete")});
    EXPECT_EQ(StoredSetNames(), Names{u"Gamma"});
    saveFresh(u"Delta", 2);
    EXPECT_EQ(StoredSetNames(), (Names{u"Gamma", u"Delta"}));
    EXPECT_EQ(Messages(), Names{}) << "nothing refused or asked";
}

// The identifier stored with the user's set of that name; 0 when there is none.
DWORD StoredSetId(const std::u16string& name)
{
    QUICKSETREC record{};
    const auto bytes = StoredValues(u"QuickSets").Bytes(u"QSPool:" + name);
    if (bytes && bytes->size() == sizeof record)
        std::memcpy(&record, bytes->data(), sizeof record);
    return record.qsId;
}

// A set saved or renamed is the chosen one though other sets are listed after it: its name
// shows, it is the settings' set, and the sheet opened again on them shows it. A replacement
// declined leaves the set chosen before.
TEST_F(SheetStoresTest, TheSetJustSavedIsTheChosenOneThoughOthersAreListedAfterIt)
{
    using Names = std::vector<std::u16string>;
    const PRIVDEVMODE fresh = qx::driverui::test::Defaults(kPrinter);
    const auto expectSetOf = [&](const PRIVDEVMODE& settings, const std::u16string& name, int position) {
        EXPECT_EQ(+settings.pdmQuickSetMarker, StoredSetId(name));
        RunOk(settings, {ExpectPair(name, position, u"Delete")});
    };
    RunOk(fresh, SaveSetNamed(u"Alpha"));
    RunOk(fresh, SaveSetNamed(u"Beta"));
    RunOk(fresh, SaveSetNamed(u"Shared", true));
    ASSERT_EQ(StoredSetNames(), (Names{u"Alpha", u"Beta"}));
    ASSERT_NE(StoredSetId(u"Alpha"), StoredSetId(u"Beta"));

    const PRIVDEVMODE renamed =
        RunOk(fresh, {[](HWND f) { qx::window::Choose(Item(f, kQuickSetCombo), 1); }, TypeSetName(u"Gamma"),
                      ExpectButton(u"Rename"), kClickQuickSetButton, kConfirmSave, ExpectPair(u"Gamma", 1, u"Delete")});
    {
        SCOPED_TRACE("renamed with Beta listed after it");
        expectSetOf(renamed, u"Gamma", 1);
    }
    const PRIVDEVMODE saved = RunOk(fresh, {TypeSetName(u"Delta"), kClickQuickSetButton, kConfirmSave,
                                            ExpectPair(u"Delta", 3, u"Delete")});
    {
        SCOPED_TRACE("saved private with a public set listed");
        expectSetOf(saved, u"Delta", 3);
    }
    EXPECT_EQ(StoredSetNames(), (Names{u"Gamma", u"Beta", u"Delta"}));
    EXPECT_EQ(Messages(), Names{}) << "nothing refused or asked";

    AnswerWith(IDNO);
    PRIVDEVMODE onGamma = fresh;
    onGamma.pdmQuickSetMarker = StoredSetId(u"Gamma");
    const PRIVDEVMODE declined =
        RunOk(onGamma, {TypeSetName(u"beta"), ExpectButton(u"Rename"), kClickQuickSetButton, kConfirmSave, [](HWND f) {
                            EXPECT_EQ(Caption(f, kQuickSetCombo), u"Gamma");
                            EXPECT_EQ(SendMessageW(Item(f, kQuickSetCombo), CB_GETCURSEL, 0, 0), 1);
                        }});
    EXPECT_EQ(Messages(), Names{u"A Quick Set with that name already exists. Do\n you want to replace it with the "
                                u"current setting?"});
    {
        SCOPED_TRACE("a replacement declined");
        expectSetOf(declined, u"Gamma", 1);
    }
    EXPECT_EQ(StoredSetNames(), (Names{u"Gamma", u"Beta", u"Delta"}));
}

// A Save with no name, or with blanks only, asks for one and opens no save dialog.
TEST_F(SheetStoresTest, SavingWithoutANameAsksForOne)
{
    const PRIVDEVMODE fresh = qx::driverui::test::Defaults(kPrinter);
    for (const char16_t* name : {u"", u"   "}) {
        SCOPED_TRACE(testing::Message() << "blanks: " << std::u16string(name).size());
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(fresh, out,
                           {TypeSetName(name), kClickQuickSetButton,
                            [](HWND active) { EXPECT_TRUE(Item(active, kQuickSetButton)) << "the sheet, no dialog"; },
                            PressOk}),
                  IDOK);
        EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Please specify a name for the Quick Set."});
        EXPECT_EQ(StoredSetNames(), std::vector<std::u16string>{});
    }
}

// A set whose name cannot be read here (a number in its place, or a printer-wide name longer
// than printer data gives back) is passed over; deleting a set before it moves it down whole,
// and no blank set is listed.
TEST_F(SheetStoresTest, DeletingASetMovesEveryLaterNameDownWholeThoughItCannotBeRead)
{
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    const std::u16string longName(128, u'L');
    for (const bool isPrivate : {true, false}) {
        SCOPED_TRACE(isPrivate ? "a number among the user's names" : "a long printer-wide name");
        FreshMachine();
        StoredValues values(isPrivate ? u"QuickSets" : nullptr);
        // Another sheet stores two more sets after Alpha, the first under a name this one cannot read.
        const Step storeTwoMore = [&](HWND) {
            QUICKSETREC record{};
            record.qsVersion = kQuickSetVersion;
            for (const std::u16string& name : {longName, std::u16string(u"Gamma")})
                values.SetBytes(u"QSPool:" + name, &record, sizeof record);
            values.SetText(u"QS:Set:2", longName);
            if (isPrivate)
                values.SetNumber(u"QS:Set:2", 7);
            values.SetText(u"QS:Set:3", u"Gamma");
            values.SetNumber(u"QS:NumSettings", 3);
        };
        std::vector<Step> steps = SaveSetNamed(u"Alpha", !isPrivate);
        steps.push_back(storeTwoMore);
        steps.push_back([](HWND f) {
            EXPECT_EQ(Caption(f, kQuickSetButton), u"Delete");
            qx::window::Click(Item(f, kQuickSetButton));
        });
        steps.push_back([](HWND f) {
            const HWND combo = Item(f, kQuickSetCombo);
            ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2) << "Factory Defaults and Gamma: no blank set";
            WCHAR line[16] = {};
            SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(line));
            EXPECT_EQ(std::u16string(line), u"Gamma");
        });
        steps.push_back(PressOk);
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(start, out, steps), IDOK);
        EXPECT_EQ(values.Number(u"QS:NumSettings"), 2u);
        const auto moved = values.Value(u"QS:Set:1");
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->type, isPrivate ? REG_DWORD : REG_SZ);
        if (isPrivate)
            EXPECT_EQ(values.Number(u"QS:Set:1"), 7u) << "the number moved down as it was";
        else
            EXPECT_EQ(values.Text(u"QS:Set:1"), longName) << "the long name moved down as it was";
        EXPECT_EQ(values.Text(u"QS:Set:2"), u"Gamma");
        EXPECT_FALSE(values.Value(u"QS:Set:3"));
        EXPECT_FALSE(values.Bytes(u"QSPool:Alpha")) << "the deleted set's record";
        EXPECT_TRUE(values.Bytes(u"QSPool:" + longName)) << "the record of the name that cannot be read stays";
    }
}

// Another sheet saving a set waits only for the store, never for a person: the failure is told
// after the lock is released.
TEST_F(SheetStoresTest, AFailureIsToldWithTheStoreUnlocked)
{
    StoredValues(u"QuickSets").SetText(u"QS:NumSettings", u"two");
    std::vector<bool> unlocked;
    qx::SetMessageBoxAnswerer([&](const qx::MessageBoxRecord&) {
        unlocked.push_back(StoreLockIsFree(u"QuickSets"));
        return IDOK;
    });
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    PRIVDEVMODE out{};
    std::vector<Step> steps = SaveSetNamed(u"Mine");
    steps.push_back(PressOk);
    ASSERT_EQ(RunSheet(start, out, steps), IDOK);
    EXPECT_EQ(unlocked, std::vector<bool>{true}) << "one message, told with the store unlocked";
    EXPECT_EQ(StoredValues(u"QuickSets").Text(u"QS:NumSettings"), u"two") << "the damaged count is left as it is";
}

void ShowPage(HWND frame, int page) { qx::window::Click(GetDlgItem(frame, qx::compstui::TabControlId(page))); }

// A set picked on one page is what every page's pair shows when it comes forward: a page made
// only now, and a page made before the pick that still read "Untitled".
TEST_F(SheetStoresTest, APageComingForwardShowsTheSetAnotherPagePicked)
{
    PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    StoreThreeCopies(start);
    constexpr int kPaperPage = 0;
    constexpr int kColourPage = 2;
    constexpr int kGreyscaleCheck = 3616;
    const Step pick = [](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetCombo), 1); };
    const auto show = [](int page) { return [page](HWND f) { ShowPage(f, page); }; };
    // On the page in view, which holds `pageItem`.
    const auto expectTheSetOn = [](int pageItem) {
        return [pageItem](HWND f) {
            const HWND combo = ShownItem(f, kQuickSetCombo);
            ASSERT_NE(combo, nullptr);
            ASSERT_NE(GetDlgItem(GetParent(combo), pageItem), nullptr) << "the page came forward";
            WCHAR text[64] = {};
            GetWindowTextW(combo, text, 64);
            EXPECT_EQ(std::u16string(text), u"Three copies");
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
        };
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"pages made after the pick",
         {pick, show(kFinishingPage), expectTheSetOn(kWatermarkChoice), show(kColourPage),
          expectTheSetOn(kGreyscaleCheck)}},
        {"a page made before the pick",
         {show(kFinishingPage), show(kPaperPage), pick, show(kFinishingPage), expectTheSetOn(kWatermarkChoice)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps = c.steps;
        steps.push_back(PressOk);
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(start, out, steps), IDOK);
        EXPECT_EQ(+out.dm.dmCopies, 3);
        EXPECT_EQ(+out.pdmQuickSetMarker, 7u) << "the set is still the current one";
    }
}

// Every page's pair made so far, in view or not, reads `text` with entry `chosen` chosen and
// the button offering `button`.
Step ExpectEveryPair(std::u16string text, int chosen, std::u16string button)
{
    return [=](HWND f) {
        int pages = 0;
        for (HWND page = GetWindow(f, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
            const HWND combo = GetDlgItem(page, kQuickSetCombo);
            if (!combo)
                continue;
            SCOPED_TRACE(testing::Message() << "page " << pages++);
            WCHAR shown[64] = {};
            GetWindowTextW(combo, shown, 64);
            WCHAR caption[64] = {};
            GetWindowTextW(GetDlgItem(page, kQuickSetButton), caption, 64);
            EXPECT_EQ(std::u16string(shown), text);
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), chosen);
            EXPECT_EQ(std::u16string(caption), button);
        }
        EXPECT_GT(pages, 1) << "a page made after the one in view";
    };
}

// A set chosen or saved on the first page of a sheet printing on both sides, whose finishing
// page was made first, stays chosen across Apply on every page: Delete then deletes it, and OK
// hands back its settings and its marker. Only a change of the settings makes every pair read
// "Untitled" again.
TEST_F(SheetStoresTest, ASetChosenStaysChosenAcrossApply)
{
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    constexpr int kPaperPage = 0;
    constexpr int kTwoSidedCheck = 3487;
    const auto show = [](int page) -> Step { return [page](HWND f) { ShowPage(f, page); }; };
    const Step tickTwoSided = [](HWND f) { qx::window::Click(ShownItem(f, kTwoSidedCheck)); };
    const Step apply = [](HWND f) {
        const HWND button = GetDlgItem(f, ID_APPLY_NOW);
        ASSERT_TRUE(button && IsWindowEnabled(button)) << "the pick is a change to apply";
        qx::window::Click(button);
    };
    const std::vector<Step> choose = {[](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetCombo), 1); }};
    const std::vector<Step> saveMine = {TypeSetName(u"Mine"), kClickQuickSetButton, kConfirmSave};
    const struct {
        const char* name;
        std::vector<Step> pick;
        std::u16string set;
        int position;
        std::vector<Step> then;
        std::vector<std::u16string> kept;
        DWORD marker;
        int copies;
    } cases[] = {
        {"chosen, then Delete", choose, u"Three copies", 1, {kClickQuickSetButton, ExpectEveryPair(u"Untitled", 0, u"Save")},
         {}, 0, 3},
        {"chosen, then OK", choose, u"Three copies", 1, {}, {u"Three copies"}, 7, 3},
        {"chosen, then a change of the settings", choose, u"Three copies", 1,
         {show(kFinishingPage), tickTwoSided, ExpectEveryPair(u"Untitled", 0, u"Save")}, {u"Three copies"}, 0, 3},
        {"saved, then Delete", saveMine, u"Mine", 2, {kClickQuickSetButton, ExpectEveryPair(u"Untitled", 0, u"Save")},
         {u"Three copies"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine();
        StoreThreeCopies(start);
        std::vector<Step> steps = {show(kFinishingPage), tickTwoSided, ExpectEveryPair(u"Untitled", 0, u"Save"),
                                   show(kPaperPage)};
        steps.insert(steps.end(), c.pick.begin(), c.pick.end());
        const Step expectTheSet = ExpectEveryPair(c.set, c.position, u"Delete");
        steps.insert(steps.end(), {expectTheSet, apply, expectTheSet});
        steps.insert(steps.end(), c.then.begin(), c.then.end());
        steps.push_back(PressOk);
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(start, out, steps), IDOK);
        EXPECT_EQ(StoredSetNames(), c.kept);
        EXPECT_EQ(+out.pdmQuickSetMarker, c.marker);
        EXPECT_EQ(+out.dm.dmCopies, c.copies);
        EXPECT_EQ(Messages(), std::vector<std::u16string>{}) << "nothing refused";
    }
}

// The user's sets "Set 1" to "Set 10", each `defaults` with three copies: no private set more.
void StoreTenSets(const PRIVDEVMODE& defaults)
{
    PRIVDEVMODE start = defaults;
    StoredValues user(u"QuickSets");
    user.SetNumber(u"QS:NumSettings", kQuickSetsPerKind);
    for (int i = 1; i <= kQuickSetsPerKind; ++i) {
        const std::string digits = std::to_string(i);
        const std::u16string number(digits.begin(), digits.end());
        QUICKSETREC record{};
        record.qsId = static_cast<DWORD>(10 + i);
        record.qsVersion = kQuickSetVersion;
        DevmodeToSettings(&record.qsSettings, &start.dm);
        record.qsSettings.dmCopies = 3;
        record.qsSettings.priv.pdmQuickSetMarker = record.qsId;
        user.SetText(u"QS:Set:" + number, u"Set " + number);
        user.SetBytes(u"QSPool:Set " + number, &record, sizeof record);
    }
}

// A save that stores nothing (its dialog cancelled, a replacement declined, the sets full)
// leaves settings the person changed untitled, so the sheet opened again on them applies no set
// over them; a set chosen before stays chosen.
TEST_F(SheetStoresTest, ASaveThatStoresNothingKeepsThePersonsSettings)
{
    const PRIVDEVMODE fresh = qx::driverui::test::Defaults(kPrinter);
    PRIVDEVMODE onThreeCopies = fresh;
    onThreeCopies.pdmQuickSetMarker = 7;
    constexpr int kCopiesField = 3711;
    const std::vector<Step> fourCopies = {
        [](HWND f) { ShowPage(f, qx::driverui::test::kBasicsPage); },
        [](HWND f) {
            const HWND field = Item(f, kCopiesField);
            qx::window::Click(field);
            qx::window::PressKey(VK_END, false, field);
            qx::window::Type(u"\b\b\b4", field);
        }};
    const std::vector<Step> onlyLook = {[](HWND f) { ShowPage(f, qx::driverui::test::kBasicsPage); }};
    const Step cancelSave = [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDCANCEL)); };
    const std::u16string replace =
        u"A Quick Set with that name already exists. Do\n you want to replace it with the current setting?";
    const std::u16string full = u"You are only allowed to create 10 private Quick Sets.To create a new \nprivate "
                                u"Quick Set, you must delete an existing one.";
    const struct {
        const char* name;
        std::function<void(const PRIVDEVMODE&)> store;
        const PRIVDEVMODE& start;
        std::vector<Step> change;
        std::u16string typed;
        Step answerDialog;
        int answer;
        std::vector<std::u16string> messages;
        std::u16string shown;
        int chosen;
        std::u16string button;
        DWORD marker;
        int copies;
    } cases[] = {
        {"the save dialog cancelled", [](const PRIVDEVMODE&) {}, fresh, fourCopies, u"Mine", cancelSave, IDOK, {},
         u"Untitled", 0, u"Save", 0, 4},
        {"a replacement declined", StoreThreeCopies, fresh, fourCopies, u"Three copies", kConfirmSave, IDNO,
         {replace}, u"Untitled", 0, u"Save", 0, 4},
        {"the sets full", StoreTenSets, fresh, fourCopies, u"Mine", kConfirmSave, IDOK, {full}, u"Untitled", 0,
         u"Save", 0, 4},
        {"the save dialog cancelled over a set's changed settings", StoreThreeCopies, onThreeCopies, fourCopies,
         u"Mine", cancelSave, IDOK, {}, u"Untitled", 0, u"Save", 0, 4},
        {"the save dialog cancelled over a chosen set", StoreThreeCopies, onThreeCopies, onlyLook, u"Mine", cancelSave,
         IDOK, {}, u"Three copies", 1, u"Delete", 7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine();
        c.store(fresh);
        const std::vector<std::u16string> kept = StoredSetNames();
        AnswerWith(c.answer);
        std::vector<Step> steps = c.change;
        steps.insert(steps.end(), {TypeSetName(c.typed), kClickQuickSetButton, c.answerDialog,
                                   ExpectEveryPair(c.shown, c.chosen, c.button), PressOk});
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(c.start, out, steps), IDOK);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(StoredSetNames(), kept) << "nothing stored";
        EXPECT_EQ(+out.pdmQuickSetMarker, c.marker);
        EXPECT_EQ(+out.dm.dmCopies, c.copies);
        PRIVDEVMODE again{};
        ASSERT_EQ(RunSheet(out, again, {ExpectPair(c.shown, c.chosen, c.button), PressOk}), IDOK);
        EXPECT_EQ(+again.pdmQuickSetMarker, c.marker) << "opened again";
        EXPECT_EQ(+again.dm.dmCopies, c.copies) << "opened again";
    }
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

// The printer-messages check is a machine-wide option: written at OK, read when the sheet opens.
TEST_F(SheetStoresTest, ThePrinterMessagesCheckIsAMachineOption)
{
    constexpr int kBasicsPage = 3;
    constexpr int kPrinterMessages = 4506;
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    for (const DWORD stored : {0u, 1u}) {
        SCOPED_TRACE(stored);
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(start, out,
                           {[](HWND f) { ShowPage(f, kBasicsPage); },
                            [](HWND f) { qx::window::Click(ShownItem(f, kPrinterMessages)); }, PressOk}),
                  IDOK);
        PerPrinterErr error = PerPrinterOK;
        EXPECT_EQ(PerMachine(error).RetrieveDWord(u"DispPrinterMsg"), stored);
        ASSERT_EQ(RunSheet(start, out,
                           {[](HWND f) { ShowPage(f, kBasicsPage); },
                            [stored](HWND f) {
                                EXPECT_EQ(SendMessageW(ShownItem(f, kPrinterMessages), BM_GETCHECK, 0, 0),
                                          stored == 1 ? BST_CHECKED : BST_UNCHECKED);
                                qx::window::Click(GetDlgItem(f, IDCANCEL));
                            }}),
                  IDCANCEL);
    }
}

// The light pixels right of the mark on line `line` of the drawn lines (18 pixels each): the
// text of a line drawn white on dark blue.
int LightTextPixels(const qx::window::Picture& lines, int line)
{
    int light = 0;
    for (int y = line * 18; y < (line + 1) * 18 && y < lines.height; ++y)
        for (int x = 20; x < lines.width; ++x) {
            const uint8_t* pixel = &lines.rgb[(static_cast<size_t>(y) * lines.width + x) * 3];
            light += pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
        }
    return light;
}

// The Quick Set combo's lines carry the mark of their kind: a person for the user's own set,
// a printer for the public one; the chosen line is white on dark blue.
TEST_F(SheetStoresTest, QuickSetLinesShowTheMarkOfTheirKind)
{
    const PRIVDEVMODE start = qx::driverui::test::Defaults(kPrinter);
    QUICKSETREC record{};
    record.qsVersion = kQuickSetVersion;
    DevmodeToSettings(&record.qsSettings, &start.dm);
    const auto store = [&record](StoredValues values, DWORD id, const char16_t* name) {
        record.qsId = id;
        values.SetNumber(u"QS:NumSettings", 1);
        values.SetText(u"QS:Set:1", name);
        values.SetBytes(u"QSPool:" + std::u16string(name), &record, sizeof record);
    };
    store(StoredValues(u"QuickSets"), 7, u"Mine");
    store(StoredValues(nullptr), 8, u"Ours");
    struct Case {
        const char* fixture;
        UINT action;
    };
    for (const Case& c : {Case{"quickset_lines", ODA_DRAWENTIRE}, Case{"quickset_lines_select", ODA_SELECT}}) {
        SCOPED_TRACE(c.fixture);
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(start, out,
                           {[&c](HWND f) {
                                const HWND combo = Item(f, kQuickSetCombo);
                                const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
                                ASSERT_GE(count, 3);
                                const auto lines = DrawnLines(GetParent(combo), kQuickSetCombo, count, 1, c.action);
                                EXPECT_GT(LightTextPixels(lines, 1), 20) << "the chosen line's text is readable";
                                EXPECT_TRUE(qx::window::MatchesPicture(
                                    lines, std::filesystem::path(QX_SNAPSHOT_DIR) / c.fixture));
                            },
                            PressOk}),
                  IDOK);
    }
}

} // namespace
} // namespace qx::settings::test
