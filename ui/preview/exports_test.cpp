// The exports end to end: which items a mask draws, where they draw without owner-draw records,
// the texts they set, one setting through the three sources, and what they leave behind.
#include <cstring>
#include <memory>
#include <vector>

#include "common/c32/csperprinter.h"
#include "engine/engine_test_support.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/privdevmode_defaults.h"
#include "platform/window/headless.h"
#include "ui/preview/preview_items.h"
#include "ui/preview/preview_test_support.h"

namespace qx::preview::test {
namespace {

// Stands for an untouched pixel. MarkItems fills with it and DrawnItems takes a different value
// for drawing, so the comparison needs a surface that keeps the exact colour.
constexpr COLORREF kMarker = RGB(1, 2, 3);

// Detects drawing by difference: mark the items, call an export, then ask which items changed.
// Whole pictures are compared through the hash of item 4.
class ExportsTest : public PreviewTest {
protected:
    // Has to run before each export call that DrawnItems is to judge, because drawing left from an
    // earlier call would be counted again. The brush and the DC are given back at once, so the
    // marking itself does not shift a later count of GDI objects.
    void MarkItems()
    {
        for (int offset = 1; offset <= 7; ++offset) {
            const HDC dc = GetDC(Item(offset));
            RECT client{};
            GetClientRect(Item(offset), &client);
            const HBRUSH brush = CreateSolidBrush(kMarker);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            ReleaseDC(Item(offset), dc);
        }
    }

    // The items whose pixels are no longer all the marker, as offsets from the base.
    std::vector<int> DrawnItems()
    {
        std::vector<int> drawn;
        for (int offset = 1; offset <= 7; ++offset) {
            const HDC dc = GetDC(Item(offset));
            // Starts at zero, so an item without a client area has no pixels to scan and is
            // reported as not drawn.
            RECT client{};
            GetClientRect(Item(offset), &client);
            bool changed = false;
            // Both loops stop at the first differing pixel, so only untouched items are read in
            // full.
            for (int y = 0; y < client.bottom && !changed; ++y)
                for (int x = 0; x < client.right && !changed; ++x)
                    changed = GetPixel(dc, x, y) != kMarker;
            ReleaseDC(Item(offset), dc);
            if (changed)
                drawn.push_back(offset);
        }
        return drawn;
    }

