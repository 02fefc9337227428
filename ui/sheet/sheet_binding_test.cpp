// The sheet's bindings by printer class, two-sided printing and reading order, on a sheet made
// in this process for printers whose model claims another class word.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capdb/cap_source.h"
#include "common/c32/percis.h"
#include "inc/capability_records.h"
#include "inc/monitor.h"
#include "platform/module/module.h"
#include "platform/spool/winspool.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/sheet_image.h"
#include "ui/sheet/settings_sheet.h"
#include "ui/sheet/testing/class_word.h"

namespace qx::driverui::test {
namespace {

// Covers the two models with their own class word in place, as the base case for the class-word
// tests below.
TEST_F(SheetBindingTest, BothModelsBindAsClassZeroVariantOne)
{
    for (const auto& [name, model] : {std::pair{u"Bind QX7", kQx7Model}, std::pair{u"Bind QX5", kQx5Model}}) {
        // Both names are eight ASCII characters, so name to name + 8 covers each exactly and
        // narrows it without loss.
        SCOPED_TRACE(std::string(name, name + 8));
        const auto sheet = Sheet(name, model);
        SheetControls& c = sheet->Controls();
        EXPECT_FALSE(c.group9145.IsVisible());
        EXPECT_FALSE(c.statusMonitor9147.IsVisible());
        EXPECT_FALSE(c.check9320.IsVisible());
        EXPECT_FALSE(c.options9204.IsVisible()) << "hidden, with no layout coordinator";
        EXPECT_EQ(c.check9237.GetKeyId(), 9237);
        EXPECT_EQ(c.check9450.GetKeyId(), 9450);
        EXPECT_EQ(c.machineOptions9151.GetKeyId(), 9151);
        EXPECT_EQ(c.customPaper11121.GetKeyId(), 0) << "the models have no per-user custom papers";
        EXPECT_EQ(c.sheet9490.GetItemId(), 0) << "a poster prints on the document's own paper";
        EXPECT_TRUE(sheet->IsTwoSidedAllowed());
        EXPECT_TRUE(c.twoSided9266.IsEnabled());
        EXPECT_EQ(std::u16string(sheet->GetTitle()).substr(std::u16string(model).size()), u" - v 3.2  ");
    }
}

// One answer, IsTwoSidedAllowed, has to show up alike in the check, the settings and the layout
// list. The QX5 rows need a parallel or USB port and no terminal server; the QX7 is allowed on
// FILE: with a terminal server on, and a removed unit refuses it even on LPT1:.
TEST_F(SheetBindingTest, TwoSidedPrintingNeedsTheUnitAndAStatusPort)
{
    struct Case {
        const char* name;
        const char16_t* printer;
        const char16_t* model;
        const char16_t* port;
        bool terminalServer;
        bool unitRemoved;
        bool allowed;
    };
    const Case cases[] = {
        {"QX5 on a parallel port", u"Duplex A", kQx5Model, u"LPT1:", false, false, true},
        {"QX5 on a USB port", u"Duplex B", kQx5Model, u"USB001", false, false, true},
        {"QX5 on a file", u"Duplex C", kQx5Model, u"FILE:", false, false, false},
        {"QX5 on a terminal server", u"Duplex D", kQx5Model, u"LPT1:", true, false, false},
        {"QX7 needs no status port", u"Duplex E", kQx7Model, u"FILE:", true, false, true},
        {"no duplex unit", u"Duplex F", kQx7Model, u"LPT1:", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every row, since the value would otherwise carry over: the terminal server of
        // Duplex E must not reach Duplex F.
        SetTerminalServer(c.terminalServer ? 1 : 0);
        InstallPrinter(c.printer, c.model, c.port);
        if (c.unitRemoved) {
            // Writing printer data takes administer access, which OpenPrinterW does not grant when
            // no defaults are given.
            PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
            HANDLE printer = nullptr;
            std::u16string name(c.printer);
            ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &access));
            const std::u16string off = std::u16string(u"0000") + u'\0';
            SetPrinterDataW(printer, u"DuplexBooklet", REG_MULTI_SZ, reinterpret_cast<const BYTE*>(off.data()),
                            static_cast<DWORD>(off.size() * sizeof(char16_t)));
            ClosePrinter(printer);
        }
        const auto sheet = Sheet(c.printer, c.model, c.port);
        SheetControls& s = sheet->Controls();
        EXPECT_EQ(sheet->IsTwoSidedAllowed() != 0, c.allowed);
        EXPECT_EQ(s.twoSided9266.IsEnabled() != 0, c.allowed) << "shown, but disabled without two-sided printing";
        EXPECT_TRUE(s.twoSided9266.IsVisible());
        if (!c.allowed) {
            // The unary plus passes a promoted copy, so EXPECT_EQ does not have to bind a
            // reference to the field itself.
            EXPECT_EQ(+sheet->GetSettings()->priv.pdmDuplex, 1);
        }
        COptionLists& lists = *sheet->GetOptionLists();
        short value = 0, index = 0;
        // Two conditions meet here. Duplex A is allowed but is a QX5, Duplex F is a QX7 but is
        // refused, and Duplex E alone meets both.
        const bool booklet = c.allowed && std::u16string(c.model) == kQx7Model; // the QX5 has no booklet
        EXPECT_EQ(lists.GetListForKey(9403, 0)->FindStringId(3465, &value, &index) != 0, booklet)
            << "the booklet is offered only with two-sided printing";
    }
}

TEST_F(SheetBindingTest, OtherPrinterClassesBindTheirOwnControls)
{
    struct Case {
        const char* name;
        // By the row names, bit n of the low half stands for class n and bit v - 1 of the high
        // half for variant v. 0x20001 has bits 0 and 17 set, which gives (0,2); 0x100001 has bits
        // 0 and 20, which gives (0,5); 0x3 claims two classes at once.
        DWORD classWord;
        short check9237Key;
        bool services;
        bool options9204Bound;
        bool fitCheckOffered;
        bool layoutRefreshesTwoSided;
    };
    const Case cases[] = {
        {"class (1,0)", 0x2, 9212, true, true, true, false},
        {"classes (0,0) and (1,0)", 0x3, 9237, true, true, true, false},
        {"class (0,2)", 0x20001, 9237, false, false, false, true},
        {"class (0,5)", 0x100001, 9237, true, true, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to stand before the sheet is made, because the sheet binds by class. Being declared
        // first, it is also destroyed after the row's sheet.
        ClassWord replaced(c.classWord);
        const std::u16string name = u"Class " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        const auto sheet = Sheet(name, kQx7Model);
        SheetControls& s = sheet->Controls();
        // The member keeps its name but not its key: with class one alone it is bound as 9212, and
        // when class zero is claimed as well, as in the 0x3 row, it is 9237.
        EXPECT_EQ(s.check9237.GetKeyId(), c.check9237Key);
        EXPECT_EQ(s.services9149.IsVisible() != 0, c.services);
        EXPECT_EQ(s.options9204.GetKeyId() == 9204, c.options9204Bound);
        EXPECT_EQ(s.check9267.GetHelpId() == 543, c.fitCheckOffered) << "bound with its help only where offered";
        EXPECT_EQ(s.layoutChoice9403.GetLinkedControl() == &s.twoSided9266, c.layoutRefreshesTwoSided);
    }
}

// The words 0 and 1 stand for a black pen that is out now but was in at the last look. Both are
// stored before the sheet is made, because making it is what clears the 0x800 flag, selects the
// colour pen and brings the cache to 0.
TEST_F(SheetBindingTest, ABlackPenTakenOutSinceTheLastLookIsNoticed)
{
    ClassWord replaced(0x100001);
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.StoreWord(u"Black Pen", 0);
    store.StoreWord(u"Pen Cache", 1);
    const auto sheet = Sheet(u"Pen", kQx7Model);
    EXPECT_EQ(+sheet->GetSettings()->priv.pdmFlags & 0x800, 0);
    EXPECT_EQ(store.RetrieveWord(u"Pen Cache"), 0);
    EXPECT_EQ(sheet->Controls().colorPen9552.GetValue(), 1);
    EXPECT_EQ(sheet->Controls().greyscale9084.GetValue(), 0);
}

// Drives the radio group by hand: OnMemberClicked moves the selection and with it enables or
// disables the check 9144. The first choice comes twice, so the check is seen going off after each
// of the other two.
TEST_F(SheetBindingTest, TheMachineOptionCheckIsOfferedWithTheSecondAndThirdChoice)
{
    ClassWord replaced(0x2);
    const auto sheet = Sheet(u"Options", kQx7Model);
    SheetControls& c = sheet->Controls();
    ASSERT_EQ(c.option9140.GetKeyId(), 9140);
    const struct {
        CCheckBox* member;
        bool offered;
    } steps[] = {{&c.option9142, true}, {&c.option9141, false}, {&c.option9143, true}, {&c.option9141, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.member->GetKeyId());
        step.member->SetValue(0);
        c.option9140.OnMemberClicked(step.member);
        EXPECT_EQ(c.option9140.GetSelected(), step.member);
        EXPECT_EQ(c.option9144.IsEnabled() != 0, step.offered);
    }
    // Loading the members' values tells the check as well.
    c.option9141.SetValue(0);
    // The last step left 9141 selected and the check disabled, so an enabled check after this can
    // come only from UpdateFromMembers finding 9143 on.
    c.option9143.SetValue(1);
    c.option9140.UpdateFromMembers();
    EXPECT_TRUE(c.option9144.IsEnabled());
}

TEST_F(SheetBindingTest, TheMachineOptionGroupBelongsToClassOneOnly)
{
    const auto sheet = Sheet(u"No options", kQx7Model);
    SheetControls& c = sheet->Controls();
    EXPECT_NE(c.option9140.GetKeyId(), 9140);
    EXPECT_NE(c.option9144.GetKeyId(), 9144);
    EXPECT_EQ(c.media9400.GetKeyId(), 9400) << "the media layout group is bound on every class";
}

// Gives each row a group with a single member and clicks it, so the step from item to layout is
// checked one pair at a time. The mapping is neither in order nor one to one: 3472 gives 3465
// while 3474 gives 3463, and both 3470 and 3478 give 3461.
TEST_F(SheetBindingTest, AMediaLayoutMemberHandsItsLayoutToTheLayoutGroup)
{
    const struct {
        short item;
        WORD layout;
    } cases[] = {{3470, 3461}, {3471, 3462}, {3472, 3465}, {3473, 3464}, {3474, 3463},
                 {3475, 3466}, {3476, 3468}, {3477, 3467}, {3478, 3461}};
    // The sheet keeps every control bound to it: these outlive it.
    CMediaRadioGroup groups[std::size(cases)];
    CCheckBox members[std::size(cases)];
    const auto sheet = Sheet(u"Media layout", kQx7Model);
    SheetControls& c = sheet->Controls();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& one = cases[i];
        SCOPED_TRACE(one.item);
        CMediaRadioGroup& group = groups[i];
        CCheckBox& member = members[i];
        group.Init(sheet.get(), -1, 9400, 0, 0, 0, 1, 1, nullptr, &c.layoutGroup9420);
        group.SetListControl(&c.layoutChoice9403);
        member.Init(sheet.get(), -1, 9401, one.item, 0, 0, 1, 1, &group);
        // The layout group starts from another layout, 3462 for the rows that give 3461 and 3461
        // for the rest, so a click that did nothing cannot pass.
        const WORD other = one.layout == 3461 ? 3462 : 3461;
        c.layoutGroup9420.TakeLayout(other);
        c.layoutChoice9403.SetEnabled(0);
        group.OnMemberClicked(&member);
        EXPECT_EQ(group.GetSelectedLayout(), one.layout);
        EXPECT_EQ(c.layoutGroup9420.GetLayout(), one.layout);
        EXPECT_TRUE(c.layoutChoice9403.IsEnabled()) << "the layout list comes back enabled";
    }
}

// A group without members has no layout to hand on. Loading, a click and Select are each tried
// with nothing chosen, and 3466 has to survive all three.
TEST_F(SheetBindingTest, AMediaLayoutGroupWithoutASelectionKeepsTheLayout)
{
    CMediaRadioGroup group;
    const auto sheet = Sheet(u"Media none", kQx7Model);
    SheetControls& c = sheet->Controls();
    group.Init(sheet.get(), -1, 9400, 0, 0, 0, 1, 1, nullptr, &c.layoutGroup9420);
    c.layoutGroup9420.TakeLayout(3466);
    group.UpdateFromMembers();
    group.OnMemberClicked(nullptr);
    group.Select(nullptr);
    EXPECT_EQ(c.layoutGroup9420.GetLayout(), 3466);
}

// Checks the pairing from both ends: the choice knows its label as partner, and the label has the
// choice as target.
TEST_F(SheetBindingTest, LabelsStandForTheirControls)
{
    const auto sheet = Sheet(u"Labels", kQx7Model);
    SheetControls& c = sheet->Controls();
    const struct {
        CChoiceControl* choice;
        short labelKey;
    } partners[] = {
        {&c.pageOrderChoice9216, 9224}, {&c.nupOrderChoice9217, 9227}, {&c.posterChoice9218, 9228},
        {&c.duplexChoice9215, 9226},    {&c.paper9052, 9041},          {&c.paper9449, 9448},
        {&c.paper9466, 9465},           {&c.pair9055, 9045},           {&c.pair9056, 9046},
        {&c.pair9057, 9047},            {&c.pair9058, 9048},           {&c.media9053, 9043},
        {&c.media9060, 9050},           {&c.media9059, 9049},          {&c.paper9562, 9560},
        {&c.media9563, 9561},           {&c.sheet9543, 9541},          {&c.sheet9490, 9492},
        {&c.sheet9507, 9509},
    };
    for (const auto& one : partners) {
        SCOPED_TRACE(one.labelKey);
        CStaticControl* label = one.choice->GetPartnerStatic();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetKeyId(), one.labelKey);
        EXPECT_EQ(label->GetTarget(), one.choice);
    }
    EXPECT_EQ(c.pagesLabel9130.GetTarget(), &c.pages9131);
    const struct {
        CStaticControl* label;
        short key;
        CControl* source;
    } sources[] = {{&c.sourceLabel9042, 9042, &c.source9051}, {&c.sourceLabel9062, 9062, &c.source9061}};
    for (const auto& one : sources) {
        SCOPED_TRACE(one.key);
        EXPECT_EQ(one.label->GetKeyId(), one.key);
        // Both labels use dialog item 3330, so the item cannot tell them apart; the key does.
        EXPECT_EQ(one.label->GetItemId(), 3330);
        EXPECT_EQ(one.label->GetTarget(), one.source);
    }
}

