// Dialog 4001 over the sheet of each model as it ships, its stored paper chosen by keys in the
// name box's field: the arrows, or the list opened by F4 and closed by Enter, choose a paper as
// a click in the list does, and Enter in the open list leaves the dialog open; Escape gives a
// name typed there back. The paper size box's list opened and closed by keys chooses nothing.
// A paper saved by keys is kept by the Enter that follows, and none is saved by the Enter that
// follows a delete.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/module/module.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/settings/custpaper/custom_paper_test_support.h"
#include "ui/settings/custpaper/custom_paper_values.h"
#include "ui/sheet/choices/paper_choice.h"

namespace qx::custom_paper_test::keys {
namespace {

constexpr int kPaperSizeBox = 3327;
constexpr int kNameBox = 4012, kWidthEdit = 4013, kHeightEdit = 4015, kSaveButton = 4026, kCloseButton = 4028;
constexpr int kMostPresses = 40;
constexpr WORD kInches = 1;

void Press(int key)
{
    qx::window::PressKey(key);
    qx::window::PumpMessages();
}

// What the dialog shows of the paper chosen.
struct Shown {
    LRESULT chosen = -1;
    std::u16string name, width, height, button;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    const auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
    *out << "paper " << shown.chosen << " \"" << narrow(shown.name) << "\" " << narrow(shown.width) << " x "
         << narrow(shown.height) << ", button \"" << narrow(shown.button) << "\"";
}

Shown ShownIn(HWND dialog)
{
    const HWND box = GetDlgItem(dialog, kNameBox);
    return {SendMessageW(box, CB_GETCURSEL, 0, 0), Text(box), Text(GetDlgItem(dialog, kWidthEdit)),
            Text(GetDlgItem(dialog, kHeightEdit)), Text(GetDlgItem(dialog, kSaveButton))};
}

struct Model {
    const char16_t* printer;
    const char16_t* model;
    const char* name;
};
const Model kModels[] = {{u"Keys QX7", qx::driverui::test::kQx7Model, "QX7"},
                         {u"Keys QX5", qx::driverui::test::kQx5Model, "QX5"}};

class CustomPaperKeysTest : public CustomPaperTest {
protected:
    // Opens the dialog from the paper size box of the model's sheet; each idle turn runs the
    // next step on the dialog, and when they run out the dialog and the sheet are closed.
    void Run(const Model& model, std::vector<Step> steps)
    {
        sheet_ = ModelSheet(model.printer, model.model, gui_);
        steps.insert(steps.begin(), [this](HWND frame) {
            short stringId = 0, customIndex = -1;
            ASSERT_TRUE(sheet_->Controls().paper9052.FindValue(&stringId, 47, &customIndex));
            qx::window::Choose(FindItem(frame, kPaperSizeBox), customIndex);
        });
        RunSteps(*sheet_, steps);
        sheet_.reset();
    }

    // The model's printer with two printer-wide papers; the dialog opens on the second.
    static void InstallPapers(const Model& model)
    {
        const std::u16string printer(model.printer);
        qx::driverui::test::InstallPrinter(model.printer, model.model);
        PrinterPaperValues values(printer.c_str(), true);
        const std::pair<const char16_t*, CUSTPAPERREC> papers[] = {{u"Poster", {2000, 3000, kInches, 47}},
                                                                   {u"Ticket", {1000, 1500, kInches, 48}}};
        for (DWORD index = 0; index < 2; ++index) {
            ASSERT_TRUE(values.SetRecord(papers[index].first, papers[index].second));
            ASSERT_TRUE(values.SetName(index, papers[index].first));
        }
        ASSERT_TRUE(values.SetCount(2));
    }

    void SetUp() override
    {
        CustomPaperTest::SetUp();
        const std::string path = (qx::test::DriverDirectory() / "libqeltagui.so").string();
        gui_ = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
        ASSERT_NE(gui_, nullptr);
    }
    void TearDown() override
    {
        sheet_.reset();
        if (gui_)
            FreeLibrary(gui_);
        CustomPaperTest::TearDown();
    }

    // The names of the papers stored for the model's printer, per user and printer-wide.
    static std::vector<std::u16string> StoredNames(const Model& model)
    {
        std::vector<std::u16string> names;
        for (const auto& papers : {UserPapers(model.printer), PrinterPapers(model.printer)})
            for (const StoredPaper& paper : papers)
                names.push_back(paper.name);
        return names;
    }

