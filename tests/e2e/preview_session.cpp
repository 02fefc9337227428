/*
 * Drives a print preview dialog from a script and reads back what the dialog shows and what the
 * printer received. Steps are small functions on the dialog; the idle hook installed by Script
 * runs the current one on each pass and moves on when it returns true. Waiting steps look at the
 * status text, the cursor or the picture of the large view, while the others send clicks or take
 * snapshots. BarsAndBlock draws a page number as bars, which the picture helpers find on screen
 * and BarsPerSheet counts in the decoded output.
 */
#include "tests/e2e/preview_session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "kmd/default_record.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/win/message_box.h"

namespace qx::e2e::preview {

std::optional<WORD> StoredOptions()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    DWORD value = 0, length = 0;
    // This read only tells a missing value from a stored one; its bytes are dropped and the word
    // is read again below.
    if (store.RetrieveGenericBytes(u"Options", &value, sizeof value, &length) == PerPrinterErrNotFound)
        return std::nullopt;
    return store.RetrieveWord(u"Options");
}

void StoreOptions(WORD value)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.StoreWord(u"Options", value);
}

std::u16string TextOf(HWND dialog, int id)
{
    WCHAR text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

POINT CentreOf(HWND dialog, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(dialog, &centre);
    return centre;
}

POINT InDialog(HWND dialog, int id, POINT inControl)
{
    ClientToScreen(GetDlgItem(dialog, id), &inControl);
    ScreenToClient(dialog, &inControl);
    return inControl;
}

std::u16string Numbered(std::u16string_view format, int a, int b)
{
    std::u16string text(format);
    // Each value replaces the first "%d" still left, so a format with one placeholder uses a and
    // ignores b.
    for (int value : {a, b})
        if (const size_t at = text.find(u"%d"); at != std::u16string::npos) {
            const std::string digits = std::to_string(value);
            text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
        }
    return text;
}

struct Script::State {
    std::vector<Step> steps;
    size_t next = 0;
};

Script::Script(std::vector<Step> steps) : state_(std::make_shared<State>())
{
    state_->steps = std::move(steps);
    // The hook holds its own reference to the state, so the steps stay alive as long as the hook
    // does, even past the Script. At most one step completes per call, and a step that returns
    // false is called again on the next, so it must bear repeating.
    qx::window::SetIdleScript([state = state_](HWND dialog) {
        if (dialog != nullptr && state->next < state->steps.size() && state->steps[state->next](dialog))
            ++state->next;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
}

Script::~Script()
{
    qx::window::SetIdleScript({});
}

size_t Script::StepsDone() const
{
    // A count below the number of steps given is also the index of the step that has not yet
    // returned true.
    return state_->next;
}

Step WaitUntilAllBuilt(int sheets)
{
    const std::u16string ready = Numbered(u"All %d sheets are ready to print.", sheets);
    return [ready](HWND dialog) {
        // The text is compared first, so the mouse messages CursorAt sends reach the dialog only
        // once the status line matches.
        return TextOf(dialog, kStatus) == ready &&
            CursorAt(dialog, CentreOf(dialog, kBigView), kBigView) != LoadCursorW(nullptr, IDC_WAIT);
    };
}

Step WaitUntilThePaperShows()
{
    return [](HWND dialog) {
        // Without a white pixel PaperIn returns an inside-out rectangle, with right at 0, so this
        // stays false.
        const RECT paper = PaperIn(BigView(dialog));
        return paper.right > paper.left;
    };
}

Step ClickOn(int id)
{
    return [id](HWND dialog) {
        qx::window::Click(GetDlgItem(dialog, id));
        return true;
    };
}

Step ClickAtControl(int id)
{
    return [id](HWND dialog) {
        qx::window::ClickAt(dialog, CentreOf(dialog, id));
        return true;
    };
}

Step ClickNow(POINT client)
{
    return [client](HWND dialog) {
        // SendMessageW returns after the window has handled the message, so press and release are
        // both done when the step ends.
        SendMessageW(dialog, WM_LBUTTONDOWN, 0, MAKELPARAM(client.x, client.y));
        SendMessageW(dialog, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
        return true;
    };
}

Steps PressOwnerDrawn(int id)
{
    // Press and release are separate steps, so the window gets an idle pass with the button held
    // down.
    return {[id](HWND dialog) {
                qx::window::MouseDown(GetDlgItem(dialog, id), {2, 2});
                return true;
            },
            [id](HWND dialog) {
                qx::window::MouseUp(GetDlgItem(dialog, id), {2, 2});
                return true;
            }};
}

Step Snapshot(std::string name, bool* matched)
{
    return [name, matched](HWND dialog) {
        *matched = qx::window::MatchesSnapshot(dialog, std::filesystem::path(QX_SNAPSHOT_DIR) / name);
        // A mismatch does not stop the script; it shows only in *matched, which must outlive the
        // run and keeps its old value if the step is never reached.
        return true;
    };
}

Step Idle()
{
    return [](HWND) { return true; };
}

Steps Join(std::vector<Steps> parts)
{
    Steps steps;
    for (Steps& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

qx::window::Picture BigView(HWND dialog)
{
    return qx::window::Snapshot(GetDlgItem(dialog, kBigView));
}

namespace {

const uint8_t* PixelAt(const qx::window::Picture& picture, int x, int y)
{
    // Rows are packed at three bytes a pixel: in a picture 100 wide, (5, 2) starts at byte (200 +
    // 5) * 3 = 615. Callers must keep x and y inside the picture.
    return &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
}

bool Black(const qx::window::Picture& picture, int x, int y)
{
    const uint8_t* rgb = PixelAt(picture, x, y);
    return rgb[0] < 64 && rgb[1] < 64 && rgb[2] < 64;
}

// The tallest run of black in a column that ends inside the picture and is shorter than a
// quarter of it (a bar on paper, not the paper's frame): its length and where it starts.
std::pair<int, int> RunOfColumn(const qx::window::Picture& picture, int x)
{
    int best = 0, bestTop = 0;
    // Starts at 1 because the pixel above is read, so a run touching the top edge is never
    // counted.
    for (int y = 1; y < picture.height; ++y) {
        if (!Black(picture, x, y) || Black(picture, x, y - 1))
            continue;
        int end = y;
        while (end < picture.height && Black(picture, x, end))
            ++end;
        if (end < picture.height && end - y < picture.height / 4 && end - y > best)
            best = end - y, bestTop = y;
        // The pixel at end is not black or lies past the picture, so the loop's own increment may
        // skip it without missing a run.
        y = end;
    }
    return {best, bestTop};
}

} // namespace

int TallestBlackRun(const qx::window::Picture& picture)
{
    int tallest = 0;
    for (int x = 0; x < picture.width; ++x)
        tallest = std::max(tallest, RunOfColumn(picture, x).first);
    return tallest;
}

std::optional<POINT> OnABar(const qx::window::Picture& picture)
{
    std::optional<POINT> middle;
    int tallest = 0;
    // Only a strictly taller run replaces the last, so the point lies in the leftmost of equal
    // columns. A run of 20 from row 40 gives y = 50; no run gives no point.
    for (int x = 0; x < picture.width; ++x)
        if (const auto [run, top] = RunOfColumn(picture, x); run > tallest)
            tallest = run, middle = POINT{x, top + run / 2};
    return middle;
}

int BarsAcross(const qx::window::Picture& picture, const RECT& area)
{
    int bars = 0;
    bool inBar = false;
    // Columns black at no, yes, yes, no, yes make two bars. Bars one above the other share columns
    // and count once.
    for (int x = area.left; x < area.right; ++x) {
        bool black = false;
        for (int y = area.top; y < area.bottom && !black; ++y)
            black = Black(picture, x, y);
        bars += black && !inBar ? 1 : 0;
        inBar = black;
    }
    return bars;
}

RECT PaperIn(const qx::window::Picture& picture)
{
    // Starts inside out so that the first white pixel sets all four sides; a single one at (10,
    // 20) gives {10, 20, 11, 21}, right and bottom being exclusive.
    RECT paper{picture.width, picture.height, 0, 0};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* rgb = PixelAt(picture, x, y);
            if (rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255)
                continue;
            paper = {std::min<LONG>(paper.left, x), std::min<LONG>(paper.top, y), std::max<LONG>(paper.right, x + 1),
                     std::max<LONG>(paper.bottom, y + 1)};
        }
    return paper;
}

qx::window::Picture Mirrored(qx::window::Picture picture)
{
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = &picture.rgb[static_cast<size_t>(y) * picture.width * 3];
        // Swaps whole pixels, not bytes, to keep the channel order; the middle column of an odd
        // width stays put.
        for (int x = 0; x < picture.width / 2; ++x)
            std::swap_ranges(row + x * 3, row + x * 3 + 3, row + (picture.width - 1 - x) * 3);
    }
    return picture;
}

HANDLE CursorAt(HWND dialog, POINT client, int under)
{
    SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    // Clears the cursor first, so the last SetCursor, which returns the previous one, yields what
    // the window set in answer to WM_SETCURSOR, or null if it set none.
    SetCursor(nullptr);
    SendMessageW(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(dialog, under)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return SetCursor(nullptr);
}

void BarsAndBlock(qx::host::Job& job, int page)
{
    const LONG w = LONG(job.GdiInfo().ulHorzRes) / 2, h = LONG(job.GdiInfo().ulVertRes) / 2;
    const LONG bar = h / 20;
    for (LONG i = 0; i < page; ++i) {
        // Gaps are as tall as bars, which keeps the runs apart: with h = 400 a bar is 20 high and
        // the tops are 50, 90 and 130. The right edge, w / 2, is a quarter of the full width, the
        // part BarsPerSheet scans.
        const LONG top = h / 8 + 2 * i * bar;
        job.FillRect(RECTL{w / 8, top, w / 2, top + bar}, qx::host::Brush::Solid(0));
    }
    constexpr COLORREF kColours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0FF, 0xFF00FF};
    // Pages count from 1, and page 6 takes the first colour again.
    job.FillRect(RECTL{w * 5 / 8, h / 8, w * 7 / 8, h / 2}, qx::host::Brush::Solid(kColours[(page - 1) % 5]));
}

// Row runs of ink in the left quarter of the black plane (plane 0, one bit a dot, 2240 dots
// across a card), where the bars lie and the block does not.
std::vector<int> BarsPerSheet(const std::vector<uint8_t>& bytes)
{
    constexpr size_t kBlackRowBytes = 2240 / 8;
    std::vector<int> bars;
    for (const qx::test::DecodedPage& page : qx::e2e::Decoded(bytes, {kBlackRowBytes}).pages) {
        int runs = 0;
        bool inRun = false;
        if (!page.planes.empty())
            for (const auto& row : page.planes[0].rows) {
                const bool inked =
                    std::any_of(row.begin(), row.begin() + static_cast<long>(row.size() / 4), [](uint8_t b) { return b != 0; });
                runs += inked && !inRun ? 1 : 0;
                inRun = inked;
            }
        // A page without planes still adds a 0, so the index in the result remains the sheet's.
        bars.push_back(runs);
    }
    return bars;
}

void PrintPreview::SetUpTestSuite()
{
    qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer");
}

void PrintPreview::SetUp()
{
    qx::window::ResetForTest();
    qx::ClearMessageBoxJournal();
    qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
    // Written before each test, so a value left by an earlier one does not carry over.
    StoreOptions(2);
}

void PrintPreview::TearDown()
{
    qx::SetMessageBoxAnswerer({});
    qx::window::ResetForTest();
}

PRIVDEVMODE PrintPreview::Card()
{
    PRIVDEVMODE record = kmdtest::LetterRecord();
    record.pdmAppFixBits = 0;
    record.pdmPrintQuality = 0;
    // The paper is held in three fields, all set to the card so that they agree.
    record.dm.dmPaperSize = kCardPaper;
    record.pdmPaperSizeCopy = kCardPaper;
    record.pdmTargetPaper = kCardPaper;
    return record;
}

PRIVDEVMODE PrintPreview::TwoSided(PRIVDEVMODE record)
{
    record.dm.dmDuplex = 2;
    record.pdmDuplex = 2;
    return record;
}

JobOutcome PrintPreview::Print(const PRIVDEVMODE& record, int pages) const
{
    const std::optional<PRIVDEVMODE> prepared = printer_.Prepared(record);
    EXPECT_TRUE(prepared.has_value());
    // EXPECT_TRUE does not end the function, so a failed preparation returns an empty outcome
    // instead of reading an empty optional.
    return prepared ? printer_.Print(*prepared, pages, BarsAndBlock) : JobOutcome{};
}

HANDLE PrintPreview::LibraryCursor(WORD id)
{
    const std::filesystem::path library = std::filesystem::path(QX_TEST_DRIVER_DIR) / "libqeltares.so";
    const std::u16string name = library.u16string();
    HMODULE module = LoadLibraryW(name.c_str());
    // Null when the library or the cursor fails to load. CursorAt can return null too, and the two
    // would then compare equal.
    const HANDLE cursor = module != nullptr ? LoadCursorW(module, MAKEINTRESOURCEW(id)) : nullptr;
    if (module != nullptr)
        FreeLibrary(module);
    return cursor;
}

} // namespace qx::e2e::preview