    // A later paint replaces the picture in item 4, so the hash of one source has to be stored
    // before the next source is painted.
    uint64_t LayoutHash() { return qx::window::PictureHash(qx::window::Snapshot(Item(4))); }
};

TEST_F(ExportsTest, TheMaskChoosesTheItemsDrawnThroughTheirWindowDcs)
{
    const SHEETSETTINGS image = LetterImage();
    // Single bits show which item they draw; combined masks show which bits give way. 0x100 alone
    // draws item 6 and 0x200 alone item 7, yet 0x108 draws just item 4 and 0x280 just item 5. With
    // 0x3FF item 7 stays untouched for the same reason, while item 6 is drawn because 0x20 asks
    // for it. The bits 0x02 and 0x10 set texts and leave the pixels alone.
    const struct {
        WORD mask;
        std::vector<int> drawn;
    } cases[] = {{0, {}},        {0x108, {4}},    {0x280, {5}},       {0x100, {6}},      {0x200, {7}},
                 {0x01, {1}},    {0x40, {2}},     {0x04, {3}},        {0x20, {6}},       {0x02 | 0x10, {}},
                 {0x3FF, {1, 2, 3, 4, 5, 6}}};
    for (const auto& c : cases) {
        MarkItems();
        // Counted after marking, so a difference can come only from the export call.
        const DWORD before = GdiObjects();
        exports.dm(dialog_, kBase, c.mask, nullptr, &image);
        EXPECT_EQ(GdiObjects(), before) << std::hex << c.mask << ": every object and window DC is given back";
        EXPECT_EQ(DrawnItems(), c.drawn) << std::hex << c.mask;
    }
}

TEST_F(ExportsTest, WithoutTargetsTheBackgroundIsTheButtonFace)
{
    const SHEETSETTINGS image = LetterImage();
    // The high halves of the base and the mask are filled to show that they take no part: item 4
    // is still found and painted. The null targets are what leave the background to the system
    // colour.
    exports.dm(dialog_, 0xABCD0000 | kBase, 0xFFFF0000 | 0x08, nullptr, &image);
    const HDC dc = GetDC(Item(4));
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(Item(4), dc);
}

TEST_F(ExportsTest, ARequestedItemTheDialogLacksIsSkipped)
{
    // The item goes before the marking and the call. The mask then asks for it (0x08) and for item
    // 2 (0x40), and item 2 must still be drawn, so an absent item may not end the call early.
    DestroyWindow(Item(4));
    const SHEETSETTINGS image = LetterImage();
    MarkItems();
    exports.dm(dialog_, kBase, 0x08 | 0x40, nullptr, &image);
    EXPECT_EQ(DrawnItems(), std::vector<int>{2});
}

TEST_F(ExportsTest, TheDocumentPictureLeavesTheOtherItemsAlone)
{
    SHEETSETTINGS image = LetterImage();
    image.priv.pdmLayout = 16;
    image.priv.pdmNup = 3;
    PaintWith([&image](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
        // The request for the layout picture also asks for item 1 here, 0x09 instead of 0x08;
        // other masks pass unchanged. Both pictures are thus drawn in one call, and state left
        // over from the first would show in the second.
        exports.dm(dialog, kBase, mask == 0x08 ? 0x09 : mask, targets, &image);
    });
    const uint64_t together = LayoutHash();
    PaintFrom(image);
    EXPECT_EQ(LayoutHash(), together);
}

TEST_F(ExportsTest, TheControlExportDrawsTheLayoutPictureIntoItself)
{
    // A second dialog with one control, so the export has to draw into the handle it is given and
    // cannot reach the picture through dialog_.
    constexpr char kControlTemplate[] = "DIALOG 0 0 120 100\nCONTROL \"\" 4054 static SS_OWNERDRAW 4 4 110 90\n";
    const HWND other = CreateDialogIndirectParamW(
        nullptr, kControlTemplate, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(other, nullptr);
    const SHEETSETTINGS image = LetterImage();
    const PREVIEWTARGETS targets{GetSysColor(COLOR_BTNFACE), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // The second argument is an arbitrary value that must not affect the picture. Both calls share
    // the targets and the image, which leaves the way to the window as the one difference.
    exports.control(GetDlgItem(other, 4054), 0xDEAD, &targets, &image);
    exports.dm(dialog_, kBase, 0x08, &targets, &image);
    const auto drawnThere = [](HWND item) {
        const HDC dc = GetDC(item);
        std::vector<COLORREF> pixels;
        // Samples every third pixel, 54 across and 47 down, so a difference narrower than three
        // pixels can slip between the samples.
        for (int y = 0; y < 140; y += 3)
            for (int x = 0; x < 160; x += 3)
                pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(item, dc);
        return pixels;
    };
    EXPECT_EQ(drawnThere(GetDlgItem(other, 4054)), drawnThere(Item(4)));
    DestroyWindow(other);
}

TEST_F(ExportsTest, TextItemsNameThePaperAndTheLayout)
{
    SHEETSETTINGS image = LetterImage();
    image.dmPaperSize = 13; // B5 (JIS)
    image.priv.pdmFlags = 0x4;
    // Duplex is set along with the mirror flag, and the text must still be the mirror's alone.
    image.priv.pdmDuplex = 3;
    exports.dm(dialog_, kBase, 0x02 | 0x10, nullptr, &image);
    EXPECT_EQ(ItemText(2), u"B5 \r(JIS)");
    EXPECT_EQ(ItemText(5), u"Mirror Image");

    image = LetterImage();
    image.priv.pdmLayout = 8;
    // Unit 0 is millimetres, the opposite of what Letter uses, so the closing check fails if the
    // text follows the record instead of the paper.
    image.priv.pdmUnits = 0;
    exports.dm(dialog_, kBase, 0x10, nullptr, &image);
    const std::u16string poster = ItemText(5);
    // Only the start, the caption and the unit are compared; the measured size between them is
    // left open.
    EXPECT_EQ(poster.substr(0, 6), u"Poster");
    EXPECT_NE(poster.find(u"\rPoster size:\r("), std::u16string::npos) << "the poster's size follows its caption";
    EXPECT_EQ(poster.substr(poster.size() - 4), u" in)") << "Letter is an inch paper whatever the record's unit";
}

TEST_F(ExportsTest, EachExportGivesBackEveryObjectItMade)
{
    SHEETSETTINGS image = LetterImage();
    // Booklet, watermark and page borders together make the exports create more fonts, brushes and
    // pens than a plain page would.
    image.priv.pdmLayout = 32;
    image.priv.pdmFlags = 0x10 | 0x8;
    SetText(image.priv.pdmWatermarkText, 255, u"Draft");
    PaintWith(nullptr);
    const PRIVDEVMODE record = LetterRecord();
    DeviceContext dc{};
    // A device context holds only a slice of the record, so the copy starts at kDevmodeCopyFirst
    // and not at the record's first byte. No page data is attached.
    std::memcpy(dc.abDevmode, reinterpret_cast<const BYTE*>(&record) + kDevmodeCopyFirst, kDevmodeCopySize);
    // One baseline serves all the calls below, so an object lost in one call also fails the checks
    // after it; the first failure names the culprit.
    const DWORD before = GdiObjects();
    for (WORD mask : {0x3FF, 0x1FF, 0x2C5}) {
        exports.dm(dialog_, kBase, mask, nullptr, &image);
        EXPECT_EQ(GdiObjects(), before) << "DM " << std::hex << mask;
        exports.nt(dialog_, kBase, mask, nullptr, &record.dm, kPrinter);
        EXPECT_EQ(GdiObjects(), before) << "NT " << std::hex << mask;
        exports.dc(dialog_, kBase, mask, nullptr, &dc);
        EXPECT_EQ(GdiObjects(), before) << "DC " << std::hex << mask;
        // This export takes no mask, so the loop simply repeats the same call.
        exports.control(Item(4), 0, nullptr, &image);
        EXPECT_EQ(GdiObjects(), before) << "control " << std::hex << mask;
    }
}

TEST_F(ExportsTest, NullInputsDrawNothing)
{
    // The markers must survive whole: without settings not even a background may be painted.
    MarkItems();
    exports.dm(dialog_, kBase, 0x3FF, nullptr, nullptr);
    exports.nt(dialog_, kBase, 0x3FF, nullptr, nullptr, kPrinter);
    exports.dc(dialog_, kBase, 0x3FF, nullptr, nullptr);
    exports.control(nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(DrawnItems().empty());
}

// The settings image of a job record: its public fields widened, its private part mirrored.
SHEETSETTINGS ImageOf(const PRIVDEVMODE& record)
{
    // Fields that are not copied below keep the values of a plain Letter job.
    SHEETSETTINGS image = LetterImage();
    image.dmOrientation = record.dm.dmOrientation;
    image.dmPaperSize = record.dm.dmPaperSize;
    image.dmPaperLength = record.dm.dmPaperLength;
    image.dmPaperWidth = record.dm.dmPaperWidth;
    image.dmCopies = record.dm.dmCopies;
    // Covers pdmSignature up to and including pdmDuplex. The copy is bytewise, so the image's priv
    // has to lay out this range exactly as the record does; a field added to one must be added to
    // the other.
    constexpr size_t kMirrored = offsetof(PRIVDEVMODE, pdmDuplex) + sizeof(WORD) - offsetof(PRIVDEVMODE, pdmSignature);
    std::memcpy(&image.priv, reinterpret_cast<const BYTE*>(&record) + offsetof(PRIVDEVMODE, pdmSignature), kMirrored);
    return image;
}

// One setting through the settings image, the job record and a device context made from it.
class SourcesTest : public ExportsTest {
protected:
    // Hides the base class's function of the same name, so the base setup has to be called
    // explicitly, and first. The printer is then opened once for the suite and released from its
    // smart pointer into the static member.
    static void SetUpTestSuite()
    {
        PreviewTest::SetUpTestSuite();
        printer = qx::engine::test::OpenPrinter(kPrinter).release();
    }
    // Undoes the setup in reverse: the printer is deleted before the base suite is taken down.
    static void TearDownTestSuite()
    {
        delete printer;
        PreviewTest::TearDownTestSuite();
    }

    // The job's device context with page data of the record's private bytes.
    void MakeDeviceContext(const PRIVDEVMODE& record, DeviceContext* dc, PUBLICPAGEDATA* page)
    {
        // The private fields are addressed by byte offset, so the offsets below depend on the
        // packing of PRIVDEVMODE.
        const auto* bytes = reinterpret_cast<const BYTE*>(&record);
        const DCJOBFIELDS job{0, 2, static_cast<WORD>(record.dm.dmPaperSize), static_cast<WORD>(record.dm.dmOrientation),
                              7, 1, static_cast<WORD>(record.dm.dmCopies)};
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with a device context that has no page data.
        ASSERT_EQ(DCCreate(kDCCreateNew | kDCCreateDirectCapabilities, kDCFinishReturn, dc, printer, bytes + 239, &job,
                           bytes + 224),
                  0);
        std::memcpy(&page->abPrivate, bytes + 224, sizeof page->abPrivate);
        page->wOrientation = static_cast<WORD>(record.dm.dmOrientation);
        // The context only borrows the page. The caller must keep it alive while painting and
        // clear this pointer before DCDestroy, so that a local object is not handed over for
        // clean-up.
        dc->pPageData = page;
    }

    // Owned by the suite: set in SetUpTestSuite, deleted in TearDownTestSuite.
    static CSPerPrinter* printer;
};

CSPerPrinter* SourcesTest::printer = nullptr;

TEST_F(SourcesTest, OneSettingGivesOneLayoutPictureThroughEverySource)
{
    // Each edit changes a fresh Letter record, so cases do not build on each other. Some values
    // carry two codes: pdmNup 0x42 is pages code 2 with page order 1 in the top two bits, and
    // media type 0x0C05 mirrors the page because its low byte is 5.
    const struct {
        const char* name;
        void (*edit)(PRIVDEVMODE&);
    } cases[] = {
        {"poster 3x3", [](PRIVDEVMODE& r) { r.pdmLayout = 8, r.pdmPosterSize = 3; }},
        {"four up, landscape", [](PRIVDEVMODE& r) { r.pdmLayout = 16, r.pdmNup = 0x42, r.dm.dmOrientation = 2; }},
        {"mirror on glossy media", [](PRIVDEVMODE& r) { r.pdmMediaType = 0x0C05; }},
        {"greyscale draft", [](PRIVDEVMODE& r) { r.pdmColorMode = 1, r.pdmPrintQuality = 2; }},
        {"banner", [](PRIVDEVMODE& r) { r.pdmLayout = 4; }},
    };
    for (const auto& c : cases) {
        PRIVDEVMODE record = LetterRecord();
        c.edit(record);
        // Derived from the same record, so a differing hash points to how an export reads its
        // source and not to the settings.
        const SHEETSETTINGS image = ImageOf(record);
        PaintFrom(image);
        const uint64_t fromImage = LayoutHash();
        PaintWith([&record](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
            exports.nt(dialog, kBase, mask, targets, &record.dm, kPrinter);
        });
        EXPECT_EQ(LayoutHash(), fromImage) << c.name << ": job record";
        DeviceContext dc{};
        PUBLICPAGEDATA page{};
        MakeDeviceContext(record, &dc, &page);
        PaintWith([&dc](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
            exports.dc(dialog, kBase, mask, targets, &dc);
        });
        EXPECT_EQ(LayoutHash(), fromImage) << c.name << ": device context";
        dc.pPageData = nullptr;
        DCDestroy(&dc, 1);
    }
}

TEST_F(SourcesTest, TheJobRecordNeverShowsAWatermark)
{
    PRIVDEVMODE record = LetterRecord();
    record.pdmFlags = 0x10;
    // The text is filled in as well as the flag, so a watermark would be visible if the export
    // took it from the record.
    SetText(record.pdmWatermarkText, 255, u"Secret");
    PaintWith([&record](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
        exports.nt(dialog, kBase, mask, targets, &record.dm, kPrinter);
    });
    const uint64_t fromRecord = LayoutHash();
    PaintFrom(LetterImage());
    EXPECT_EQ(LayoutHash(), fromRecord);
}

TEST_F(SourcesTest, AJobRecordWithoutItsPrivatePartShowsTheDefaultSettings)
{
    // Returns the hashes of items 4 and 2, so a wrong paper is noticed in the document as well as
    // in the layout.
    const auto pictures = [this](const DEVMODEW* devmode) {
        PaintWith([devmode](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
            exports.nt(dialog, kBase, mask, targets, devmode, kPrinter);
        });
        return std::vector<uint64_t>{LayoutHash(), qx::window::PictureHash(qx::window::Snapshot(Item(2)))};
    };
    // The defaults of Letter (inches) and of A4 (millimetres), by the record's own paper.
    for (const bool metric : {false, true}) {
        PRIVDEVMODE defaults{};
        qx::devmode::FillDefaultJobRecord(defaults, kPrinter, metric);
        const std::vector<uint64_t> expected = pictures(&defaults.dm);

        // The bytes after the public part belong to someone else: here they ask for a poster in
        // the other unit.
        PRIVDEVMODE followed = defaults;
        // The length field now says that no private part follows, although the bytes still lie
        // there. Reading them would turn the picture into a poster.
        followed.dm.dmDriverExtra = 0;
        followed.pdmLayout = 8;
        followed.pdmPosterSize = 3;
        followed.pdmUnits = metric ? 1 : 0;
        EXPECT_EQ(pictures(&followed.dm), expected) << "followed by other bytes, metric " << metric;

        // The heap block ends with the public part, so a read beyond it leaves the allocation and
        // a memory checker can report it.
        const auto alone = std::make_unique<DEVMODEW>(defaults.dm);
        alone->dmDriverExtra = 0;
        EXPECT_EQ(pictures(alone.get()), expected) << "the public part alone, metric " << metric;
    }
}

TEST_F(SourcesTest, DeviceContextsShowHalfLayoutsAsTwoTiles)
{
    PRIVDEVMODE record = LetterRecord();
    record.pdmLayout = 256;
    // Size 4 would give poster index 2, but for layout 256 the device context source must replace
    // it with index 4. The image below reaches the same index by the plain route: layout 8 with
    // size 6, and 6 - 2 = 4.
    record.pdmPosterSize = 4;
    DeviceContext dc{};
    PUBLICPAGEDATA page{};
    MakeDeviceContext(record, &dc, &page);
    PaintWith([&dc](HWND dialog, WORD mask, const PREVIEWTARGETS* targets) {
        exports.dc(dialog, kBase, mask, targets, &dc);
    });
    const uint64_t fromDc = LayoutHash();
    dc.pPageData = nullptr;
    DCDestroy(&dc, 1);
    SHEETSETTINGS image = LetterImage();
    image.priv.pdmLayout = 8;
    image.priv.pdmPosterSize = 6;
    // A poster is laid out on the target paper, so this has to match before the pictures can be
    // equal.
    image.priv.pdmTargetPaper = record.pdmTargetPaper;
    PaintFrom(image);
    EXPECT_EQ(LayoutHash(), fromDc);
}

} // namespace
} // namespace qx::preview::test