    std::unique_ptr<CSettingsSheet> sheet_;
    HMODULE gui_ = nullptr;
};

TEST_F(CustomPaperKeysTest, AStoredPaperIsChosenByKeysAsByAClick)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
    };
    const Case cases[] = {{"Up", {VK_UP}}, {"F4, Up, Enter", {VK_F4, VK_UP, VK_RETURN}}};
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.name);
        InstallPapers(model);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LRESULT before = -2;
            Shown byKeys, byClick;
            Run(model, {[&](HWND dialog) {
                            before = SendMessageW(GetDlgItem(dialog, kNameBox), CB_GETCURSEL, 0, 0);
                            ASSERT_GE(before, 1) << "the dialog opens on a paper below another";
                            for (int i = 0; i < kMostPresses && GetParent(GetFocus()) != GetDlgItem(dialog, kNameBox);
                                 ++i)
                                Press(VK_TAB);
                            ASSERT_EQ(GetParent(GetFocus()), GetDlgItem(dialog, kNameBox)) << "Tab reaches the name box";
                            for (int key : c.keys)
                                Press(key);
                        },
                        [&](HWND dialog) {
                            ASSERT_TRUE(GetDlgItem(dialog, kNameBox)) << "Enter in the open list leaves the dialog open";
                            byKeys = ShownIn(dialog);
                        }});
            const LRESULT clicked = before - 1;
            Run(model, {[clicked](HWND dialog) { qx::window::Choose(GetDlgItem(dialog, kNameBox), static_cast<int>(clicked)); },
                        [&](HWND dialog) { byClick = ShownIn(dialog); }});
            EXPECT_NE(byKeys.chosen, before) << "the keys chose another paper";
            EXPECT_EQ(byKeys, byClick);
        }
    }
}

// A name typed over the chosen paper's: the arrows of the open list come back to that paper,
// then Escape gives the typed name back, and Enter chooses the paper as a click on it does.
TEST_F(CustomPaperKeysTest, ANameTypedIsGivenBackByEscapeAndReplacedByEnterAsByAClick)
{
    struct Case {
        const char* name;
        bool firstPaper; // chosen by a click first, else the paper the dialog opens on
        std::vector<int> keys;
        bool chooses;
    };
    const Case cases[] = {
        {"first paper, F4, Down, Up, Escape", true, {VK_F4, VK_DOWN, VK_UP, VK_ESCAPE}, false},
        {"last paper, F4, Up, Down, Escape", false, {VK_F4, VK_UP, VK_DOWN, VK_ESCAPE}, false},
        {"first paper, F4, Down, Up, Enter", true, {VK_F4, VK_DOWN, VK_UP, VK_RETURN}, true},
    };
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.name);
        InstallPapers(model);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto chooseFirst = [&c](HWND dialog) {
                if (c.firstPaper)
                    qx::window::Choose(GetDlgItem(dialog, kNameBox), 0);
            };
            Shown byKeys, byHand;
            Run(model, {chooseFirst,
                        [&](HWND dialog) {
                            const HWND box = GetDlgItem(dialog, kNameBox);
                            Press(VK_TAB); // away from the box, where a click left the focus
                            for (int i = 0; i < kMostPresses && GetParent(GetFocus()) != box; ++i)
                                Press(VK_TAB);
                            ASSERT_EQ(GetParent(GetFocus()), box) << "Tab reaches the name box";
                            qx::window::Type(u"Foo");
                            qx::window::PumpMessages();
                            ASSERT_EQ(Text(box), u"Foo");
                            for (int key : c.keys)
                                Press(key);
                        },
                        [&](HWND dialog) { byKeys = ShownIn(dialog); }});
            Run(model, {chooseFirst,
                        [&](HWND dialog) {
                            const HWND box = GetDlgItem(dialog, kNameBox);
                            const HWND field = GetWindow(box, GW_CHILD);
                            SetFocus(field);
                            SendMessageW(field, EM_SETSEL, 0, -1);
                            qx::window::Type(u"Foo", field);
                            if (c.chooses)
                                qx::window::Choose(box, static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0)));
                        },
                        [&](HWND dialog) { byHand = ShownIn(dialog); }});
            EXPECT_EQ(byKeys, byHand);
            EXPECT_EQ(byKeys.name == u"Foo", !c.chooses);
        }
    }
}

