// The tests on the model, the printer and the user, and the window and bitmap helpers.
#include "ui/driverui/util/ui_util.h"

#include <gtest/gtest.h>

#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/win/message_box.h"
#include "platform/win/security.h"
#include "platform/window/headless.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/kit/dialog_base.h"

namespace qx::driverui::test {
namespace {

// A dialog of the QX7 printer, opening the printer by name when asked.
class PrinterDialog : public CDialogBase {
public:
    // Binding in the constructor lets GetCapabilities answer for the QX7 model from the first
    // call.
    PrinterDialog() : caps_(u"QELTAWIN.DLL") { caps_.Bind(kQx7Printer, u"LPT1:"); }
    CCapabilityAccess* GetCapabilities() override { return &caps_; }
    HANDLE OpenPrinterHandle(HANDLE printer) override
    {
        // A given handle comes back unchanged, which tells GetInstalledOption not to close it.
        if (printer)
            return printer;
        WCHAR name[] = u"UI QX7";
        HANDLE opened = nullptr;
        ++opened_;
        return OpenPrinterW(name, &opened, nullptr) ? opened : nullptr;
    }
    // Counts attempts to open by name, including failed ones, since it is raised before
    // OpenPrinterW runs.
    int opened_ = 0;

private:
    CCapabilityAccess caps_;
};

class UiChecksTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallPrinter(kQx7Printer, kQx7Model);
        qx::ClearMessageBoxJournal();
    }
    // Ends the impersonation the administrator test starts, so that identity does not carry over
    // into the next test.
    void TearDown() override
    {
        RevertToSelf();
        qx::window::ResetForTest();
    }

    // Empty text deletes the value, which is how a test sets up a missing option. Other text is
    // stored without its terminating zero: "0100" goes in as 4 characters, 8 bytes.
    void StoreOption(const char16_t* name, std::u16string_view text)
    {
        WCHAR printerName[] = u"UI QX7";
        PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(OpenPrinterW(printerName, &printer, &admin));
        if (text.empty())
            DeletePrinterDataW(printer, name);
        else
            SetPrinterDataW(printer, name, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size() * sizeof(WCHAR)));
        ClosePrinter(printer);
    }
};

TEST_F(UiChecksTest, PrinterClassesFollowTheModelsClassWord)
{
    PrinterDialog dialog; // QX7: class 0, variant 1
    struct Case {
        int printerClass;
        int variant;
        int answer;
        bool mismatchShown;
    };
    // The pairs cover the ways through IsPrinterClass: (0, 0) needs the class bit alone, (0, 2)
    // lacks its variant bit, (1, 3) has a row but lacks the class bit, (1, 2) and (1, 5) name
    // variants of class 0, and (2, 7) matches nothing.
    const Case cases[] = {
        {0, 0, 1, false}, {0, 1, 1, false}, {0, 2, 0, false}, {0, 5, 0, false}, {1, 0, 0, false},
        {1, 3, 0, false}, {1, 2, 0, true}, {1, 5, 0, true}, {2, 7, 0, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this call alone.
        qx::ClearMessageBoxJournal();
        EXPECT_EQ(IsPrinterClass(&dialog, c.printerClass, c.variant), c.answer) << c.printerClass << "," << c.variant;
        const auto boxes = qx::MessageBoxJournal();
        // An ASSERT, because boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), c.mismatchShown ? 1u : 0u) << c.printerClass << "," << c.variant;
        if (c.mismatchShown) {
            EXPECT_EQ(boxes[0].text, u"Product Name Match. Printer Class Mismatch.");
            EXPECT_EQ(boxes[0].caption, u"Printer Class Information");
            EXPECT_EQ(boxes[0].type & MB_ICONWARNING, MB_ICONWARNING);
        }
    }
    EXPECT_EQ(HasUIFeature(&dialog, 0x8000), 1);
    EXPECT_EQ(HasUIFeature(&dialog, 0x8000000), 0) << "QX7 has no custom paper sizes";
    // Even a full mask finds nothing, since a null dialog yields zeroed settings.
    EXPECT_EQ(HasUIFeature(nullptr, 0xFFFFFFFF), 0);
}

TEST_F(UiChecksTest, InstalledOptionsComeFromThePrinterDataOrTheDefault)
{
    PrinterDialog dialog;
    StoreOption(u"DuplexBooklet", u"0100");
    StoreOption(u"InstallableTray2", u"0000");
    StoreOption(u"ManualFeed", u"");
    // The default differs from the stored answer here and in the next line, so neither result can
    // come from the default by accident.
    EXPECT_EQ(GetInstalledOption(&dialog, 1, 0), 1);
    EXPECT_EQ(GetInstalledOption(&dialog, 2, 1), 0);
    // The missing value is asked for with both defaults, which shows that the caller's number is
    // passed through.
    EXPECT_EQ(GetInstalledOption(&dialog, 3, 1), 1) << "missing: the default";
    EXPECT_EQ(GetInstalledOption(&dialog, 3, 0), 0);
    EXPECT_EQ(GetInstalledOption(&dialog, 4, 7), 7) << "no such option";
    // Options 1 and 2 open the printer once and option 3 twice. Option 4 fails the range check
    // before a handle is asked for.
    EXPECT_EQ(dialog.opened_, 4);
    CDialogBase without;
    EXPECT_EQ(GetInstalledOption(&without, 1, 1), 1) << "no printer: the default";
}

TEST_F(UiChecksTest, OnlyAnEnabledAdministratorsGroupMakesAnAdministrator)
{
    // The enabled bit decides the answer: the group counts here, but not with the mandatory bit
    // alone further down.
    qx::security::ImpersonateForTest(SE_GROUP_ENABLED | SE_GROUP_MANDATORY);
    EXPECT_EQ(IsUserAdministrator(), 1);
    qx::security::ImpersonateForTest(SE_GROUP_USE_FOR_DENY_ONLY);
    EXPECT_EQ(IsUserAdministrator(), 0) << "a deny-only group grants nothing";
    qx::security::ImpersonateForTest(SE_GROUP_MANDATORY);
    EXPECT_EQ(IsUserAdministrator(), 0) << "a disabled group grants nothing";
    qx::security::ImpersonateForTest(std::nullopt);
    EXPECT_EQ(IsUserAdministrator(), 0);
}

TEST_F(UiChecksTest, ControlHandlesInTheir16BitFormAreWidenedOrRefused)
{
    const HWND dialog = CreateWindowExW(0, u"static", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    const HWND item = CreateWindowExW(0, u"static", u"", WS_CHILD, 0, 0, 10, 10, dialog,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(42)), nullptr, nullptr);
    HWND handle = item;
    // A full handle is at or above 0x10000, so it is accepted at once and left unchanged.
    EXPECT_EQ(GetControlHandle(&handle), 1);
    EXPECT_EQ(handle, item);
    // Keeping the low 16 bits forces the lookup through the parent. No parent is found for that
    // value, so the answer is 0.
    handle = reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(item) & 0xFFFF);
    EXPECT_EQ(GetControlHandle(&handle), 0) << "no window answers to the short form here";
    EXPECT_EQ(GetControlHandle(nullptr), 0);
}