// The poster's sheet paper limits the poster sizes offered (the fitted poster first, then 2 x 2
// up to the limit); every change of it starts the poster again at 2 x 2.
TEST_F(SheetBindingTest, ThePosterSheetPaperLimitsThePosterSizes)
{
    const auto sheet = Sheet(u"Poster sizes", kQx7Model);
    SheetControls& c = sheet->Controls();
    const struct {
        WORD targetPaper;
        // The count includes the fitted poster, so 282 with 2 leaves that one and 2 x 2. Target
        // paper 0 gives the same 5 as paper 1.
        short sizes;
    } targets[] = {{282, 2}, {3, 3}, {8, 3}, {12, 3}, {9, 4}, {5, 4}, {1, 5}, {0, 5}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.targetPaper);
        sheet->GetSettings()->priv.pdmTargetPaper = t.targetPaper;
        // Put to 4 on every row, so that the 2 read back below must come from Refresh.
        sheet->GetSettings()->priv.pdmPosterSize = 4;
        c.sheet9490.Refresh();
        ASSERT_NE(c.posterChoice9218.GetList(), nullptr);
        EXPECT_EQ(c.posterChoice9218.GetList()->GetCount(), t.sizes);
        EXPECT_EQ(+sheet->GetSettings()->priv.pdmPosterSize, 2);
        // The same choice has two numbers: 2 in the settings, and 1 as its place in the list,
        // where the fitted poster takes place 0.
        EXPECT_EQ(c.posterChoice9218.GetValue(), 1) << "2 x 2";
    }
}