// The list of the paper size box opened and closed by F4 and Enter chooses nothing: the custom
// size already chosen does not open the dialog once more.
TEST_F(CustomPaperKeysTest, TheCustomSizeChosenIsNotChosenAgainByF4AndEnter)
{
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.name);
        LRESULT custom = -1;
        Run(model, {[](HWND dialog) { qx::window::Click(GetDlgItem(dialog, kCloseButton)); },
                    [&custom](HWND frame) {
                        const HWND box = FindItem(frame, kPaperSizeBox);
                        custom = SendMessageW(box, CB_GETCURSEL, 0, 0);
                        SetFocus(box);
                        Press(VK_F4);
                        Press(VK_RETURN);
                    },
                    [&custom](HWND active) {
                        EXPECT_EQ(FindItem(active, kNameBox), nullptr) << "no custom paper dialog again";
                        EXPECT_EQ(SendMessageW(FindItem(active, kPaperSizeBox), CB_GETCURSEL, 0, 0), custom);
                    }});
    }
}

// "Keys" typed into the name box reached by Tab, then Tab to Save and Space: the paper is saved,
// and the button turned into Delete.
void SaveKeysByKeys(HWND dialog)
{
    const HWND nameBox = GetDlgItem(dialog, kNameBox);
    const HWND save = GetDlgItem(dialog, kSaveButton);
    for (int i = 0; i < kMostPresses && GetParent(GetFocus()) != nameBox; ++i)
        Press(VK_TAB);
    ASSERT_EQ(GetParent(GetFocus()), nameBox) << "Tab reaches the name box";
    qx::window::Type(u"Keys");
    qx::window::PumpMessages();
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), save);
    Press(VK_SPACE);
    EXPECT_EQ(Text(save), u"Delete");
}

// Enter right after a Save done by keys closes the dialog, as Enter in the name box does: the
// save turns the button into Delete, and the focus goes on to the name box, so that the paper
// saved stays stored.
TEST_F(CustomPaperKeysTest, EnterRightAfterASaveByKeysClosesTheDialogAndKeepsThePaper)
{
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.name);
        bool dialogOpen = true;
        Run(model, {[](HWND dialog) {
                        SaveKeysByKeys(dialog);
                        EXPECT_EQ(GetParent(GetFocus()), GetDlgItem(dialog, kNameBox)) << "the focus on the name box";
                        EXPECT_EQ(Text(GetFocus()), u"Keys");
                        Press(VK_RETURN);
                    },
                    [&dialogOpen](HWND active) { dialogOpen = GetDlgItem(active, kNameBox) != nullptr; }});
        EXPECT_FALSE(dialogOpen) << "Enter closes the dialog";
        EXPECT_EQ(StoredNames(model), std::vector<std::u16string>{u"Keys"});
    }
}

// Enter right after a Delete done by keys closes the dialog too: the delete turns the button
// into Save beside "Untitled", and the focus goes on to the name box, so that no paper of that
// name is saved.
TEST_F(CustomPaperKeysTest, EnterRightAfterADeleteByKeysClosesTheDialogAndSavesNothing)
{
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.name);
        bool dialogOpen = true;
        Run(model, {[](HWND dialog) {
                        SaveKeysByKeys(dialog);
                        const HWND button = GetDlgItem(dialog, kSaveButton);
                        Press(VK_TAB);
                        ASSERT_EQ(GetFocus(), button);
                        Press(VK_SPACE);
                        EXPECT_EQ(Text(button), u"Save");
                        EXPECT_EQ(GetParent(GetFocus()), GetDlgItem(dialog, kNameBox)) << "the focus on the name box";
                        EXPECT_EQ(Text(GetFocus()), u"Untitled");
                        Press(VK_RETURN);
                    },
                    [&dialogOpen](HWND active) { dialogOpen = GetDlgItem(active, kNameBox) != nullptr; }});
        EXPECT_FALSE(dialogOpen) << "Enter closes the dialog";
        EXPECT_EQ(StoredNames(model), std::vector<std::u16string>{});
    }
}

} // namespace
} // namespace qx::custom_paper_test::keys
