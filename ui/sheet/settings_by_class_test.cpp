// What the sheet moves between its controls, the settings image and the machine-wide store on
// the printer classes the models do not claim: class (0,0) alone, class (0,2) and class (1,0).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/settings_sheet.h"
#include "ui/sheet/testing/class_word.h"
#include "ui/sheet/testing/sheet_script.h"

namespace qx::driverui::test {
namespace {

constexpr DWORD kClassZeroWord = 0x1;
constexpr DWORD kClassZeroTwoWord = 0x20001;
constexpr DWORD kClassOneWord = 0x2;
constexpr DWORD kClassZeroFiveWord = 0x100001;
constexpr WORD kBlackPen = 0x800;
constexpr WORD kInkWarning = 0x1000;
constexpr WORD kKeepPageSize = 0x80;
constexpr WORD kEnlargePage = 0x400;

constexpr int kOptionsButton = 3334;
constexpr int kKeepPageSizeBox = 4403;
constexpr int kMediaList = 3329;
constexpr int kTransparencies = 3;
constexpr int kBestQuality = 3335;
constexpr int kBlackInk = 3628;
constexpr int kInkWarnings = 3630;

bool OptionsChecked(HWND frame, int item) { return SendMessageW(Item(frame, item), BM_GETCHECK, 0, 0) == BST_CHECKED; }

using SettingsByClassTest = SheetBindingTest;

// Transparencies at best quality leave the options to the person: clearing the options button
// asks dialog 4400 which of its two answers to print with; the answer reaches the record, and
// the record opens the sheet with the button cleared again.
TEST_F(SettingsByClassTest, DialogFourFourHundredsAnswerReachesTheRecordOnClassZero)
{
    ClassWord replaced(kClassZeroWord);
    InstallPrinter(u"Options zero", kQx7Model);
    PRIVDEVMODE start = Defaults(u"Options zero");
    start.pdmFlags &= static_cast<WORD>(~(kKeepPageSize | kEnlargePage));
    PRIVDEVMODE answered{};
    ASSERT_EQ(RunSheet(u"Options zero", &start, answered,
                       {[](HWND f) {
                            EXPECT_FALSE(IsWindowEnabled(Item(f, kOptionsButton))) << "plain paper decides";
                            qx::window::Choose(Item(f, kMediaList), kTransparencies);
                        },
                        [](HWND f) { qx::window::Click(Item(f, kBestQuality)); },
                        [](HWND f) {
                            ASSERT_TRUE(IsWindowEnabled(Item(f, kOptionsButton)));
                            EXPECT_TRUE(OptionsChecked(f, kOptionsButton)) << "neither answer asked for";
                            qx::window::Click(Item(f, kOptionsButton));
                        },
                        [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, kKeepPageSizeBox)); },
                        [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); },
                        [](HWND f) { EXPECT_FALSE(OptionsChecked(f, kOptionsButton)); }, PressOk}),
              IDOK);
    EXPECT_EQ(answered.pdmFlags & (kKeepPageSize | kEnlargePage), kKeepPageSize);

    PRIVDEVMODE cleared{};
    ASSERT_EQ(RunSheet(u"Options zero", &answered, cleared,
                       {[](HWND f) {
                            ASSERT_TRUE(IsWindowEnabled(Item(f, kOptionsButton)));
                            EXPECT_FALSE(OptionsChecked(f, kOptionsButton)) << "the answer shows as a cleared button";
                            qx::window::Click(Item(f, kOptionsButton));
                        },
                        PressOk}),
              IDOK);
    EXPECT_EQ(cleared.pdmFlags & (kKeepPageSize | kEnlargePage), 0);
}

// A checked options button frees the layout list, the watermark choice and its Edit button.
TEST_F(SettingsByClassTest, ACheckedOptionsButtonFreesTheWatermarkEditButton)
{
    ClassWord replaced(kClassZeroWord);
    const auto sheet = Sheet(u"Options free", kQx7Model);
    SheetControls& c = sheet->Controls();
    for (CControl* partner : std::initializer_list<CControl*>{&c.layoutChoice9403, &c.watermark9221,
                                                              &c.watermarkButton9213})
        partner->SetEnabled(0);
    c.options9204.SetValue(1);
    c.options9204.OnClick(1);
    EXPECT_TRUE(c.layoutChoice9403.IsEnabled());
    EXPECT_TRUE(c.watermark9221.IsEnabled());
    EXPECT_TRUE(c.watermarkButton9213.IsEnabled());
}