// The booklet's paper and sheet paper are twins; the fitted page's paper and sheet paper are
// twins only while the alternate (more sheet papers) check is on.
TEST_F(SheetBindingTest, TwinPaperChoicesTakeEachOthersValue)
{
    const auto sheet = Sheet(u"Twins", kQx7Model);
    SheetControls& c = sheet->Controls();
    const struct {
        CPaperChoice* changed;
        CPaperChoice* twin;
        int alternate;
        bool copied;
    } cases[] = {
        {&c.paper9542, &c.sheet9543, 0, true},  {&c.sheet9543, &c.paper9542, 0, true},
        {&c.paper9523, &c.sheet9524, 0, false}, {&c.paper9523, &c.sheet9524, 1, true},
        {&c.sheet9524, &c.paper9523, 1, true},
    };
    c.layoutGroup9420.TakeLayout(3465);
    for (const auto& one : cases) {
        SCOPED_TRACE(testing::Message() << one.changed->GetKeyId() << " alternate " << one.alternate);
        c.alternate9520.SetValue(one.alternate);
        ASSERT_NE(one.changed->GetList(), nullptr);
        ASSERT_GE(one.changed->GetList()->GetCount(), 3);
        // The two start on different values, so the twin alone tells the outcome: 2 if the value
        // was copied, 1 if it was left.
        one.twin->SetValue(1);
        one.changed->SetValue(2);
        one.changed->Refresh();
        EXPECT_EQ(one.twin->GetValue(), one.copied ? 2 : 1);
    }
}

