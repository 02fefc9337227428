// The print preview window through whole jobs: the sheets it counts, the order the pages are
// prepared in when the user asks for a sheet, zooming, and the thumbnails' tooltips.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/preview_session.h"

namespace qx::e2e::preview {
namespace {

// Each job's card: its drawing area is 1615 dots high at 300 dpi, so a bar is 40 dots.
constexpr int kBarDots = 1615 / 2 / 20;
constexpr int kScreenPixelsPerInch = 96;

// A bar's height on the screen at a zoom level above 0.
constexpr int BarHeightAtLevel(int level)
{
    return kBarDots * kScreenPixelsPerInch * level / 300;
}

std::u16string Preparing(int sheet, int sheets)
{
    return Numbered(u"Preparing sheet %d of %d...", sheet, sheets);
}

// Every text the status line is given, as it is given, read once the job has ended. The line
// is subclassed on the preview thread as the window is made, before any sheet is prepared.
// `action` runs the first time control `whenId` says `when`, on the preview thread while the
// page loop waits for the window to answer: input given there lands while that sheet is
// prepared, however the threads are scheduled (an idle step may come only after several
// sheets on one core).
class StatusLog {
public:
    StatusLog(int whenId, std::u16string when, Step action)
        : whenId_(whenId), when_(std::move(when)), action_(std::move(action))
    {
        the_ = this;
        qx::window::SetDialogStartScript([this](HWND dialog) {
            status_ = GetDlgItem(dialog, kStatus);
            if (status_ == nullptr)
                return;
            for (HWND control : {status_, GetDlgItem(dialog, whenId_)})
                originals_[control] = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusLog::Record)));
            texts_.push_back(TextOf(dialog, kStatus));
        });
    }
    ~StatusLog()
    {
        qx::window::SetDialogStartScript({});
        the_ = nullptr;
    }
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;

    // The sheets named while they were prepared, each once as it came.
    std::vector<int> Prepared(int sheets) const
    {
        std::vector<int> order;
        for (const std::u16string& text : texts_)
            for (int sheet = 1; sheet <= sheets; ++sheet)
                if (text == Preparing(sheet, sheets) && (order.empty() || order.back() != sheet))
                    order.push_back(sheet);
        return order;
    }

private:
    static LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        StatusLog* log = the_;
        if (log == nullptr)
            return DefWindowProcW(window, message, wParam, lParam);
        const LRESULT result = CallWindowProcW(log->originals_[window], window, message, wParam, lParam);
        if (message != WM_SETTEXT || lParam == 0)
            return result;
        const std::u16string text(reinterpret_cast<LPCWSTR>(lParam));
        if (window == log->status_)
            log->texts_.push_back(text);
        if (log->action_ && GetDlgCtrlID(window) == log->whenId_ && text == log->when_)
            std::exchange(log->action_, {})(GetParent(window));
        return result;
    }

    static inline StatusLog* the_ = nullptr;
    int whenId_ = 0;
    std::u16string when_;
    Step action_;
    HWND status_ = nullptr;
    std::map<HWND, WNDPROC> originals_;
    std::vector<std::u16string> texts_;
};

