/*
 * Loads the preview library once per suite, finds its exports by name and lets the owner-drawn
 * items of a test dialog paint through them. A test first chooses a painter; when an item needs
 * drawing, the dialog procedure puts the draw request into the target slot for that item and calls
 * the painter with the matching mask bit. Module handle and painter are shared by the whole file,
 * so the suite set-up must come before any test, and each test's tear-down clears the painter.
 * Letter settings are built here too, as a settings image and as a job record.
 */
#include "ui/preview/preview_test_support.h"

#include <cstring>

#include "platform/module/module.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "tests/support/printer_install.h"

namespace qx::preview::test {
namespace {

// The ids run from kBase + 1 to kBase + 7 without a gap, because the mask and slot tables are
// indexed by id - kBase - 1. A new item needs an entry in both tables, at the same position.
constexpr char kTemplate[] = R"(DIALOG 0 0 330 220
FONT 8 "MS Shell Dlg"
CONTROL "" 4071 static SS_OWNERDRAW 4 4 80 96
CONTROL "" 4072 static SS_OWNERDRAW 4 104 80 12
CONTROL "" 4073 static SS_OWNERDRAW 90 4 24 24
CONTROL "" 4074 static SS_OWNERDRAW 120 4 110 90
CONTROL "" 4075 static SS_OWNERDRAW 120 98 110 12
CONTROL "" 4076 static SS_OWNERDRAW 4 120 110 90
CONTROL "" 4077 static SS_OWNERDRAW 236 4 90 12
)";

HMODULE gModule = nullptr;
// Empty between tests; the dialog procedure then reports draw requests as not handled.
ItemPainter gPainter;

// The mask bit and owner-draw slot each item answers to.
WORD MaskOf(UINT id)
{
    static constexpr WORD kMasks[] = {0x01, 0x40, 0x04, 0x08, 0x80, 0x20, 0x200};
    // Id 4072 gives index 1 and so mask 0x40. Ids outside 4071 to 4077 give 0, which the caller
    // takes as not one of its items.
    return id > kBase && id <= kBase + 7u ? kMasks[id - kBase - 1] : 0;
}

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_DRAWITEM || !gPainter)
        return FALSE;
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    PREVIEWTARGETS targets{GetSysColor(COLOR_BTNFACE), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Items 5 and 7 share the output box slot; their masks 0x80 and 0x200 tell them apart.
    const DRAWITEMSTRUCT** const slots[] = {&targets.documentPicture, &targets.documentBox, &targets.icon,
                                            &targets.layoutPicture,   &targets.outputBox,   &targets.summary,
                                            &targets.outputBox};
    // The mask is tested before the slot is indexed, since a foreign id would reach outside the
    // array.
    const WORD mask = MaskOf(item->CtlID);
    if (!mask)
        return FALSE;
    *slots[item->CtlID - kBase - 1] = item;
    gPainter(dialog, mask, &targets);
    return TRUE;
}

template <class Function>
Function Bound(const char* name)
{
    // A name that is not exported yields null here; SetUp checks this for the DM export.
    return reinterpret_cast<Function>(GetProcAddress(gModule, name));
}

} // namespace

Exports PreviewTest::exports;

// Capacity counts characters with the terminator and must be at least 1. A field of 32 takes at
// most 31 characters; longer text is cut.
void SetText(void* field, size_t capacity, std::u16string_view text)
{
    // Text fields of the packed records may sit at odd offsets: written as bytes.
    const size_t count = std::min(text.size(), capacity - 1);
    auto* bytes = static_cast<std::byte*>(field);
    std::memcpy(bytes, text.data(), count * sizeof(WCHAR));
    std::memset(bytes + count * sizeof(WCHAR), 0, sizeof(WCHAR));
}