// The layout modes decide two-sided printing on class (1,0) alone.
TEST_F(SheetBindingTest, ANewLayoutPutsTheLayoutModesBackToTheFirst)
{
    ClassWord classOne(0x2);
    const auto sheet = Sheet(u"Modes", kQx7Model);
    SheetControls& c = sheet->Controls();
    ASSERT_EQ(c.layoutMode9423.GetKeyId(), 9423);
    const struct {
        WORD layout;
        // Of the layouts tried, 3466 alone offers the modes. It comes first and last, so they are
        // seen to return after two layouts without them.
        bool modesOffered;
    } changes[] = {{3466, true}, {3463, false}, {3461, false}, {3466, true}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.layout);
        // All three are put opposite to the state expected afterwards, so the reset has something
        // to undo on every row.
        c.mode9467.SetValue(1);
        c.mode9468.SetValue(0);
        c.mode9469.SetValue(1);
        c.layoutGroup9420.TakeLayout(change.layout);
        EXPECT_EQ(c.mode9468.IsEnabled() != 0, change.modesOffered);
        EXPECT_EQ(c.mode9469.IsEnabled() != 0, change.modesOffered);
        EXPECT_EQ(c.mode9468.GetValue(), 1);
        EXPECT_EQ(c.mode9469.GetValue(), 0);
        EXPECT_EQ(c.mode9467.GetValue(), 0);
        EXPECT_EQ(c.layoutMode9423.GetSelected(), &c.mode9468);
    }
}

