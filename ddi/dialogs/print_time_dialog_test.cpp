// The print-time options dialog on real jobs of installed printers, answered by scripts: the
// shipped models and test models with the other pen and two-sided settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ddi/ddi_job.h"
#include "ddi/dialogs/dialog_test_support.h"
#include "ddi/dialogs/print_time_dialog.h"
#include "engine/engine_test_support.h"
#include "inc/vp_registry.h"
#include "kmd/default_record.h"
#include "platform/module/module.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/win/last_error.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "tests/support/shared_mnemonics.h"

namespace ddi {
namespace {

using namespace ddi::test;

// The build supplies this directory. Pictures adds a case name to it for the dialog as it opens,
// and the same name with "_changed" for the dialog after its clicks.
const std::filesystem::path kPrintTimeSnapshots = QX_SNAPSHOT_DIR;

// These names also appear in the dialog's title, which Pictures checks, so renaming a printer
// changes its snapshots as well.
constexpr char16_t kQx7[] = u"QX7 print time";
constexpr char16_t kQx5[] = u"QX5 print time";
constexpr char16_t kQx5OnFile[] = u"QX5 print time to file";
constexpr char16_t kPenPrinter[] = u"Pen choice test printer";
constexpr char16_t kGreyPrinter[] = u"Grey kinds test printer";
constexpr char16_t kNoTemplatePrinter[] = u"Missing template test printer";

// Open clears this bit in the job's record. While it stays set, the print-time dialogs do not
// show.
constexpr DWORD kSkipPrintDialogs = 0x40000;
constexpr DWORD kQx7DialogFlags = 0x006FF1D1;
constexpr DWORD kShowWarningFlag = 0x1000000;
// The number after the name is the dialog template, here 4105. This is the one test model with the
// warning flag, which StoredWarningOnTheTestModel needs.
const TestModel kPenModel{u"KV Pen Choice Test Printer", 4105, kQx7DialogFlags | kShowWarningFlag, 0x100001};
// Names a template the resource library does not hold.
const TestModel kNoTemplateModel{u"KV Missing Template Test Printer", 4999, kQx7DialogFlags, 0x10001};
// Its template 4102 has the grayscale box with two kinds and the first two-sided set, where the
// QX7 dialog has the pen's grayscale box and the second set.
const TestModel kGreyModel{u"KV Grey Kinds Test Printer", 4102, kQx7DialogFlags, 0x2};

// Controls.
constexpr int kCopiesEdit = 3711;
constexpr int kCopiesBar = 3712;
constexpr int kCopiesUnit = 4126;
constexpr int kMediaBox = 4104;
// The three quality buttons must keep consecutive ids in the order of the page's quality values 0,
// 1 and 2: QualityFollowsTheMedia finds the button as kQualityBest plus the quality, so 4117 + 2
// is draft.
constexpr int kQualityBest = 4117;
constexpr int kQualityNormal = 4118;
constexpr int kQualityDraft = 4119;
// The grayscale box of models without the black pen; the black-pen models use kPenGrey instead.
// The next two pick the kind, stored in the job as colour 2 or 8.
constexpr int kGrey = 4123;
constexpr int kGreyHighQuality = 4124;
constexpr int kGreyBlackOnly = 4125;
constexpr int kKeepDialog = 4127;
constexpr int kPrintPreview = 4128;
constexpr int kPenGrey = 4129;
// First two-sided set: this box with its binding choice. The second set is kBothSides with
// kFlipUp. A dialog shows at most one of the sets, and both feed the same job fields.
constexpr int kTwoSided = 4138;
constexpr int kBindingTablet = 4140;
constexpr int kPrintTimeBlackPenOn = 4142;
constexpr int kPrintTimeBlackPenOff = 4143;
constexpr int kPenPictures = 4144;
constexpr int kPenText = 4146;
constexpr int kBothSides = 4147;
constexpr int kFlipUp = 4148;
constexpr int kInfoDraft = 4614;
constexpr int kInfoBothSides = 4615;
constexpr int kInfoGreyHighQuality = 4628;
constexpr int kInfoGreyBlackOnly = 4629;
constexpr int kInfoBest = 4630;
constexpr int kInfoNormal = 4631;

constexpr WORD kPlain = 0x0C00;
constexpr WORD kPremium = 0x0001;
constexpr WORD kTransparency = 0xD00B;
constexpr WORD kIronOn = 0x1104;
// Media rows in the order the box lists them when all are offered.
constexpr WORD kListedMedia[] = {kPlain, kPremium, 0x040D, kTransparency, kIronOn, 0x1111, 0x000C};

// Stands for a value missing from the store, both when a case prepares the store and when it
// compares what the dialog left there.
constexpr std::optional<WORD> kAbsent;

// Reads at most 255 characters, as the buffer keeps room for the terminator. The buffer starts
// zeroed, so a control that yields no text gives an empty string.
std::u16string Text(HWND dialog, int control)
{
    WCHAR text[256] = {};
    GetDlgItemTextW(dialog, control, text, 256);
    return text;
}

// A control the template lacks counts as not shown, so one check covers both a hidden and an
// absent control.
bool Shown(HWND dialog, int control)
{
    const HWND window = GetDlgItem(dialog, control);
    return window && IsWindowVisible(window);
}

// Says nothing about visibility: a hidden control can still be enabled. Pair it with Shown where
// both matter, as InformationButtons does.
bool Enabled(HWND dialog, int control)
{
    return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
}

bool Checked(HWND dialog, int control)
{
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

// Picks the row by the media's position in kListedMedia, so kTransparency is row 3. This holds
// only while the box lists all seven media; with two-sided printing, a banner or report mode the
// list is shorter and the rows shift.
Step ChooseMedia(WORD media)
{
    return [media](HWND dialog) {
        const auto at = std::find(std::begin(kListedMedia), std::end(kListedMedia), media) - std::begin(kListedMedia);
        qx::window::Choose(GetDlgItem(dialog, kMediaBox), static_cast<int>(at));
    };
}

// Clears the copies and types `text`, as a user would.
Step TypeCopies(std::u16string text)
{
    // The text is captured by value because the step runs later, when the dialog is up and
    // TypeCopies has long returned. Without the clearing first, typed digits would join the number
    // already there.
    return [text](HWND dialog) {
        SetDlgItemTextW(dialog, kCopiesEdit, u"");
        qx::window::Type(text, GetDlgItem(dialog, kCopiesEdit));
    };
}

// Positive steps press the up key and negative ones the down key, one press for each step:
// ScrollCopies(3) sends three ups, ScrollCopies(-1) one down.
Step ScrollCopies(int steps)
{
    return [steps](HWND dialog) {
        for (int i = 0; i < std::abs(steps); ++i)
            qx::window::PressKey(steps > 0 ? VK_UP : VK_DOWN, false, GetDlgItem(dialog, kCopiesBar));
    };
}

// Printers and models are installed once for the suite, while each test gets fresh stored switches
// and a new QX7 job. Tests either call the dialog directly through Show or reach it through the
// job's FirstBand, which also covers what the job does with the answer.
class PrintTimeJob : public DialogJob {
protected:
    static void SetUpTestSuite()
    {
        // The models come first, since the printers below are installed under their names.
        AddTestModels({kPenModel, kGreyModel, kNoTemplateModel});
        using qx::engine::test::InstallPrinter;
        InstallPrinter(kQx7, u"KV QX7 Series Printer");
        InstallPrinter(kQx5, u"KV QX5 Printer");
        // Same model as kQx5 but on the FILE: port, so that a difference between the two printers
        // can only come from the port.
        InstallPrinter(kQx5OnFile, u"KV QX5 Printer", u"FILE:");
        InstallPrinter(kPenPrinter, kPenModel.name);
        InstallPrinter(kGreyPrinter, kGreyModel.name);
        InstallPrinter(kNoTemplatePrinter, kNoTemplateModel.name);
    }

    void SetUp() override
    {
        // The store outlives a test, so switches that an earlier test or its dialog wrote are
        // taken out here. OptimizeBest is not among them: tests that change it put it back
        // themselves.
        for (const LPCWSTR name : {u"Black Pen", u"Pen Cache", u"ShowWarning"})
            Store(name, kAbsent);
        // Both values must be stored before Open, because the job's options word already reflects
        // the stored choices when it opens.
        Store(u"Options", 3);
        Store(u"PrtResume", 1);
        Open(kQx7);
    }

    // A job whose record lets the print-time dialogs show.
    void Open(std::u16string_view printer)
    {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        // The record would otherwise keep the print-time dialogs from showing, and scripts would
        // wait for a window that never comes.
        record.pdmAppFixBits &= ~kSkipPrintDialogs;
        OpenJob(printer, record, u"Quarterly report");
    }

    // The script has to be queued first, as ShowPrintTimeDialog returns only once the dialog is
    // answered. The steps must therefore end with something that closes it, such as OK, Cancel or
    // the timeout.
    int Show(std::vector<Step> steps)
    {
        RunScript(std::move(steps));
        return ShowPrintTimeDialog(&Dc());
    }

    // Writes straight into the job's devmode, so call it after Open, which starts a new job.
    // Leaving out the N-up code sets it to 0.
    void SetLayout(WORD layout, BYTE nupCode = 0)
    {
        SetDevmodeField<WORD>(Dc(), kLayoutWordAt, layout);
        SetDevmodeField<BYTE>(Dc(), kNupCodeAt, nupCode);
    }

    // No value deletes the printer data, which is how a printer without the setting looks. The
    // setting belongs to the printer and stays after the job, so a test that sets it has to remove
    // it again.
    static void SetDuplexBooklet(std::u16string_view printer, std::optional<std::u16string> value)
    {
        const std::u16string name(printer);
        // Writing or deleting printer data needs administer rights, which a handle opened with
        // default access may lack.
        PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE handle = nullptr;
        // A failed assertion leaves only this function. The caller goes on, with the test already
        // marked as failed.
        ASSERT_TRUE(OpenPrinterW(name.c_str(), &handle, &admin));
        // The size is in bytes and includes the terminator: "0100" is (4 + 1) * 2 = 10 bytes.
        if (value)
            SetPrinterDataW(handle, u"DuplexBooklet", REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                            static_cast<DWORD>((value->size() + 1) * sizeof(char16_t)));
        else
            DeletePrinterDataW(handle, u"DuplexBooklet");
        ClosePrinter(handle);
    }
};

// The options word's low 16 bits close the dialog as OK after that many seconds, unless the user
// does anything first; 60000 and 0 never close it.
TEST_F(PrintTimeJob, AutoAccept)
{
    // Waits are in milliseconds and the period in seconds, so a period of 60 ends at 60000. Result
    // 1 means the dialog closed itself; 0 means it was still open for the Cancel click at the end
    // of the script.
    struct Case {
        const char* name;
        DWORD seconds;
        bool touched;
        DWORD waited;
        int result;
    } const cases[] = {
        {"not before the period", 60, false, 59999, 0},
        {"at the period", 60, false, 60000, 1},
        {"a command stops it", 60, true, 60000, 0},
        {"60000 never", 60000, false, 60000u * 1000u, 0},
        {"0 never", 0, false, 600000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the seconds alone and keeps the option bits above them.
        Dc().dwOptions = (Dc().dwOptions & ~kDCOptionTimeoutMask) | c.seconds;
        std::vector<Step> steps;
        // The click on normal quality comes before the clock moves, so the timer has to be off by
        // the time the period passes.
        if (c.touched)
            steps.push_back(ClickOn(kQualityNormal));
        steps.push_back([&c](HWND) { qx::window::AdvanceClock(c.waited); });
        // Ends the cases where the dialog is still waiting. When the timeout has already accepted
        // it, this step must not change the result.
        steps.push_back(ClickOn(IDCANCEL));
        EXPECT_EQ(Show(steps), c.result);
    }
}

// A stored PrtResume of 1 gives a 60 second period and 0 gives 60000, the value that never closes
// the dialog. Print-time options stay on either way.
TEST_F(PrintTimeJob, StoredPrintTimeChoiceGivesTheTimeout)
{
    for (const auto& [resume, seconds] : {std::pair{1, 60u}, std::pair{0, 60000u}}) {
        Store(u"PrtResume", resume);
        // The job takes its timeout from the store as it opens, so the one opened in SetUp would
        // still carry the old value.
        Open(kQx7);
        EXPECT_NE(Dc().dwOptions & kDCOptionPrintDialog, 0u);
        EXPECT_EQ(Dc().dwOptions & kDCOptionTimeoutMask, seconds);
    }
}

// Only 1 to 999 copies reach the job; the bar runs from 0 to 999 and writes only copies.
TEST_F(PrintTimeJob, Copies)
{
    // The edit can show a number the job refuses: typing 0 over 4 leaves "0" in the field and 4 in
    // the job. Typing 12 over 1 is expected to keep the word "copy", while scrolling from 1 to 3
    // turns it into "copies". From 998, three ups stop at 999.
    struct Case {
        const char* name;
        WORD start;
        std::vector<Step> steps;
        WORD copies;
        std::u16string edit, unit;
    } const cases[] = {
        {"typed", 1, {TypeCopies(u"12")}, 12, u"12", u"copy"},
        {"typed 0", 4, {TypeCopies(u"0")}, 4, u"0", u"copies"},
        {"1000 pasted", 4, {[](HWND d) { SetDlgItemTextW(d, kCopiesEdit, u"1000"); }}, 4, u"1000", u"copies"},
        {"up twice", 1, {ScrollCopies(2)}, 3, u"3", u"copies"},
        {"down to 0 leaves 1", 1, {ScrollCopies(-1)}, 1, u"1", u"copy"},
        {"999 is the top", 998, {ScrollCopies(3)}, 999, u"999", u"copies"},
        {"a stored 0 scrolls from 1", 0, {ScrollCopies(1)}, 2, u"2", u"copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dc().wCopies = c.start;
        std::u16string edit;
        std::u16string unit;
        std::vector<Step> steps = c.steps;
        // The texts must be read before the click on OK, as the controls are gone once the dialog
        // closes.
        steps.push_back([&](HWND d) {
            edit = Text(d, kCopiesEdit);
            unit = Text(d, kCopiesUnit);
            qx::window::Click(GetDlgItem(d, IDOK));
        });
        EXPECT_EQ(Show(steps), 1);
        EXPECT_EQ(Dc().wCopies, c.copies);
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(unit, c.unit);
    }
}

// Black-pen models: the grayscale box, the pen and the stored switches.
TEST_F(PrintTimeJob, BlackPenModels)
{
    // Colour ends as 2 for grayscale and 0 for colour; a start value of 1 also means grayscale.
    // With Black Pen stored as 0 and grayscale asked for, a Pen Cache of 0 ends with the box set
    // and colour 2, and a Pen Cache of 1 with the box clear and colour 0. A missing Black Pen
    // stays missing on the shipped model, which has no pen choice.
    struct Case {
        const char* name;
        const char16_t* printer;
        std::optional<WORD> blackPen, penCache;
        WORD colourAtStart;
        std::vector<int> clicks;
        bool greyBoxAtEnd;
        WORD colour, optionBlackPen;
        std::optional<WORD> blackPenAfter, penCacheAfter;
    } const cases[] = {
        {"shipped: grayscale cleared", kQx7, kAbsent, kAbsent, 1, {kPenGrey}, false, 0, 0, kAbsent, 0},
        {"shipped: grayscale set", kQx7, kAbsent, 1, 0, {kPenGrey}, true, 2, 0, kAbsent, 1},
        {"black pen on keeps grayscale", kPenPrinter, 1, kAbsent, 0, {kPenGrey}, true, 2, kOptionBlackPen, 1, 1},
        {"black pen off", kPenPrinter, kAbsent, kAbsent, 1, {kPrintTimeBlackPenOff}, false, 0, 0, 0, 1},
        {"off at start, cache 0, grey asked", kPenPrinter, 0, 0, 1, {}, true, 2, 0, 0, 0},
        {"off at start, cache 1, grey asked", kPenPrinter, 0, 1, 1, {}, false, 0, 0, 0, 1},
        {"switched on", kPenPrinter, 0, kAbsent, 0, {kPrintTimeBlackPenOn}, true, 2, kOptionBlackPen, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.printer);
        // Stored after Open, so these cases depend on the switches being read when the dialog is
        // shown. Each case writes both, which removes what the dialog stored in the case before.
        Store(u"Black Pen", c.blackPen);
        Store(u"Pen Cache", c.penCache);
        SetColourFlags(c.colourAtStart);
        // Starting with the bit clear shows that a black pen found in the flags afterwards was put
        // there by the dialog.
        SetDevmodeField<WORD>(Dc(), kOptionFlagsAt, OptionFlags(Dc()) & ~kOptionBlackPen);
        std::vector<Step> steps;
        for (const int control : c.clicks)
            steps.push_back(ClickOn(control));
        bool greyBox = false;
        steps.push_back([&](HWND d) {
            greyBox = Checked(d, kPenGrey);
            qx::window::Click(GetDlgItem(d, IDOK));
        });
        EXPECT_EQ(Show(steps), 1);
        EXPECT_EQ(greyBox, c.greyBoxAtEnd);
        EXPECT_EQ(ColourFlags(), c.colour);
        EXPECT_EQ(OptionFlags(Dc()) & kOptionBlackPen, c.optionBlackPen);
        EXPECT_EQ(Stored(u"Black Pen"), c.blackPenAfter);
        EXPECT_EQ(Stored(u"Pen Cache"), c.penCacheAfter);
    }
}

// Only the model with the pen pictures offers the pen; its text and picture follow the choice.
TEST_F(PrintTimeJob, PenChoiceAndItsPictures)
{
    Open(kQx7);
    // Starts as true so that the test fails if the step never runs.
    bool offered = true;
    EXPECT_EQ(
        Show({[&](HWND d) { offered = GetDlgItem(d, kPrintTimeBlackPenOn) || GetDlgItem(d, kPenPictures); }, ClickOn(IDCANCEL)}),
        0);
    EXPECT_FALSE(offered);

    Open(kPenPrinter);
    Store(u"Black Pen", 1);
    std::vector<std::u16string> texts;
    bool shown = false;
    // The first step reads the text for the stored pen and then switches the pen off; the second
    // reads what the switch made of it. The vector thus holds the texts in that order.
    EXPECT_EQ(Show({[&](HWND d) {
                        shown = Shown(d, kPenPictures);
                        texts.push_back(Text(d, kPenText));
                        qx::window::Click(GetDlgItem(d, kPrintTimeBlackPenOff));
                    },
                    [&](HWND d) {
                        texts.push_back(Text(d, kPenText));
                        qx::window::Click(GetDlgItem(d, IDCANCEL));
                    }}),
              0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(texts,
              (std::vector<std::u16string>{u"Black text and graphics print with the black pen.",
                                           u"Black prints as a mix of the colour pens."}));
    EXPECT_EQ(Stored(u"Black Pen"), std::optional<WORD>(1)) << "Cancel stores nothing";
}

// Models without the black pen: the grayscale box and its two kinds.
TEST_F(PrintTimeJob, GreyscaleKinds)
{
    // Colour is 0 for colour, 2 for the first kind and 8 for the second. A start value of 1 is
    // grayscale too: one click on the box takes it to 0, while a job that starts at 0 goes to 2.
    struct Case {
        const char* name;
        WORD colourAtStart;
        std::vector<int> clicks;
        bool kindsEnabledAtStart;
        WORD colour;
    } const cases[] = {
        {"colour stays colour", 0, {}, false, 0},
        {"grayscale on", 0, {kGrey}, false, 2},
        {"black cartridge only", 0, {kGrey, kGreyBlackOnly}, false, 8},
        {"started in the second kind", 8, {}, true, 8},
        {"started grey, switched off", 1, {kGrey}, true, 0},
        {"second kind back to the first", 8, {kGreyHighQuality}, true, 2},
    };
    // All cases share this job, so each sets its colour flags again before showing the dialog.
    Open(kGreyPrinter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetColourFlags(c.colourAtStart);
        bool kindsEnabled = false;
        // Sampled before the clicks, because switching the grayscale box would change whether its
        // kinds are enabled.
        std::vector<Step> steps{
            [&](HWND d) { kindsEnabled = Enabled(d, kGreyHighQuality) && Enabled(d, kGreyBlackOnly); }};
        for (const int control : c.clicks)
            steps.push_back(ClickOn(control));
        steps.push_back(ClickOn(IDOK));
        EXPECT_EQ(Show(steps), 1);
        EXPECT_EQ(kindsEnabled, c.kindsEnabledAtStart);
        EXPECT_EQ(ColourFlags(), c.colour);
        EXPECT_EQ(Stored(u"Pen Cache"), kAbsent) << "only black-pen models keep the pen";
    }
}

// Which two-sided controls are offered, by the model, port, printer data, job and layout.
TEST_F(PrintTimeJob, TwoSidedControlsShown)
{
    // The control names the set the model would use; the other set must stay hidden in every case.
    // DuplexBooklet hides the controls for "0000" and for the one-character "1", and leaves them
    // for "0100" or when missing. Of the layouts listed, 0 and N-up (16) keep them.
    struct Case {
        const char* name;
        const char16_t* printer;
        std::optional<std::u16string> duplexBooklet;
        WORD optionFlags, layout;
        bool report;
        int control;
        bool shown;
    } const cases[] = {
        {"QX7", kQx7, std::nullopt, 0, 0, false, kBothSides, true},
        {"QX5 on a parallel port", kQx5, std::nullopt, 0, 0, false, kBothSides, true},
        {"QX5 on a file", kQx5OnFile, std::nullopt, 0, 0, false, kBothSides, false},
        {"first set", kGreyPrinter, std::nullopt, 0, 0, false, kTwoSided, true},
        {"unit installed", kQx7, u"0100", 0, 0, false, kBothSides, true},
        {"unit not installed", kQx7, u"0000", 0, 0, false, kBothSides, false},
        {"short value", kQx7, u"1", 0, 0, false, kBothSides, false},
        {"option flag 0x80", kQx7, std::nullopt, 0x80, 0, false, kBothSides, false},
        {"option flag 0x400", kQx7, std::nullopt, 0x400, 0, false, kBothSides, false},
        {"mirrored", kQx7, std::nullopt, 0x4, 0, false, kBothSides, false},
        {"report", kQx7, std::nullopt, 0, 0, true, kBothSides, false},
        {"N-up", kQx7, std::nullopt, 0, 16, false, kBothSides, true},
        {"banner", kQx7, std::nullopt, 0, 4, false, kBothSides, false},
        {"poster", kQx7, std::nullopt, 0, 8, false, kBothSides, false},
        {"booklet", kQx7, std::nullopt, 0, 32, false, kBothSides, false},
        {"half page", kQx7, std::nullopt, 0, 256, false, kBothSides, false},
        {"other half page", kQx7, std::nullopt, 0, 512, false, kBothSides, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDuplexBooklet(c.printer, c.duplexBooklet);
        Open(c.printer);
        SetDevmodeField<WORD>(Dc(), kOptionFlagsAt, c.optionFlags);
        SetLayout(c.layout);
        // Report mode needs this value at 0 together with the media and quality set below, which
        // must be written after Open because they belong to the new job's page.
        Store(u"OptimizeBest", c.report ? 0 : 1);
        if (c.report) {
            Page().wMediaId = kTransparency;
            Page().wQuality = 0;
        }
        bool shown = false;
        // Starts as true, so a script that never ran fails even in the cases that expect nothing
        // shown.
        bool otherSet = true;
        EXPECT_EQ(Show({[&](HWND d) {
                      // Control 4122 belongs to both sets and has to appear along with the box
                      // itself.
                      shown = Shown(d, c.control) && Shown(d, 4122);
                      otherSet = Shown(d, c.control == kBothSides ? kTwoSided : kBothSides);
                      qx::window::Click(GetDlgItem(d, IDOK));
                  }}),
                  1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(otherSet);
        // Several cases use the same printer, so the next one must not inherit this printer data.
        SetDuplexBooklet(c.printer, std::nullopt);
    }
    // SetUp does not reset this value, and a 0 left here would carry report mode into later tests.
    Store(u"OptimizeBest", 1);
}

// The job's two-sided selection and mode from either set, the page's orientation and N-up.
TEST_F(PrintTimeJob, TwoSidedChoice)
{
    // Selection is 1 for none, 2 for flipped up or tablet and 3 for both sides or book. Mode
    // starts as the selection, and 2 and 3 trade places for landscape and again for N-up codes 1,
    // 3 and 4. Selection 2 on landscape gives 3; with code 1 the second swap brings it back to 2;
    // code 2 does not swap, so it stays 3. Portrait with code 3 swaps once, from 3 to 2.
    struct Case {
        const char* name;
        const char16_t* printer;
        std::vector<int> clicks;
        WORD orientation, layout;
        BYTE nupCode;
        WORD selection, mode;
    } const cases[] = {
        {"second set: none", kQx7, {}, 1, 0, 0, 1, 1},
        {"second set: both sides", kQx7, {kBothSides}, 1, 0, 0, 3, 3},
        {"second set: flipped up", kQx7, {kBothSides, kFlipUp}, 1, 0, 0, 2, 2},
        {"landscape turns it", kQx7, {kBothSides, kFlipUp}, 2, 0, 0, 2, 3},
        {"landscape 2-up turns it back", kQx7, {kBothSides, kFlipUp}, 2, 16, 1, 2, 2},
        {"4-up does not", kQx7, {kBothSides, kFlipUp}, 2, 16, 2, 2, 3},
        {"N-up code 3", kQx7, {kBothSides}, 1, 16, 3, 3, 2},
        {"N-up code 4", kQx7, {kBothSides}, 1, 16, 4, 3, 2},
        {"first set: book", kGreyPrinter, {kTwoSided}, 1, 0, 0, 3, 3},
        {"first set: tablet", kGreyPrinter, {kTwoSided, kBindingTablet}, 1, 0, 0, 2, 2},
        {"first set: tablet on landscape", kGreyPrinter, {kTwoSided, kBindingTablet}, 2, 0, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.printer);
        Dc().pPageData->wOrientation = c.orientation;
        SetLayout(c.layout, c.nupCode);
        std::vector<Step> steps;
        for (const int control : c.clicks)
            steps.push_back(ClickOn(control));
        steps.push_back(ClickOn(IDOK));
        EXPECT_EQ(Show(steps), 1);
        // The request keeps what the user picked, while wDuplex holds the mode after the turns for
        // orientation and N-up.
        EXPECT_EQ(Dc().wDuplexRequest, c.selection);
        EXPECT_EQ(Dc().wDuplex, c.mode);
    }
}

// Both sides is offered only on media that can be printed on both sides; two-sided printing lists
// only such media.
TEST_F(PrintTimeJob, TwoSidedAndMedia)
{
    // Both flags start opposite to the expected answer, so a step that did not run shows up as a
    // failure.
    bool onPlain = false;
    bool onPremium = true;
    int listedTwoSided = 0;
    EXPECT_EQ(Show({[&](HWND d) { onPlain = Enabled(d, kBothSides); }, ChooseMedia(kPremium),
                    [&](HWND d) {
                        onPremium = Enabled(d, kBothSides);
                        // Both sides is disabled on this media without an information button,
                        // unlike draft quality, whose button appears on the same paper.
                        EXPECT_FALSE(Shown(d, kInfoBothSides));
                        qx::window::Click(GetDlgItem(d, IDCANCEL));
                    }}),
              0);
    EXPECT_TRUE(onPlain);
    EXPECT_FALSE(onPremium);

    Open(kQx7);
    // Request 2 is the flipped-up choice, so both boxes start checked and the media list is
    // already cut down when the dialog opens.
    Dc().wDuplexRequest = 2;
    WORD media = 0;
    EXPECT_EQ(Show({[&](HWND d) {
                  listedTwoSided = static_cast<int>(SendDlgItemMessageW(d, kMediaBox, CB_GETCOUNT, 0, 0));
                  EXPECT_TRUE(Checked(d, kBothSides));
                  EXPECT_TRUE(Checked(d, kFlipUp));
                  qx::window::Click(GetDlgItem(d, IDOK));
              }}),
              1);
    media = Page().wMediaId;
    // Plain paper and photo paper carry the two-sided flag.
    EXPECT_EQ(listedTwoSided, 2);
    EXPECT_EQ(media, kPlain);
}

// A media change takes the quality the new media prefers while it keeps the resolution.
TEST_F(PrintTimeJob, QualityFollowsTheMedia)
{
    // Going to premium paper moves normal (1) to best (0) and takes draft away; going to iron-on
    // moves best to normal. With option flag 0x80 or 0x400 set, iron-on ends at best even when the
    // page started at normal.
    struct Case {
        WORD media, quality, optionFlags, qualityAfter;
        bool draftOffered;
    } const cases[] = {
        {kPremium, 1, 0, 0, false},  {0x040D, 1, 0, 0, false},     {kTransparency, 2, 0, 0, false},
        {kIronOn, 0, 0, 1, true},    {0x1111, 2, 0, 1, true},      {0x000C, 0, 0, 1, false},
        {kIronOn, 1, 0x80, 0, true}, {kIronOn, 1, 0x400, 0, true}, {kPlain, 0, 0, 1, true},
    };
    for (const char16_t* printer : {kQx7, kQx5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "media " << c.media << " from quality " << c.quality);
            Open(printer);
            // A new job is already on plain paper, so choosing it would change nothing. Starting
            // from iron-on makes it a real change.
            if (c.media == kPlain)
                Page().wMediaId = kIronOn;
            Page().wQuality = c.quality;
            SetDevmodeField<WORD>(Dc(), kOptionFlagsAt, c.optionFlags);
            bool draftOffered = false;
            bool checked = false;
            EXPECT_EQ(Show({ChooseMedia(c.media),
                            [&](HWND d) {
                                draftOffered = Enabled(d, kQualityDraft);
                                checked = Checked(d, kQualityBest + c.qualityAfter);
                                // The information button stands in exactly when draft is disabled,
                                // so the two must always disagree.
                                EXPECT_EQ(Shown(d, kInfoDraft), !draftOffered);
                                qx::window::Click(GetDlgItem(d, IDOK));
                            }}),
                      1);
            EXPECT_EQ(Media(), c.media);
            EXPECT_EQ(Quality(), c.qualityAfter);
            EXPECT_TRUE(checked);
            EXPECT_EQ(draftOffered, c.draftOffered);
        }
    }
}

// The clicks reach the page as 0 for best and 2 for draft. Each pair opens its own job, so the
// second does not start from the quality the first one left.
TEST_F(PrintTimeJob, QualityButtons)
{
    for (const auto& [control, quality] : {std::pair{kQualityBest, 0}, std::pair{kQualityDraft, 2}}) {
        Open(kQx7);
        EXPECT_EQ(Show({ClickOn(control), ClickOn(IDOK)}), 1);
        EXPECT_EQ(Quality(), quality);
    }
}

// On layout 4 the box has a single row, labelled "Banner Paper", yet the page keeps the plain
// paper id: the banner changes the list and its label, not the stored media.
TEST_F(PrintTimeJob, BannerListsItsOwnMedia)
{
    SetLayout(4);
    int count = 0;
    std::u16string text;
    EXPECT_EQ(Show({[&](HWND d) {
                  count = static_cast<int>(SendDlgItemMessageW(d, kMediaBox, CB_GETCOUNT, 0, 0));
                  text = Text(d, kMediaBox);
                  qx::window::Click(GetDlgItem(d, IDOK));
              }}),
              1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text, u"Banner Paper");
    EXPECT_EQ(Media(), kPlain);
}

// In report mode only media allowed in it are listed; the page takes the first when its own is not
// among them.
TEST_F(PrintTimeJob, ReportModeMedia)
{
    // Written after SetUp opened the job, so the mode has to be picked up when the dialog is
    // shown. Transparency is allowed in report mode, so the page keeps it as the one row listed.
    Store(u"OptimizeBest", 0);
    Page().wMediaId = kTransparency;
    Page().wQuality = 0;
    int count = 0;
    EXPECT_EQ(Show({[&](HWND d) {
                  count = static_cast<int>(SendDlgItemMessageW(d, kMediaBox, CB_GETCOUNT, 0, 0));
                  qx::window::Click(GetDlgItem(d, IDOK));
              }}),
              1);
    // Put back before the checks, since SetUp leaves this value alone and later tests expect the
    // normal mode.
    Store(u"OptimizeBest", 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Media(), kTransparency);
}

// Print with preview, cancel and the switch for later jobs, through the job's first band.
TEST_F(PrintTimeJob, FirstBandAnswers)
{
    // Bit 0x2 of the stored Options is what "not again" removes, turning 3 into 1, and only when
    // the job is printed; Cancel keeps 3. The notice comes with the click on the box, so it
    // appears even if the user then cancels. Bit 0x4000000 is set in the cases that print and
    // clear after a plain cancel.
    struct Case {
        const char* name;
        std::vector<int> clicks;
        bool printed;
        DWORD optionsSet, optionsCleared;
        WORD storedOptions;
        size_t notices;
    } const cases[] = {
        {"print", {IDOK}, true, kDCOptionPrintDialog | 0x4000000, kDCOptionPreview, 3, 0},
        {"print with preview", {kPrintPreview}, true, kDCOptionPreview | 0x4000000, 0, 3, 0},
        {"cancel", {IDCANCEL}, false, kDCOptionPrintDialog, 0x4000000, 3, 0},
        {"not again, then print", {kKeepDialog, IDOK}, true, 0x4000000, kDCOptionPrintDialog, 1, 1},
        {"not again, then cancel", {kKeepDialog, IDCANCEL}, false, kDCOptionPrintDialog, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left 1 here, which would keep the options dialog from showing
        // for the next job.
        Store(u"Options", 3);
        Open(kQx7);
        // The extra copy shows that the dialog's values return to the job for every answer, cancel
        // included.
        std::vector<Step> steps{ScrollCopies(1)};
        for (const int control : c.clicks)
            steps.push_back(ClickOn(control));
        RunScript(steps);
        // Cleared so that ERROR_CANCELLED below can only come from this call.
        SetLastError(0);
        EXPECT_EQ(FirstBand(), c.printed ? TRUE : FALSE);
        EXPECT_EQ(Dc().dwOptions & c.optionsSet, c.optionsSet);
        EXPECT_EQ(Dc().dwOptions & c.optionsCleared, 0u);
        EXPECT_EQ(Dc().wCopies, 2) << "copied back whatever the answer";
        EXPECT_EQ(Stored(u"Options"), std::optional<WORD>(c.storedOptions));
        EXPECT_EQ(TakeCancelWord(), c.printed ? 0 : 1);
        if ((c.optionsSet & kDCOptionPreview) != 0) {
            EXPECT_EQ(Dc().dwSpoolMode, 1u) << "a previewed job is spooled";
        }
        if (!c.printed) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
        }
        const auto boxes = qx::MessageBoxJournal();
        // Must stop the test on a mismatch, as the checks below index the first box.
        ASSERT_EQ(boxes.size(), c.notices);
        if (c.notices != 0) {
            EXPECT_EQ(boxes[0].caption, u"Printing");
            EXPECT_EQ(boxes[0].text,
                      u"This will no longer be shown before "
                      u"printing. You can turn it on again "
                      u"in the printer's Device Settings.");
            EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
        }
    }
}

// Without a user the job prints as it stands and the dialog is never made.
TEST_F(PrintTimeJob, NoUserNoDialog)
{
    // No script is queued here, which is what stands for having no user. The job prints, but bit
    // 0x4000000 stays clear, in contrast to a dialog that was tried and could not be made.
    EXPECT_EQ(FirstBand(), TRUE);
    EXPECT_EQ(Dc().dwOptions & 0x4000000, 0u);
    EXPECT_EQ(TakeCancelWord(), 0);
}

// A dialog that cannot be made lets the job print as confirmed.
TEST_F(PrintTimeJob, DialogThatCannotBeShownPrints)
{
    Open(kNoTemplatePrinter);
    bool shown = false;
    // If a dialog did appear, this step would cancel it, and both the flag and the result of
    // FirstBand would give it away.
    RunScript({[&](HWND d) {
        shown = true;
        qx::window::Click(GetDlgItem(d, IDCANCEL));
    }});
    EXPECT_EQ(FirstBand(), TRUE);
    EXPECT_FALSE(shown);
    EXPECT_NE(Dc().dwOptions & 0x4000000, 0u);
    EXPECT_EQ(TakeCancelWord(), 0);
}

// The warning switched on in the store shows on a model whose flags offer it; with the options
// dialog on as well only the options dialog shows.
TEST_F(PrintTimeJob, StoredWarningOnTheTestModel)
{
    struct Case {
        const char* name;
        const char16_t* printer;
        WORD options;
        // Control 4149 exists only in the warning dialog. The step records -1 for a dialog with
        // neither control, so an unexpected window differs from none at all.
        int shownDialog; // a control only that dialog has; 0 for none
    } const cases[] = {
        {"warning", kPenPrinter, 1, 4149},
        {"both: the options dialog", kPenPrinter, 3, kMediaBox},
        {"shipped model: neither", kQx7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches have to be in the store before Open, since the job settles on its dialogs
        // from the stored choices and the model's flags.
        Store(u"ShowWarning", 1);
        Store(u"Options", c.options);
        Open(c.printer);
        int shown = 0;
        RunScript({[&](HWND d) {
            shown = GetDlgItem(d, 4149) ? 4149 : GetDlgItem(d, kMediaBox) ? kMediaBox : -1;
            qx::window::Click(GetDlgItem(d, IDOK));
        }});
        EXPECT_EQ(FirstBand(), TRUE);
        EXPECT_EQ(shown, c.shownDialog);
    }
    Store(u"ShowWarning", kAbsent);
}

// An information button shows, enabled, next to an option that is there but disabled.
TEST_F(PrintTimeJob, InformationButtons)
{
    // The shown list holds the buttons of options that are present but disabled. Grayscale starts
    // off on the grey model, so both of its kinds have theirs; plain paper on the QX7 disables
    // nothing and shows none.
    struct Case {
        const char* name;
        const char16_t* printer;
        WORD media;
        std::vector<int> shown, hidden;
    } const cases[] = {
        {"all qualities on plain paper", kQx7, kPlain, {}, {kInfoBest, kInfoNormal, kInfoDraft, kInfoBothSides}},
        {"no draft on premium paper", kQx7, kPremium, {kInfoDraft}, {kInfoBest, kInfoNormal, kInfoBothSides}},
        {"grey kinds off", kGreyPrinter, kPlain, {kInfoGreyHighQuality, kInfoGreyBlackOnly}, {kInfoDraft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.printer);
        Page().wMediaId = c.media;
        std::vector<std::u16string> texts;
        EXPECT_EQ(Show({[&](HWND d) {
                            for (const int button : c.shown) {
                                EXPECT_TRUE(Shown(d, button) && Enabled(d, button)) << button;
                                // Each click is expected to bring up one message box, which is why
                                // the journal is compared with the length of this list.
                                qx::window::Click(GetDlgItem(d, button));
                            }
                            for (const int button : c.hidden)
                                EXPECT_FALSE(Shown(d, button)) << button;
                        },
                        ClickOn(IDCANCEL)}),
                  0);
        const auto boxes = qx::MessageBoxJournal();
        ASSERT_EQ(boxes.size(), c.shown.size());
        for (const auto& box : boxes) {
            EXPECT_EQ(box.caption, u"Information");
            EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
        }
        // The journal keeps adding up, so without this the next case would count these boxes too.
        qx::ClearMessageBoxJournal();
    }
    // Switching grayscale on enables its kinds and takes their buttons away.
    Open(kGreyPrinter);
    bool shownAfter = true;
    EXPECT_EQ(Show({ClickOn(kGrey), [&](HWND d) { shownAfter = Shown(d, kInfoGreyHighQuality); }, ClickOn(IDCANCEL)}),
              0);
    EXPECT_FALSE(shownAfter);
}

TEST_F(PrintTimeJob, HelpTopicsOfTheControls)
{
    // Controls of one group can share a topic, as the copies edit, bar and unit do with 1209.
    // Topic 0 goes with the pen button, which the QX7 dialog does not have.
    struct Case {
        const char16_t* printer;
        int control;
        DWORD topic;
    } const cases[] = {
        {kQx7, IDOK, 1210},
        {kQx7, IDCANCEL, 1212},
        {kQx7, 3130, 672},
        {kQx7, kCopiesEdit, 1209},
        {kQx7, kCopiesBar, 1209},
        {kQx7, kCopiesUnit, 1209},
        {kQx7, kMediaBox, 1204},
        {kQx7, 4116, 1216},
        {kQx7, kQualityBest, 1201},
        {kQx7, kQualityNormal, 1202},
        {kQx7, kQualityDraft, 1203},
        {kQx7, 4122, 1205},
        {kQx7, kPenGrey, 1208},
        {kQx7, kKeepDialog, 1215},
        {kQx7, kPrintPreview, 1211},
        {kQx7, kBothSides, 525},
        {kQx7, kFlipUp, 541},
        {kQx7, kPrintTimeBlackPenOn, 0},
        {kGreyPrinter, kTwoSided, 1205},
        {kGreyPrinter, kGrey, 1206},
        {kGreyPrinter, kGreyHighQuality, 1208},
        {kGreyPrinter, kGreyBlackOnly, 1207},
        {kGreyPrinter, 4139, 1213},
        {kGreyPrinter, kBindingTablet, 1214},
    };
    // All controls of a printer are asked in one showing of its dialog; Cancel comes last because
    // the help steps leave it open.
    for (const char16_t* printer : {kQx7, kGreyPrinter}) {
        Open(printer);
        std::vector<Step> steps;
        for (const Case& c : cases) {
            if (c.printer == printer)
                AddHelpSteps(steps, c.control, c.topic);
        }
        steps.push_back(ClickOn(IDCANCEL));
        EXPECT_EQ(Show(steps), 0);
    }
}

// A document name that fills its field without a terminator is shown whole and no further.
TEST_F(PrintTimeJob, LongDocumentName)
{
    // Fills every element, including the last, where the terminator would normally be. Reading on
    // past the field would show up as extra characters after the x's.
    std::fill(std::begin(Dc().szDocName), std::end(Dc().szDocName), u'x');
    std::u16string shown;
    EXPECT_EQ(Show({[&](HWND d) { shown = Text(d, 4116); }, ClickOn(IDCANCEL)}), 0);
    EXPECT_EQ(shown, u"Document: " + std::u16string(std::size(Dc().szDocName), u'x'));
}

// The title, the document and the pictures of each kind of model, at start and after a change.
TEST_F(PrintTimeJob, Pictures)
{
    struct Case {
        const char16_t* printer;
        const char* name;
        std::vector<int> clicks;
    } const cases[] = {
        {kQx7, "print_time_qx7", {kBothSides, kQualityBest}},
        {kQx5, "print_time_qx5", {kPenGrey}},
        {kPenPrinter, "print_time_pen", {kPrintTimeBlackPenOff}},
        {kGreyPrinter, "print_time_grey", {kGrey, kGreyBlackOnly, kTwoSided}},
    };
    // Once is enough for all cases: each ends with Cancel, which stores nothing, so the pen model
    // still starts with the black pen on.
    Store(u"Black Pen", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.printer);
        std::u16string title;
        std::vector<Step> steps{[&](HWND d) {
            WCHAR text[256] = {};
            GetWindowTextW(d, text, 256);
            title = text;
            EXPECT_EQ(Text(d, 4116), u"Document: Quarterly report");
            // Taken before any click, so this snapshot is the dialog as it opens.
            EXPECT_TRUE(qx::window::MatchesSnapshot(d, kPrintTimeSnapshots / c.name));
        }};
        for (const int control : c.clicks)
            steps.push_back(ClickOn(control));
        steps.push_back([&](HWND d) {
            EXPECT_TRUE(qx::window::MatchesSnapshot(d, kPrintTimeSnapshots / (std::string(c.name) + "_changed")));
            qx::window::Click(GetDlgItem(d, IDCANCEL));
        });
        EXPECT_EQ(Show(steps), 0);
        // The printers in this table were installed without naming a port, and LPT1: is the one
        // they get.
        EXPECT_EQ(title, u"Print - " + std::u16string(c.printer) + u" on LPT1:");
    }
}

// Alt and a letter reach one control: in no print-time dialog, nor in the black-pen warning,
// do two shown labels or buttons share a mnemonic.
TEST(PrintTimeDialogs, NoTwoShownControlsShareAMnemonic)
{
    // Templates are read straight from the driver's resource library, so this test needs no
    // printer, job or fixture.
    const HMODULE resources = LoadLibraryW((qx::test::DriverDirectory() / "libqeltares.so").u16string().c_str());
    ASSERT_NE(resources, nullptr) << "the driver's resource library";
    // Includes 4105 and 4102, the templates of the pen and grey test models. A new print-time
    // template has to be added here to be checked.
    const WORD dialogs[] = {4101, 4105, 4102, 4103};
    for (const WORD dialog : dialogs)
        EXPECT_THAT(qx::test::SharedMnemonics(resources, dialog), testing::IsEmpty());
    FreeLibrary(resources);
}

} // namespace
} // namespace ddi
