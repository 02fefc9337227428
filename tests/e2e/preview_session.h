#pragma once
// Whole jobs with their print preview: the engine host prints through the installed driver
// set with "Options" 2, the preview window runs on its own thread and a script stands in for
// the user; the printer's bytes are decoded back. Page k draws k black bars beside a coloured
// block, so the bars on each printed sheet name the page it came from.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "platform/window/winuser.h"
#include "tests/e2e/backend_job.h"

namespace qx::e2e::preview {

inline constexpr char16_t kPrinter[] = u"QX7 preview";
inline constexpr SHORT kCardPaper = 267, kLetterPaper = 1;

// The preview dialog's controls a user reaches.
inline constexpr int kPrint = 314, kCancel = 570, kKeepPreview = 1323, kShowCopies = 1579, kBigView = 1166;
inline constexpr int kStatus = 1850, kSheetNumber = 398, kTooltip = 1718;
inline constexpr int kSkipSheet = 884, kZoomIn = 692, kZoomOut = 948, kScrollBar = 1360;
// The thumbnails of a one-sided job, rows 0 to 4.
inline constexpr int kThumbRows[5] = {1856, 2368, 2880, 3392, 3904};
inline constexpr WORD kZoomInCursor = 2500, kZoomOutCursor = 2501;
// The job's option word (pdmFlags): pages printed mirrored.
inline constexpr WORD kMirrorOption = 0x04;

std::optional<WORD> StoredOptions();
void StoreOptions(WORD value);

std::u16string TextOf(HWND dialog, int id);
// The centre of a control in the dialog's client coordinates.
POINT CentreOf(HWND dialog, int id);
// A point of a control's client area in the dialog's client coordinates.
POINT InDialog(HWND dialog, int id, POINT inControl);
std::u16string Numbered(std::u16string_view format, int a, int b = 0);

// The user, one step at a time on the preview thread: a step returns false while it waits
// for the window to be ready for it. Between steps the loop is kept alive, as a person who
// looks at the screen does not close it.
class Script {
public:
    using Step = std::function<bool(HWND dialog)>;

    explicit Script(std::vector<Step> steps);
    ~Script();
    size_t StepsDone() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
using Step = Script::Step;
using Steps = std::vector<Step>;

// Until the status line says every sheet is ready and the large view takes clicks: the page
// loop holds the last sheet a while after it is reported, and the view shows the wait cursor
// and drops a click meanwhile.
Step WaitUntilAllBuilt(int sheets);
// Until the large view shows paper: a zoom the page loop takes over as it ends is built once
// the window has it back, and the view is empty until then.
Step WaitUntilThePaperShows();
Step ClickOn(int id);
Step ClickAtControl(int id);
// A click handled at once, while the page loop goes on: the window sees it before the loop
// builds anything more.
Step ClickNow(POINT client);
// An owner-drawn button sees its press while it is held down.
Steps PressOwnerDrawn(int id);
Step Snapshot(std::string name, bool* matched);
// Lets the window run its queue once more before the next step.
Step Idle();
Steps Join(std::vector<Steps> parts);

// The large view as a person sees it now.
qx::window::Picture BigView(HWND dialog);
// The tallest run of black in any column, short of the paper frame: the height of a bar.
int TallestBlackRun(const qx::window::Picture& picture);
// The middle of the tallest black run (a bar), in the picture's coordinates.
std::optional<POINT> OnABar(const qx::window::Picture& picture);
// The black bars standing in an area of a picture: runs of columns with black in them.
int BarsAcross(const qx::window::Picture& picture, const RECT& area);
// The white paper's bounds in a picture of the large view.
RECT PaperIn(const qx::window::Picture& picture);
// The picture turned left to right.
qx::window::Picture Mirrored(qx::window::Picture picture);
// The cursor the window sets with the mouse at `client` (dialog coordinates) over `under`.
HANDLE CursorAt(HWND dialog, POINT client, int under);

// k bars and, beside them, a block in the page's colour, all in the top left quarter of the
// page's drawing area.
void BarsAndBlock(qx::host::Job& job, int page);
// The black bars of each printed sheet.
std::vector<int> BarsPerSheet(const std::vector<uint8_t>& bytes);

class PrintPreview : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A 4 × 6 inch card at draft quality, the quickest pages to print, from an application
    // without fixes (the default record's skips the print-time dialogs).
    static PRIVDEVMODE Card();
    static PRIVDEVMODE TwoSided(PRIVDEVMODE record);
    // The record as the document event at CreateDC lays it out, so that the drawing area the
    // application is told of is the card's.
    JobOutcome Print(const PRIVDEVMODE& record, int pages) const;
    // The resource library's own cursor.
    static HANDLE LibraryCursor(WORD id);

    qx::e2e::BackEndPrinter printer_{kPrinter, QX_TEST_DRIVER_DIR};
};

} // namespace qx::e2e::preview