// The modes and the pair of collation and 9237 exclude each other: while one side is enabled the
// other is disabled. Layout 3463 does not offer the modes by itself, which leaves the decision to
// the check 9467.
TEST_F(SheetBindingTest, TheModeCheckSwapsTheModesWithCollationAndPairedPages)
{
    ClassWord classOne(0x2);
    const auto sheet = Sheet(u"Mode check", kQx7Model);
    SheetControls& c = sheet->Controls();
    c.layoutGroup9420.TakeLayout(3463);
    const auto expectModes = [&](bool offered) {
        EXPECT_EQ(c.mode9468.IsEnabled() != 0, offered);
        EXPECT_EQ(c.mode9469.IsEnabled() != 0, offered);
        EXPECT_EQ(c.collate9440.IsEnabled() != 0, !offered);
        EXPECT_EQ(c.check9237.IsEnabled() != 0, !offered);
        if (offered) {
            EXPECT_EQ(c.mode9468.GetValue(), 1);
            EXPECT_EQ(c.collate9440.GetValue(), 0);
            EXPECT_EQ(c.check9237.GetValue(), 0);
        }
    };
    c.collate9440.SetValue(1);
    c.check9237.SetValue(1);
    // The check remembers whether it has offered the modes. A click with 1 offers them, a second
    // click with 1 withdraws them, and a click with 0 after that leaves them withdrawn.
    c.mode9467.OnClick(1);
    expectModes(true);
    c.mode9467.OnClick(1);
    expectModes(false);
    c.mode9467.OnClick(0);
    expectModes(false);

    // The same layout again keeps the modes while the check is on.
    c.mode9467.OnClick(1);
    // The value is set by hand because OnLayoutChanged goes by it: the same call with the value at
    // 0 withdraws the modes below.
    c.mode9467.SetValue(1);
    c.collate9440.SetValue(1);
    c.layoutMode9423.OnLayoutChanged(3463, 0);
    expectModes(true);
    c.mode9467.SetValue(0);
    c.layoutMode9423.OnLayoutChanged(3463, 0);
    EXPECT_FALSE(c.mode9468.IsEnabled());

    // A new layout starts the check over: its next click offers the modes.
    c.layoutGroup9420.TakeLayout(3461);
    // The last click with 1 had offered the modes. Had that memory outlived the new layout, this
    // click would withdraw them, as the second one did above.
    c.mode9467.OnClick(1);
    expectModes(true);
}

