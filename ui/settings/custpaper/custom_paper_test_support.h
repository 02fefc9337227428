#pragma once
// Fixtures of the custom paper tests: a QX7 printer whose model takes per-user custom paper
// sizes (or one whose model does not), settings sheets on it and the stored values of both
// stores read back raw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inc/custpaper.h"
#include "tests/support/machine_root.h"
#include "ui/sheet/settings_sheet.h"
#include "ui/sheet/testing/class_word.h"

namespace qx::custom_paper_test {

inline constexpr char16_t kPrinter[] = u"Paper QX7";
inline constexpr char16_t kPlainPrinter[] = u"Plain QX7";

struct StoredPaper {
    std::u16string name;
    CUSTPAPERREC record;
    bool operator==(const StoredPaper& other) const
    {
        return name == other.name && std::memcmp(&record, &other.record, sizeof record) == 0;
    }
};

using Step = std::function<void(HWND active)>;

// Runs the sheet: each idle turn runs the next step on the active window, and once they have
// run, the custom paper dialog is closed with its Close button.
void RunSteps(CSettingsSheet& sheet, const std::vector<Step>& steps);

// The window of `id` among `root`'s descendants, or none.
HWND FindItem(HWND root, int id);
std::u16string Text(HWND window);

class CustomPaperTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A sheet on the printer, its model with per-user sizes unless `plain`; its module is the
    // test program unless another is given.
    std::unique_ptr<CSettingsSheet> Sheet(bool plain = false, HINSTANCE instance = nullptr);
    // A sheet on `printer`, of the model as it ships.
    std::unique_ptr<CSettingsSheet> ModelSheet(std::u16string_view printer, std::u16string_view model,
                                               HINSTANCE instance = nullptr);
    // The papers as stored, index by index up to the count (a missing name ends them).
    static std::vector<StoredPaper> UserPapers(std::u16string_view printer = kPrinter);
    static std::vector<StoredPaper> PrinterPapers(std::u16string_view printer = kPrinter);
    static DWORD UserNumber(const WCHAR* name);
    static void SetUserNumber(const WCHAR* name, DWORD value);
    static void AsAdministrator(bool administrator);
    // Every message box is answered with `answer` and remembered.
    void AnswerBoxes(int answer);

private:
    std::unique_ptr<CSettingsSheet> SheetOn(std::u16string_view printer, std::u16string_view model,
                                            HINSTANCE instance);

    std::unique_ptr<qx::test::ScopedMachineRoot> root_;
    // The models with per-user custom paper sizes, unless the sheet is plain.
    std::unique_ptr<qx::driverui::test::EditedUiSettings> model_;
};

} // namespace qx::custom_paper_test
