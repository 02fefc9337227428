/*
 * Plays scripted steps on a settings sheet, then reads back what the run left in the user's store
 * and the printer's data. SetUp gives a test its own machine root, cleared window and message box
 * state and an administrator identity. The sheet makers settle the model first, then install the
 * printer and build the sheet from its image. RunSteps drives that sheet, and the readers go to
 * the stores directly instead of through CustomPaperValues, so they can check that code
 * independently.
 */
#include "ui/settings/custpaper/custom_paper_test_support.h"

#include <cstring>

#include "common/c32/percis.h"
#include "inc/capability_records.h"
#include "platform/module/module.h"
#include "platform/spool/winspool.h"
#include "platform/win/message_box.h"
#include "platform/win/security.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/sheet_image.h"

namespace qx::custom_paper_test {
namespace {

constexpr DWORD kUserSizesFeature = 0x8000000;
constexpr int kCloseButton = 4028;

} // namespace

void RunSteps(CSettingsSheet& sheet, const std::vector<Step>& steps)
{
    size_t next = 0;
    // The script holds `next` and `steps` by reference, so it must be cleared before this function
    // returns.
    qx::window::SetIdleScript([&](HWND active) {
        if (next < steps.size()) {
            // `next` moves on before the step runs. If step 0 opens a modal loop with idle turns
            // of its own, those turns start at step 1 instead of running step 0 again.
            steps[next++](active);
            return true;
        }
        if (HWND close = GetDlgItem(active, kCloseButton)) {
            qx::window::Click(close);
            return true;
        }
        return false;
    });
    sheet.Run();
    qx::window::SetIdleScript({});
    // Catches a sheet that ended early: with three steps and an end after the second, `next` is 2.
    EXPECT_EQ(next, steps.size()) << "every step ran";
}

// Searches depth first, where GetDlgItem sees direct children only. A child is tested before its
// own descendants, and those before its next sibling, so the first match in that order wins when
// an id occurs twice. `root` itself is not tested.
HWND FindItem(HWND root, int id)
{
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND found = FindItem(child, id))
            return found;
    }
    return nullptr;
}

std::u16string Text(HWND window)
{
    // Holds 255 characters and the terminator; longer text is cut.
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

void CustomPaperTest::SetUp()
{
    root_ = std::make_unique<qx::test::ScopedMachineRoot>();
    qx::window::ResetForTest();
    qx::ClearMessageBoxJournal();
    AsAdministrator(true);
}

void CustomPaperTest::TearDown()
{
    // The answerer and the impersonation are set outside the fixture object, so they are undone
    // here or the next test would inherit them.
    qx::SetMessageBoxAnswerer({});
    RevertToSelf();
    qx::window::ResetForTest();
    // Goes before the root, the reverse of the order in which they were made.
    model_.reset();
    root_.reset();
}

std::unique_ptr<CSettingsSheet> CustomPaperTest::Sheet(bool plain, HINSTANCE instance)
{
    // The edited model is kept between calls, so a second sheet reuses it; a plain sheet drops it.
    // The flag is or-ed in, which leaves the model's other flags as they are.
    if (plain)
        model_.reset();
    else if (!model_)
        model_ = std::make_unique<qx::driverui::test::EditedUiSettings>(
            [](UISETTINGS& ui) { ui.dwUIFlags |= kUserSizesFeature; });
    return SheetOn(plain ? kPlainPrinter : kPrinter, qx::driverui::test::kQx7Model, instance);
}

std::unique_ptr<CSettingsSheet> CustomPaperTest::ModelSheet(std::u16string_view printer, std::u16string_view model,
                                                            HINSTANCE instance)
{
    model_.reset();
    return SheetOn(printer, model, instance);
}

std::unique_ptr<CSettingsSheet> CustomPaperTest::SheetOn(std::u16string_view printer, std::u16string_view model,
                                                         HINSTANCE instance)
{
    qx::driverui::test::InstallPrinter(printer, model);
    // The header takes a writable, terminated string, which a view cannot give; the copy must
    // outlive BuildSheetImage.
    std::u16string name(printer);
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name.data(), nullptr, nullptr, 0, DM_PROMPT};
    SHEETSETTINGS image{};
    EXPECT_TRUE(BuildSheetImage(header, image));
    return std::make_unique<CSettingsSheet>(nullptr, instance ? instance : GetModuleHandleW(nullptr), &image, nullptr,
                                            nullptr, 0, nullptr);
}

