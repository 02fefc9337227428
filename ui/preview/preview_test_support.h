#pragma once
// Fixtures of the preview tests: QELTASUM loaded from the driver directory by the platform
// loader, a dialog of the test's own whose owner-drawn items ask the module for their pictures
// (as the settings sheet and the print-time dialog do), and settings images to draw.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "inc/privdevmode.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/preview/preview_exports.h"
#include "ui/preview/preview_settings.h"

namespace qx::preview::test {

inline constexpr WORD kBase = 4070;
inline constexpr char16_t kPrinter[] = u"Preview QX7";

// Letter, portrait, inches, one copy, normal quality, colour, normal layout, on the QX7.
SHEETSETTINGS LetterImage();
// The same settings as a 1508-byte job record.
PRIVDEVMODE LetterRecord();
void SetText(void* field, size_t capacity, std::u16string_view text);

struct Exports {
    decltype(&DrawCPreviewDM) dm = nullptr;
    decltype(&DrawCPreviewDC) dc = nullptr;
    decltype(&DrawCPreviewNT) nt = nullptr;
    decltype(&DrawCPreview) control = nullptr;
};

// Draws one item (by mask bit) with the given owner-draw targets.
using ItemPainter = std::function<void(HWND dialog, WORD mask, const PREVIEWTARGETS* targets)>;

class PreviewTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Items paint through the DM export of `image`.
    void PaintFrom(const SHEETSETTINGS& image);
    // Items paint through `painter`; null leaves them unpainted by the module.
    void PaintWith(ItemPainter painter);
    HWND Item(int offset) const { return GetDlgItem(dialog_, kBase + offset); }
    // The picture of an item, compared with the fixture of that name beside the tests.
    void ExpectSnapshot(int offset, const std::string& name);
    std::u16string ItemText(int offset) const;
    // Drawing objects and device contexts the process holds.
    static DWORD GdiObjects();

    static Exports exports;
    HWND dialog_ = nullptr;
};

} // namespace qx::preview::test