TEST_F(UiChecksTest, BitmapsAreCentredAndTheirKeyColourBecomesTheButtonFace)
{
    const HWND window = CreateWindowExW(0, u"static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                                        nullptr, nullptr);
    const HDC screen = GetDC(window);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 2);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // Odd columns get the key colour: RGB(128, 0, 0) is 0x000080 because a COLORREF holds red in
    // its low byte. Even columns get a green that must survive.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            SetPixel(memory, x, y, x % 2 ? RGB(128, 0, 0) : RGB(0, 200, 0));
    // GDI lets a bitmap be selected into one memory device context at a time, and
    // SetBitmapBackground selects it into its own. Left selected here, it could not be changed.
    SelectObject(memory, old);

    SetBitmapBackground(window, bitmap);
    SelectObject(memory, bitmap);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(GetPixel(memory, 1, 0), face) << "key colour";
    EXPECT_EQ(GetPixel(memory, 0, 1), RGB(0, 200, 0)) << "other colours stay";
    // Released again for the same reason before DrawBitmapCentered selects it.
    SelectObject(memory, old);

    RECT client{};
    GetClientRect(window, &client);
    // A white ground makes the picture's edge visible: the pixel just left of it must still be
    // white.
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(screen, &client, white);
    DeleteObject(white);
    DrawBitmapCentered(window, bitmap, screen);
    // Same arithmetic as the helper's. A client area of 40 by 30 puts the 4 by 2 bitmap at (18,
    // 14).
    const int left = (client.right - 4) / 2;
    const int top = (client.bottom - 2) / 2;
    EXPECT_EQ(GetPixel(screen, left, top), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(screen, left + 1, top), face);
    EXPECT_EQ(GetPixel(screen, left - 1, top), RGB(255, 255, 255));
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, screen);
}

TEST(LowerCase, LowerCasesInPlace)
{
    // Digits, the space and the colon must come through unchanged next to the letters.
    WCHAR text[] = u"Tray 2: A4 LETTER";
    LowerCaseString(text);
    EXPECT_EQ(std::u16string(text), u"tray 2: a4 letter");
    LowerCaseString(nullptr);
}

} // namespace
} // namespace qx::driverui::test