std::vector<StoredPaper> CustomPaperTest::UserPapers(std::u16string_view printer)
{
    PerPrinterErr error = PerPrinterOK;
    const std::u16string printerName(printer);
    PerUserComboSetting store(error, custpaper::kSetName, printerName.c_str());
    std::vector<StoredPaper> papers;
    const DWORD count = store.RetrieveDWord(custpaper::kCountValue);
    for (DWORD index = 0; index < count; ++index) {
        WCHAR name[256] = {};
        // The first unreadable name ends the list: with a count of 3 and index 1 missing, only
        // paper 0 is returned.
        if (store.RetrieveStr(custpaper::SetValueName(index).c_str(), name, 256) != PerPrinterOK)
            break;
        // The record starts zeroed and the result of reading it is not checked, so a paper with a
        // name is listed even without a readable record.
        StoredPaper paper{name, {}};
        DWORD length = 0;
        store.RetrieveGenericBytes(custpaper::RecordValueName(name).c_str(), &paper.record, sizeof paper.record,
                                   &length);
        papers.push_back(paper);
    }
    return papers;
}

std::vector<StoredPaper> CustomPaperTest::PrinterPapers(std::u16string_view printer)
{
    std::u16string printerName(printer);
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW reading{nullptr, nullptr, PRINTER_READ};
    std::vector<StoredPaper> papers;
    // A printer that cannot be opened gives the same empty list as one without papers.
    if (!OpenPrinterW(printerName.c_str(), &handle, &reading))
        return papers;
    DWORD type = 0, needed = 0, count = 0;
    GetPrinterDataW(handle, custpaper::kCountValue, &type, reinterpret_cast<BYTE*>(&count), sizeof count, &needed);
    for (DWORD index = 0; index < count; ++index) {
        WCHAR name[128] = {};
        // One WCHAR is held back, so the name stays terminated even if the stored data has no
        // terminator: 254 of 256 bytes, or 127 characters.
        if (GetPrinterDataW(handle, custpaper::SetValueName(index).c_str(), &type, reinterpret_cast<BYTE*>(name),
                            sizeof name - sizeof(WCHAR), &needed) != ERROR_SUCCESS)
            break;
        StoredPaper paper{name, {}};
        GetPrinterDataW(handle, custpaper::RecordValueName(name).c_str(), &type,
                        reinterpret_cast<BYTE*>(&paper.record), sizeof paper.record, &needed);
        papers.push_back(paper);
    }
    ClosePrinter(handle);
    return papers;
}

DWORD CustomPaperTest::UserNumber(const WCHAR* name)
{
    PerPrinterErr error = PerPrinterOK;
    return PerUserComboSetting(error, custpaper::kSetName, kPrinter).RetrieveDWord(name);
}

void CustomPaperTest::SetUserNumber(const WCHAR* name, DWORD value)
{
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting(error, custpaper::kSetName, kPrinter).StoreDWord(name, value);
}

void CustomPaperTest::AsAdministrator(bool administrator)
{
    qx::security::ImpersonateForTest(administrator ? std::optional<DWORD>(SE_GROUP_ENABLED) : std::nullopt);
}

void CustomPaperTest::AnswerBoxes(int answer)
{
    // `answer` is captured by value because the answerer outlives this call; it stays in force
    // until TearDown.
    qx::SetMessageBoxAnswerer([answer](const qx::MessageBoxRecord&) { return answer; });
}

} // namespace qx::custom_paper_test