TEST_F(SheetBindingTest, WithoutTwoSidedPrintingTheLayoutModesStayHidden)
{
    InstallPrinter(u"No modes", kQx5Model, u"FILE:");
    const auto sheet = Sheet(u"No modes", kQx5Model, u"FILE:");
    SheetControls& c = sheet->Controls();
    ASSERT_FALSE(sheet->IsTwoSidedAllowed());
    EXPECT_NE(c.layoutMode9423.GetKeyId(), 9423);
    for (CControl* mode : std::initializer_list<CControl*>{&c.mode9467, &c.mode9468, &c.mode9469}) {
        EXPECT_FALSE(mode->IsVisible());
        EXPECT_FALSE(mode->IsEnabled());
    }
    // 3466 is the layout that offers the modes on class (1,0), which makes it the one to try here.
    c.layoutGroup9420.TakeLayout(3466);
    EXPECT_FALSE(c.mode9468.IsEnabled()) << "no mode group follows the layout";
}

// The key lists are samples: a key in neither list of a row is not checked. 12131 and 12132
// separate class (0,2) from (0,1), while both rows expect 12115, 9243 and 12130.
TEST_F(SheetBindingTest, InformationButtonsFollowThePrinterClass)
{
    struct Case {
        const char* name;
        DWORD classWord;
        std::vector<short> bound;
        std::vector<short> unbound;
    };
    const Case cases[] = {
        {"class (1,0)", 0x2, {12101, 12102, 12104, 12124, 12125, 12127, 12111, 12122, 12123}, {9243, 12115, 12130}},
        {"class (0,2)", 0x20001, {12115, 12118, 9243, 12130, 12131, 12132}, {12101, 12124}},
        {"class (0,1)", 0x10001, {12115, 9243, 12130, 12111, 12122, 12123}, {12101, 12124, 12131, 12132}},
        {"neither class", 0x0, {12100, 12103, 12106, 12114, 12121, 12128, 12129}, {12115, 12101, 12118, 12104, 12107}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassWord replaced(c.classWord);
        const auto sheet = Sheet(u"Info " + std::u16string(1, static_cast<char16_t>(u'A' + n++)), kQx7Model);
        const auto find = [&sheet](short key) -> CInfoButton* {
            for (CInfoButton& button : sheet->Controls().info)
                if (button.GetKeyId() == key)
                    return &button;
            return nullptr;
        };
        for (short key : c.bound)
            EXPECT_NE(find(key), nullptr) << key;
        for (short key : c.unbound)
            EXPECT_EQ(find(key), nullptr) << key;
    }
}

// Each row gives the state after binding and after a mouse move. The kind counts from 9801, so
// kind 2 is 9803, which shows no hand in either state, and kinds 5 and 6 are 9806 and 9807.
TEST_F(SheetBindingTest, ClickablePicturesShowThePointingHand)
{
    const auto sheet = Sheet(u"Cursor", kQx7Model);
    // LoadCursorW gives the same shared handle for a cursor resource already loaded, so comparing
    // handles is enough to recognise the hand.
    const HANDLE hand = LoadCursorW(Monitor::hRes, MAKEINTRESOURCEW(2502));
    ASSERT_NE(hand, nullptr) << "the resource library holds the hand";
    struct Case {
        int kind;
        bool atBinding;
        bool onMove;
    };
    // 9803 takes no clicks; 9806 and 9807 load the hand as the mouse comes.
    const Case cases[] = {{0, true, true},  {1, true, true},   {2, false, false}, {3, true, true},
                          {4, true, true},  {5, false, true},  {6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(9801 + c.kind);
        CSettingPicture& picture = sheet->SettingPicture(c.kind, 0);
        EXPECT_EQ(picture.GetCursor() == hand, c.atBinding);
        // SetCursor returns the cursor it replaces. Clearing it here and calling it again after
        // the move reads what OnMouseMove set and leaves nothing for the next row.
        SetCursor(nullptr);
        picture.OnMouseMove();
        EXPECT_EQ(SetCursor(nullptr) == hand, c.onMove);
    }
}

TEST_F(SheetBindingTest, TheTextPanelListsTheLayoutsAndIsCutAtItsEnd)
{
    const auto sheet = Sheet(u"Panel", kQx7Model);
    CTextPanel& panel = sheet->Controls().textPanel9406;
    EXPECT_TRUE(panel.IsVisible()) << "shown while the page prints plainly";
    EXPECT_EQ(std::u16string(panel.BuildText()), u"Normal\rFit to Page\rPages per Sheet\rPoster\rBooklet\r");
    CChoiceList many;
    many.Reallocate(40);
    for (short i = 0; i < 40; ++i)
        many.SetPair(1413, 0, i);
    CTextPanel longPanel;
    longPanel.Init(sheet.get(), -1, 9406, 4714, 0, 0, 1, 1, &many);
    // The forty entries overrun the buffer, and its last place goes to the terminating null.
    EXPECT_EQ(std::u16string(longPanel.BuildText()).size(), static_cast<size_t>(kTextPanelChars - 1));
}

// Read through a pointer that the recorder library hands out, so the fields, their order and their
// types have to match the recorder's own record.
struct RecordedPreviewCall {
    HWND window;
    SHORT baseItemId;
    SHORT flags;
    COLORREF background;
    bool withItem;
};

// The sheet alone, as the driver's module makes it: its pictures come from that module and from
// the preview library, which a recorder beside the test program stands in for and hands on.
TEST_F(SheetBindingTest, TheSheetAloneDrawsItsPicturesThroughThePreviewLibrary)
{
    InstallPrinter(u"Alone", kQx7Model);
    WCHAR name[] = u"Alone";
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name, nullptr, nullptr, 0, DM_PROMPT};
    auto image = std::make_unique<SHEETSETTINGS>();
    ASSERT_TRUE(BuildSheetImage(header, *image));
    const auto driverModule = [](const char* file) {
        const std::string path = (qx::test::DriverDirectory() / file).string();
        return LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    };
    const HMODULE gui = driverModule("libqeltagui.so");
    const HMODULE preview = driverModule("libqeltasum.so");
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(preview, nullptr);
    HMODULE recorder = LoadLibraryW(u"QELTASUM.DLL");
    ASSERT_NE(recorder, nullptr) << "the preview library's stand-in beside the test program";
    using Calls = const std::vector<RecordedPreviewCall>* (*)();
    using Forward = void (*)(FARPROC);
    const auto* calls = reinterpret_cast<Calls>(GetProcAddress(recorder, "RecordedPreviewCalls"))();
    // Calls are passed on to the real DrawCPreviewDM, so that the snapshot holds its pictures.
    // This has to be set before the sheet draws.
    reinterpret_cast<Forward>(GetProcAddress(recorder, "ForwardPreviewCalls"))(
        GetProcAddress(preview, "DrawCPreviewDM"));
    {
        // The inner block ends the sheet before the libraries are freed below. The sheet gets a
        // raw pointer to the image, which outlives it.
        CSettingsSheet sheet(nullptr, gui, image.get(), nullptr, nullptr, 0, nullptr);
        ASSERT_TRUE(sheet.IsReady());
        bool pictured = false;
        // Run returns only after the frame is closed, so the checks are made from a script called
        // while it idles. The flag lets the script act once.
        qx::window::SetIdleScript([&](HWND frame) {
            if (!frame || pictured)
                return false;
            pictured = true;
            WCHAR caption[80] = {};
            GetWindowTextW(frame, caption, 80);
            EXPECT_EQ(std::u16string(caption), std::u16string(kQx7Model) + u" - v 3.2  ");
            EXPECT_TRUE(qx::window::MatchesSnapshot(frame, std::filesystem::path(QX_SNAPSHOT_DIR) / "qx7_alone"));
            qx::window::Click(GetDlgItem(frame, IDCANCEL));
            return true;
        });
        EXPECT_EQ(sheet.Run(), 1);
        // The script holds a reference to a local of this block, so it is removed before that goes
        // out of scope.
        qx::window::SetIdleScript(nullptr);
    }
    // Takes back the pointer into the preview library before that library is freed.
    reinterpret_cast<Forward>(GetProcAddress(recorder, "ForwardPreviewCalls"))(nullptr);
    // front() on an empty vector is undefined, so an empty record stops here. The recorder owns
    // the vector, which is why it is read before FreeLibrary.
    ASSERT_FALSE(calls->empty());
    const RecordedPreviewCall& first = calls->front();
    EXPECT_EQ(first.baseItemId, 4070);
    EXPECT_EQ(first.flags, 0x100) << "the layout picture 4076 of the paper page, on the normal layout";
    EXPECT_TRUE(first.withItem) << "drawn into the item's own request";
    EXPECT_EQ(first.background, GetSysColor(COLOR_BTNFACE));
    FreeLibrary(recorder);
    FreeLibrary(preview);
    FreeLibrary(gui);
}

} // namespace
} // namespace qx::driverui::test