SHEETSETTINGS LetterImage()
{
    SHEETSETTINGS image{};
    image.dmSize = 238;
    image.dmOrientation = 1;
    image.dmPaperSize = 1;
    // 300-dpi dots: 2550 / 300 is 8.5 inches and 3300 / 300 is 11.
    image.dmPaperWidth = 2550;
    image.dmPaperLength = 3300;
    image.dmCopies = 1;
    SetText(image.ssPrinterName, std::size(image.ssPrinterName), kPrinter);
    SetText(image.ssPortName, std::size(image.ssPortName), u"LPT1:");
    image.priv.pdmPrintQuality = 1;
    image.priv.pdmUnits = 1;
    image.priv.pdmTargetPaper = 1;
    image.priv.pdmPosterSize = 2;
    image.priv.pdmDuplex = 1;
    image.priv.pdmWatermarkSize = 72;
    image.priv.pdmWatermarkColor = RGB(255, 128, 64);
    // The low 25 bits, as many as the 5 by 5 grid has cells.
    image.priv.pdmTileMask = 0x1FFFFFF;
    return image;
}

PRIVDEVMODE LetterRecord()
{
    PRIVDEVMODE record{};
    const SHEETSETTINGS image = LetterImage();
    // The NT export compares this size and the next with the ones it expects, and replaces the
    // private fields below by defaults if either differs.
    record.dm.dmSize = 220;
    record.dm.dmDriverExtra = kDevmodePrivateSize;
    record.dm.dmOrientation = static_cast<SHORT>(image.dmOrientation);
    record.dm.dmPaperSize = static_cast<SHORT>(image.dmPaperSize);
    record.dm.dmPaperWidth = static_cast<SHORT>(image.dmPaperWidth);
    record.dm.dmPaperLength = static_cast<SHORT>(image.dmPaperLength);
    record.dm.dmCopies = 1;
    record.pdmPrintQuality = 1;
    record.pdmUnits = 1;
    record.pdmTargetPaper = 1;
    record.pdmPosterSize = 2;
    record.pdmDuplex = 1;
    record.pdmTileMask = 0x1FFFFFF;
    return record;
}

void PreviewTest::SetUpTestSuite()
{
    // The same name and port as in LetterImage, so that the exports' lookup finds this printer's
    // capabilities.
    qx::test::InstallModelPrinter(kPrinter, u"KV QX7 Series Printer", u"LPT1:");
    const std::u16string path = (qx::test::DriverDirectory() / "libqeltasum.so").u16string();
    gModule = LoadLibraryW(path.c_str());
    // A failure returns before the exports are bound; the null check in SetUp then stops each
    // test.
    ASSERT_NE(gModule, nullptr);
    exports.dm = Bound<decltype(exports.dm)>("DrawCPreviewDM");
    exports.dc = Bound<decltype(exports.dc)>("DrawCPreviewDC");
    exports.nt = Bound<decltype(exports.nt)>("DrawCPreviewNT");
    exports.control = Bound<decltype(exports.control)>("DrawCPreview");
}

void PreviewTest::TearDownTestSuite()
{
    if (gModule)
        FreeLibrary(gModule);
    gModule = nullptr;
}

void PreviewTest::SetUp()
{
    ASSERT_NE(exports.dm, nullptr);
    dialog_ = CreateDialogIndirectParamW(nullptr, kTemplate, nullptr, DialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
}

void PreviewTest::TearDown()
{
    // Cleared before the windows are reset, so a late draw request finds no painter.
    gPainter = nullptr;
    qx::window::ResetForTest();
}

void PreviewTest::PaintFrom(const SHEETSETTINGS& image)
{
    // The image is captured by value because painting happens later, when the caller's own may be
    // gone.
    gPainter = [image](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
        exports.dm(dialog, kBase, mask, targets, &image);
    };
}

void PreviewTest::PaintWith(ItemPainter painter) { gPainter = std::move(painter); }

void PreviewTest::ExpectSnapshot(int offset, const std::string& name)
{
    EXPECT_TRUE(qx::window::MatchesSnapshot(Item(offset), std::string(QX_SNAPSHOT_DIR) + "/" + name))
        << name << ": the picture differs from the fixture; look at " << name << ".new.png";
}

std::u16string PreviewTest::ItemText(int offset) const
{
    WCHAR text[512] = {};
    GetWindowTextW(Item(offset), text, 512);
    return text;
}

DWORD PreviewTest::GdiObjects() { return GetGuiResources(nullptr, GR_GDIOBJECTS); }

} // namespace qx::preview::test
