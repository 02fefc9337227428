#pragma once
// What the named-settings tests share: a fresh machine root with one printer, an owner that
// stands in for the settings sheet, message boxes answered and journalled, and the stored
// values of both stores read back as they are.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/settings.h"
#include "platform/win/message_box.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/kit/dialog_base.h"

namespace qx::settings::test {

inline constexpr char16_t kPrinter[] = u"Named QX7";

// The settings sheet as the stores see it: a printer name, the settings image and the
// machine options the sheet reports.
class OwnerSheet : public CDialogBase {
public:
    OwnerSheet();
    void GetOptionFlags(int* out) override { *out = kOptionFlags; }
    static constexpr int kOptionFlags = 0x15;
    SHEETSETTINGS image{};
};

// The values one store holds, read back without the code under test.
class StoredValues {
public:
    // The user's set of that name, or the printer's data when `setName` is null.
    explicit StoredValues(const char16_t* setName);
    std::optional<DWORD> Number(std::u16string_view name) const;
    std::optional<std::u16string> Text(std::u16string_view name) const;
    std::optional<std::vector<BYTE>> Bytes(std::u16string_view name) const;
    // The value as stored, with its type.
    std::optional<qx::store::Value> Value(std::u16string_view name) const;
    // The names of every value of the user's set, in the order they were first written.
    std::vector<std::u16string> Names() const;
    void SetNumber(std::u16string_view name, DWORD value);
    void SetText(std::u16string_view name, std::u16string_view text);
    void SetBytes(std::u16string_view name, const void* data, size_t size);

private:
    const char16_t* setName_;
};

class NamedSettingsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh machine root with the printer, for one sequence of a table.
    void FreshMachine();
    // Runs as a user who is not an administrator until the test ends.
    static void BecomePlainUser();
    // The texts of the message boxes shown since the last call.
    static std::vector<std::u16string> Messages();
    // Every box is answered with `answer` (IDYES or IDNO for questions).
    static void AnswerWith(int answer);

private:
    std::unique_ptr<qx::test::ScopedMachineRoot> root_;
};

// Runs work(0) and work(1) in two child processes at once; true when both ended normally.
bool RunInTwoProcesses(const std::function<void(int)>& work);

// Whether another thread could take the lock of the store of that set name now, as another
// process's change would.
bool StoreLockIsFree(const char16_t* setName);

// Runs `work` in a child process that is killed right after its k-th store write. True when
// the child was killed; false when `work` ended with fewer writes.
bool RunKilledAfterWrite(int k, const std::function<void()>& work);

} // namespace qx::settings::test