// A two-sided job gets an empty back for an odd page count, except for a single page; a
// booklet's sheet holds two pages (three pages padded to four make two sheets).
TEST_F(PrintPreview, TheSheetsFollowTheJobsSides)
{
    struct Case {
        const char* name;
        PRIVDEVMODE record;
        int pages;
        int sheets;
    };
    PRIVDEVMODE booklet = Card();
    booklet.dm.dmPaperSize = booklet.pdmPaperSizeCopy = booklet.pdmTargetPaper = kLetterPaper;
    booklet.pdmLayout = kLayoutBooklet;
    const Case cases[] = {{"one-sided, three pages", Card(), 3, 3},
                          {"a booklet, three pages", booklet, 3, 2},
                          {"two-sided, five pages", TwoSided(Card()), 5, 6},
                          {"two-sided, one page", TwoSided(Card()), 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script({WaitUntilAllBuilt(c.sheets), ClickOn(kCancel)});
        const JobOutcome job = Print(c.record, c.pages);
        EXPECT_EQ(script.StepsDone(), 2u);
        EXPECT_TRUE(BarsPerSheet(job.bytes).empty());
    }
}

// A thumbnail clicked while sheet 1 is prepared: the sheet's page is finished, then the sheet
// asked for comes next (the status line says so at once), then the lowest sheets left.
TEST_F(PrintPreview, AClickedSheetIsPreparedNext)
{
    struct Case {
        int clicked;
        std::u16string statusAtClick;
        std::vector<int> order;
    };
    const Case cases[] = {{4, u"Sheet 4 is prepared next.", {1, 4, 2, 3, 5, 6}},
                          {5, u"Sheet 5 is prepared next.", {1, 5, 2, 3, 4, 6}},
                          {1, Preparing(1, 6), {1, 2, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        std::u16string status, shown;
        StatusLog log(kSheetNumber, u"Sheet 1", [&, thumb = kThumbRows[c.clicked - 1]](HWND dialog) {
            ClickNow(CentreOf(dialog, thumb))(dialog);
            status = TextOf(dialog, kStatus);
            shown = TextOf(dialog, kSheetNumber);
            return true;
        });
        Script script({WaitUntilAllBuilt(6), ClickOn(kPrint)});
        const JobOutcome job = Print(Card(), 6);
        EXPECT_EQ(status, c.statusAtClick);
        EXPECT_EQ(shown, Numbered(u"Sheet %d", c.clicked));
        EXPECT_EQ(log.Prepared(6), c.order);
        EXPECT_EQ(BarsPerSheet(job.bytes), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    }
}

// A zoom asked for on a sheet not prepared yet is dropped: the window waits, and once every
// sheet is ready it still shows the whole sheet.
TEST_F(PrintPreview, AZoomOnASheetNotPreparedIsDropped)
{
    int heightAtStart = 0, heightAtEnd = 0;
    HANDLE cursorWhileWaiting = nullptr;
    StatusLog log(kSheetNumber, u"Sheet 1", [&](HWND dialog) {
        HWND zoomIn = GetDlgItem(dialog, kZoomIn);
        qx::window::MouseDown(zoomIn, {2, 2});
        qx::window::MouseUp(zoomIn, {2, 2});
        qx::window::PumpMessages();
        ClickNow(CentreOf(dialog, kThumbRows[4]))(dialog);
        ClickNow(CentreOf(dialog, kBigView))(dialog);
        cursorWhileWaiting = CursorAt(dialog, CentreOf(dialog, kBigView), kBigView);
        return true;
    });
    const Steps steps = {WaitUntilAllBuilt(5),
                         [&](HWND dialog) {
                             heightAtEnd = TallestBlackRun(BigView(dialog));
                             ClickNow(CentreOf(dialog, kThumbRows[0]))(dialog);
                             return true;
                         },
                         Idle(),
                         [&](HWND dialog) {
                             heightAtStart = TallestBlackRun(BigView(dialog));
                             return true;
                         },
                         ClickOn(kCancel)};
    Script script(steps);
    Print(Card(), 5);
    EXPECT_EQ(script.StepsDone(), steps.size());
    EXPECT_EQ(cursorWhileWaiting, LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_GT(heightAtEnd, 0);
    EXPECT_NEAR(heightAtEnd, heightAtStart, 1) << "sheet 5 whole, as sheet 1";
    EXPECT_LT(heightAtEnd, BarHeightAtLevel(1) - 2);
}

// With the zoom-in tool a click on a bar zooms at levels 0 and 1 and does nothing at 2; the
// zoom-out tool goes back a level and then to the whole sheet. A bar's height on the screen tells the
// level: an inch of paper on an inch of screen at 1, twice that at 2. The cursor over the large
// view is the tool's while it can act, else the arrow.
TEST_F(PrintPreview, ZoomLevelsFollowTheTools)
{
    struct Row {
        const char* action;
        int tool; // 0 none, 1 zoom in, -1 zoom out
        int level;
        WORD cursor; // 0 the arrow
    };
    const Row rows[] = {{"no tool", 0, 0, 0},
                        {"in at level 0", 1, 1, kZoomInCursor},
                        {"in at level 1", 1, 2, 0},
                        {"nothing at level 2", 1, 2, 0},
                        {"out at level 2", -1, 1, kZoomOutCursor},
                        {"out to the whole sheet", -1, 0, 0}};
    struct Seen {
        int height;
        HANDLE cursor;
    };
    std::vector<Seen> seen;
    int sheetHeight = 0;
    Steps steps{WaitUntilAllBuilt(3), [&](HWND dialog) {
                    sheetHeight = TallestBlackRun(BigView(dialog));
                    return true;
                }};
    int tool = 0;
    for (const Row& row : rows) {
        if (row.tool != tool)
            steps = Join({steps, PressOwnerDrawn(row.tool > 0 ? kZoomIn : kZoomOut), {Idle(), Idle()}});
        tool = row.tool;
        steps.push_back([](HWND dialog) {
            POINT at = CentreOf(dialog, kBigView);
            if (const auto bar = OnABar(BigView(dialog)))
                at = InDialog(dialog, kBigView, *bar);
            ClickNow(at)(dialog);
            return true;
        });
        steps.push_back(WaitUntilThePaperShows());
        steps.push_back(Idle());
        steps.push_back(Idle());
        steps.push_back([&](HWND dialog) {
            seen.push_back({TallestBlackRun(BigView(dialog)), CursorAt(dialog, CentreOf(dialog, kBigView), kBigView)});
            return true;
        });
    }
    steps.push_back(ClickOn(kCancel));
    Script script(steps);
    Print(Card(), 3);
    ASSERT_EQ(seen.size(), std::size(rows));
    const HANDLE arrow = LoadCursorW(nullptr, IDC_ARROW);
    for (size_t i = 0; i < seen.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.action);
        if (row.level == 0)
            EXPECT_EQ(seen[i].height, sheetHeight);
        else
            EXPECT_NEAR(seen[i].height, BarHeightAtLevel(row.level), 1);
        EXPECT_EQ(seen[i].cursor, row.cursor != 0 ? LibraryCursor(row.cursor) : arrow);
    }
}

// The preview's cursors are the resource library's own.
TEST_F(PrintPreview, TheZoomCursorsAreTheLibrarys)
{
    const HANDLE in = LibraryCursor(kZoomInCursor), out = LibraryCursor(kZoomOutCursor);
    EXPECT_NE(in, nullptr);
    EXPECT_NE(out, nullptr);
    EXPECT_NE(in, out);
}

// Resting on a one-sided job's thumbnail for the tooltip timer's 100 ms names its sheet; a
// two-sided job shows no tooltip, nor does a mouse that left or did not wait.
TEST_F(PrintPreview, TheThumbnailTooltipWaitsForItsTimer)
{
    struct Case {
        const char* name;
        bool twoSided;
        DWORD wait;
        bool leaves;
        std::u16string tooltip; // empty: hidden
    };
    const Case cases[] = {{"rests", false, 100, false, u"Sheet 2"},
                          {"too soon", false, 99, false, u""},
                          {"leaves", false, 100, true, u""},
                          {"two-sided", true, 100, false, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string tooltip = u"not seen";
        const int sheets = c.twoSided ? 4 : 3;
        Script script({WaitUntilAllBuilt(sheets),
                       [&](HWND dialog) {
                           const POINT thumb = CentreOf(dialog, kThumbRows[1]);
                           SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(thumb.x, thumb.y));
                           if (c.leaves)
                               SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
                           qx::window::AdvanceClock(c.wait);
                           return true;
                       },
                       Idle(), Idle(),
                       [&](HWND dialog) {
                           HWND tip = GetDlgItem(dialog, kTooltip);
                           tooltip = IsWindowVisible(tip) ? TextOf(dialog, kTooltip) : u"";
                           return true;
                       },
                       ClickOn(kCancel)});
        Print(c.twoSided ? TwoSided(Card()) : Card(), sheets);
        EXPECT_EQ(tooltip, c.tooltip);
    }
}

// The zoom window keeps to the page: clicks near a corner, or a click at level 1 that pushes the
// centre past the page's left and top edges, show the corner itself (never the far edge).
TEST_F(PrintPreview, TheZoomWindowKeepsToThePage)
{
    struct Case {
        const char* name;
        double x, y;     // the first click, a fraction of the paper on the screen
        bool pushOutward; // then, at level 1, a click at the large view's top left corner
    };
    const Case cases[] = {{"near the top left", 0.05, 0.05, false},
                          {"further in, top left", 0.3, 0.25, false},
                          {"near the bottom right", 0.9, 0.88, false},
                          {"further in, bottom right", 0.75, 0.7, false},
                          {"pushed past the top left", 0.3, 0.25, true}};
    struct Seen {
        uint64_t hash = 0;
        int barHeight = 0;
    };
    std::vector<Seen> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen now;
        Steps steps = Join({{WaitUntilAllBuilt(1)}, PressOwnerDrawn(kZoomIn), {Idle(), Idle()}});
        steps.push_back([&c](HWND dialog) {
            const RECT paper = PaperIn(BigView(dialog));
            const POINT at{paper.left + LONG((paper.right - paper.left) * c.x),
                           paper.top + LONG((paper.bottom - paper.top) * c.y)};
            ClickNow(InDialog(dialog, kBigView, at))(dialog);
            return true;
        });
        if (c.pushOutward)
            steps.push_back([](HWND dialog) {
                ClickNow(InDialog(dialog, kBigView, {1, 1}))(dialog);
                return true;
            });
        steps = Join({steps,
                      {WaitUntilThePaperShows(), Idle(), Idle(),
                       [&now](HWND dialog) {
                           const qx::window::Picture view = BigView(dialog);
                           now = {qx::window::PictureHash(view), TallestBlackRun(view)};
                           return true;
                       },
                       ClickOn(kCancel)}});
        Script script(steps);
        Print(Card(), 1);
        EXPECT_EQ(script.StepsDone(), steps.size());
        seen.push_back(now);
    }
    EXPECT_EQ(seen[0].hash, seen[1].hash) << "both at the top left corner";
    EXPECT_EQ(seen[2].hash, seen[3].hash) << "both at the bottom right corner";
    EXPECT_NE(seen[0].hash, seen[2].hash);
    EXPECT_NEAR(seen[4].barHeight, BarHeightAtLevel(2), 1) << "the bars of the top left, twice as large";
}

// A mirrored job shows its pages mirrored, and a click's x is mirrored with them: the zoom
// where the user clicks is the plain job's zoom at the mirrored point, mirrored.
TEST_F(PrintPreview, AMirroredJobZoomsWhereTheMirroredPageWasClicked)
{
    struct Case {
        double x, y; // the click, a fraction of the large view
    };
    const Case cases[] = {{0.35, 0.3}, {0.7, 0.2}};
    const auto zoomAt = [this](bool mirrored, double x, double y) {
        qx::window::Picture zoomed;
        Steps steps = Join({{WaitUntilAllBuilt(1)}, PressOwnerDrawn(kZoomIn), {Idle(), Idle()}});
        steps.push_back([x, y](HWND dialog) {
            RECT view{};
            GetClientRect(GetDlgItem(dialog, kBigView), &view);
            ClickNow(InDialog(dialog, kBigView, {LONG(view.right * x), LONG(view.bottom * y)}))(dialog);
            return true;
        });
        steps = Join({steps,
                      {WaitUntilThePaperShows(), Idle(), Idle(),
                       [&zoomed](HWND dialog) {
                           zoomed = BigView(dialog);
                           return true;
                       },
                       ClickOn(kCancel)}});
        Script script(steps);
        PRIVDEVMODE record = Card();
        if (mirrored)
            record.pdmFlags |= kMirrorOption;
        Print(record, 1);
        return zoomed;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const qx::window::Picture mirrored = zoomAt(true, c.x, c.y);
        RECT view{0, 0, mirrored.width, mirrored.height};
        const double mirroredX = double(view.right - LONG(view.right * c.x)) / view.right;
        const qx::window::Picture plain = zoomAt(false, mirroredX, c.y);
        ASSERT_GT(TallestBlackRun(plain), 0) << "a zoom with bars in it";
        EXPECT_EQ(qx::window::PictureHash(mirrored), qx::window::PictureHash(Mirrored(plain)));
    }
}

// With every copy shown, the strip shows the sheets in the order the copies come out; each
// thumbnail's tooltip names its sheet.
TEST_F(PrintPreview, EveryCopyInTheStripInPrintingOrder)
{
    struct Case {
        const char* name;
        bool everyCopy;
        short collate;
        std::vector<std::u16string> sheets;
    };
    const Case cases[] = {
        {"collated", true, 1, {u"Sheet 1", u"Sheet 2", u"Sheet 3", u"Sheet 1", u"Sheet 2", u"Sheet 3"}},
        {"not collated", true, 0, {u"Sheet 1", u"Sheet 1", u"Sheet 2", u"Sheet 2", u"Sheet 3", u"Sheet 3"}},
        {"one of each", false, 1, {u"Sheet 1", u"Sheet 2", u"Sheet 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> tooltips;
        Steps steps{WaitUntilAllBuilt(3)};
        if (c.everyCopy)
            steps = Join({steps, {ClickOn(kShowCopies), Idle()}});
        for (size_t thumb = 0; thumb < c.sheets.size(); ++thumb) {
            steps.push_back([thumb](HWND dialog) {
                if (thumb == 5)
                    SendMessageW(dialog, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kScrollBar)));
                const POINT at = CentreOf(dialog, kThumbRows[std::min<size_t>(thumb, 4)]);
                SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
                SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
                SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
                qx::window::AdvanceClock(100);
                return true;
            });
            // The tooltip is read once its timer's message has come.
            steps.push_back(Idle());
            steps.push_back([&tooltips](HWND dialog) {
                tooltips.push_back(TextOf(dialog, kTooltip));
                return true;
            });
        }
        steps.push_back(ClickOn(kCancel));
        Script script(steps);
        PRIVDEVMODE record = Card();
        record.dm.dmCopies = 2;
        record.dm.dmCollate = c.collate;
        Print(record, 3);
        EXPECT_EQ(tooltips, c.sheets);
    }
}

// A booklet sheet holds two pages turned, one above the other: the second (odd) page of each
// sheet is placed from the paper's middle down. Three pages make two sheets: the empty fourth page and
// page 1, then pages 2 and 3; each half is told by its page's bars.
TEST_F(PrintPreview, ABookletsSecondPageTakesThePapersLowerHalf)
{
    struct Case {
        int sheet;
        int topBars, bottomBars;
    };
    const Case cases[] = {{1, 0, 1}, {2, 2, 3}};
    std::vector<std::pair<int, int>> seen;
    Steps steps{WaitUntilAllBuilt(2)};
    for (const Case& c : cases) {
        steps.push_back([thumb = kThumbRows[c.sheet - 1]](HWND dialog) {
            ClickNow(CentreOf(dialog, thumb))(dialog);
            return true;
        });
        steps.push_back(Idle());
        steps.push_back([&seen](HWND dialog) {
            const qx::window::Picture view = BigView(dialog);
            const RECT paper = PaperIn(view);
            const LONG middle = (paper.top + paper.bottom) / 2;
            seen.emplace_back(BarsAcross(view, {paper.left, paper.top, paper.right, middle}),
                              BarsAcross(view, {paper.left, middle, paper.right, paper.bottom}));
            return true;
        });
    }
    steps.push_back(ClickOn(kCancel));
    Script script(steps);
    PRIVDEVMODE record = Card();
    record.dm.dmPaperSize = record.pdmPaperSizeCopy = record.pdmTargetPaper = kLetterPaper;
    record.pdmLayout = kLayoutBooklet;
    Print(record, 3);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].sheet);
        EXPECT_EQ(seen[i], std::make_pair(cases[i].topBars, cases[i].bottomBars));
    }
}

} // namespace
} // namespace qx::e2e::preview