// Class (1,0) shows what a job does as it starts and whether printing resumes by itself; the
// sheet reads both from the machine-wide store and writes them back at apply.
TEST_F(SettingsByClassTest, ClassOneReadsAndWritesTheStartOptions)
{
    ClassWord replaced(kClassOneWord);
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.StoreWord(u"Options", 2);
    store.StoreWord(u"PrtResume", 0);
    const auto sheet = Sheet(u"Start options", kQx7Model);
    SheetControls& c = sheet->Controls();
    EXPECT_EQ(c.option9141.GetValue(), 0);
    EXPECT_EQ(c.option9142.GetValue(), 1);
    EXPECT_EQ(c.option9143.GetValue(), 0);
    EXPECT_EQ(c.option9144.GetValue(), 0);
    EXPECT_EQ(c.option9140.GetSelected(), &c.option9142);

    c.option9143.SetValue(0);
    c.option9140.OnMemberClicked(&c.option9143);
    c.option9144.SetValue(1);
    ASSERT_EQ(sheet->WriteStatusOptions(), 1);
    EXPECT_EQ(store.RetrieveWord(u"Options"), 3);
    EXPECT_EQ(store.RetrieveWord(u"PrtResume"), 1);
}

// Class (0,5) reads its ink controls, so it alone shows them: black ink and the ink warnings
// reach the record.
TEST_F(SettingsByClassTest, ClassZeroFiveShowsTheInkControlsItReads)
{
    ClassWord replaced(kClassZeroFiveWord);
    {
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        store.StoreWord(u"Black Pen", 0);
        store.StoreWord(u"Pen Cache", 0);
    }
    InstallPrinter(u"Pens", kQx7Model);
    const PRIVDEVMODE start = Defaults(u"Pens");
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(u"Pens", &start, out,
                       {[](HWND f) { ShowPage(f, kColourPage); },
                        [](HWND f) {
                            for (int item : {3627, 3628, 3629, 3630})
                                EXPECT_TRUE(IsWindowVisible(Item(f, item))) << item;
                            qx::window::Click(Item(f, kBlackInk));
                        },
                        [](HWND f) { qx::window::Click(Item(f, kInkWarnings)); }, PressOk}),
              IDOK);
    EXPECT_EQ(out.pdmFlags & kBlackPen, kBlackPen);
    EXPECT_EQ((out.pdmFlags ^ start.pdmFlags) & kInkWarning, kInkWarning);
}

// On class (0,2) the media list follows two-sided printing whenever the settings are loaded.
TEST_F(SettingsByClassTest, ClassZeroTwoNarrowsTheMediaOfATwoSidedRecord)
{
    ClassWord replaced(kClassZeroTwoWord);
    const auto sheet = Sheet(u"Two-sided media", kQx7Model);
    ASSERT_TRUE(sheet->IsTwoSidedAllowed());
    SheetControls& c = sheet->Controls();
    const short all = c.media9053.GetList()->GetCount();
    SHEETSETTINGS& s = *sheet->GetSettings();
    s.priv.pdmDuplex = 3;
    ASSERT_EQ(sheet->ControlsFromSettings(1), 1);
    ASSERT_EQ(c.twoSided9266.GetValue(), 1);
    const short twoSided = c.media9053.GetList()->GetCount();
    EXPECT_GT(twoSided, 0);
    EXPECT_LT(twoSided, all);
    s.priv.pdmDuplex = 1;
    ASSERT_EQ(sheet->ControlsFromSettings(1), 1);
    EXPECT_EQ(c.media9053.GetList()->GetCount(), all);
}

// Filtering on class (0,2) renews the information buttons that the chosen media decides.
TEST_F(SettingsByClassTest, ClassZeroTwoFilteringRenewsTheMediasInformationButton)
{
    ClassWord replaced(kClassZeroTwoWord);
    const auto sheet = Sheet(u"Filter partners", kQx7Model);
    CPaperTypeChoice& media = sheet->Controls().media9053;
    short transparency = -1;
    for (short i = 0; i < media.GetList()->GetCount(); ++i) {
        short stringId = 0, value = 0;
        media.GetList()->GetPair(&stringId, &value, i);
        if (stringId == 299)
            transparency = i;
    }
    ASSERT_GE(transparency, 0);
    media.SetValue(transparency);
    media.SetPartnerMode(0);
    media.FilterMedia(0);
    EXPECT_EQ(media.GetPartnerMode(), 1) << "a transparency's information button shows";
}

// Class (1,0) keys its hidden mirror check 9212; the check's information button hides with it.
TEST_F(SettingsByClassTest, TheHiddenMirrorCheckHidesItsInformationButton)
{
    ClassWord replaced(kClassOneWord, 0, 0, {3300, 3401, 4300, 3700});
    InstallPrinter(u"Mirror info", kQx7Model);
    PRIVDEVMODE out{};
    EXPECT_EQ(RunSheet(u"Mirror info", nullptr, out,
                       {[](HWND f) { ShowPage(f, kBasicsPage); },
                        [](HWND f) {
                            EXPECT_FALSE(IsWindowVisible(Item(f, 3718)));
                            EXPECT_FALSE(IsWindowVisible(Item(f, 4616)));
                        },
                        PressCancel}),
              IDCANCEL);
}

} // namespace
} // namespace qx::driverui::test
