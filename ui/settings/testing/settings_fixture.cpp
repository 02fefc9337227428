/*
 * Builds the machine state that the named-settings tests run on and looks at what they leave
 * behind. The fixture replaces the machine root, installs one printer and resets message boxes
 * around each test. StoredValues reads and plants values directly in the user's set or the
 * printer's data, with Raw choosing between them by whether a set name was given. The remaining
 * helpers use forked processes or a second thread to check overlapping changes, the store lock and
 * a change cut off part way.
 */
#include "ui/settings/testing/settings_fixture.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/c32/percis.h"
#include "platform/spool/winspool.h"
#include "platform/store/database.h"
#include "platform/store/registry.h"
#include "platform/sync/mutex.h"
#include "platform/sync/wait.h"
#include "platform/win/handle_table.h"
#include "platform/win/security.h"
#include "platform/win/wide_string.h"
#include "tests/support/printer_install.h"

namespace qx::settings::test {

OwnerSheet::OwnerSheet()
{
    qx::CopyBounded(printerName_, std::size(printerName_), kPrinter);
    // Points into this same object, so the pointer is good only while this sheet lives.
    settings_ = &image;
}

namespace {

HANDLE OpenPrinter(ACCESS_MASK access)
{
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, &defaults));
    return printer;
}

// A null setName selects the printer's data. That branch reads into 4096 bytes, so a longer
// printer value comes back as nullopt, just like an absent one.
std::optional<qx::store::Value> Raw(const char16_t* setName, std::u16string_view name)
{
    std::vector<BYTE> data(4096);
    DWORD type = 0, needed = 0;
    const std::u16string value(name);
    if (setName) {
        PerPrinterErr error = PerPrinterOK;
        qx::store::Value stored;
        if (PerUserComboSetting(error, setName, kPrinter).RetrieveValue(value.c_str(), &stored.type, &stored.data) !=
            PerPrinterOK)
            return std::nullopt;
        return stored;
    }
    HANDLE printer = OpenPrinter(PRINTER_READ);
    const DWORD status =
        GetPrinterDataW(printer, value.c_str(), &type, data.data(), static_cast<DWORD>(data.size()), &needed);
    ClosePrinter(printer);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    // Cut to the stored length, since callers judge a value by its size.
    data.resize(needed);
    return qx::store::Value{type, data};
}

} // namespace

StoredValues::StoredValues(const char16_t* setName) : setName_(setName) {}

std::optional<DWORD> StoredValues::Number(std::u16string_view name) const
{
    auto value = Raw(setName_, name);
    // Only the size is checked, not the type: any four-byte value reads as a number. Value() gives
    // the type where a test needs it.
    if (!value || value->data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, value->data.data(), sizeof number);
    return number;
}

std::optional<std::u16string> StoredValues::Text(std::u16string_view name) const
{
    auto value = Raw(setName_, name);
    if (!value || value->data.size() < sizeof(char16_t))
        return std::nullopt;
    std::u16string text(value->data.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(char16_t));
    // Ends the text at its first zero. Six stored bytes holding "A4" and a terminator make three
    // characters, and this returns the two before the zero.
    return std::u16string(text.c_str());
}

std::optional<qx::store::Value> StoredValues::Value(std::u16string_view name) const { return Raw(setName_, name); }

std::optional<std::vector<BYTE>> StoredValues::Bytes(std::u16string_view name) const
{
    auto value = Raw(setName_, name);
    return value ? std::optional(value->data) : std::nullopt;
}

std::vector<std::u16string> StoredValues::Names() const
{
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    const std::u16string path = qx::store::PerUserComboSetting(setName_, kPrinter).path();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    WCHAR name[512] = {};
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW replaces this with the length of the name it found, so the full capacity
        // has to be set again on each turn.
        DWORD chars = 512;
        if (RegEnumValueW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

void StoredValues::SetNumber(std::u16string_view name, DWORD value) { SetBytes(name, &value, sizeof value); }

void StoredValues::SetText(std::u16string_view name, std::u16string_view text)
{
    // A string_view need not end in a zero, so both are copied into strings that do.
    const std::u16string value(name), terminated(text);
    if (setName_) {
        PerPrinterErr error = PerPrinterOK;
        ASSERT_EQ(PerUserComboSetting(error, setName_, kPrinter).StoreStr(value.c_str(), terminated.c_str()), PerPrinterOK);
        return;
    }
    HANDLE printer = OpenPrinter(PRINTER_ALL_ACCESS);
    ASSERT_EQ(SetPrinterDataW(printer, value.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(terminated.c_str()),
                              static_cast<DWORD>((terminated.size() + 1) * sizeof(char16_t))),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(printer);
}

// The size decides the stored type: four bytes are written as a number and anything else as
// binary, in both stores. SetNumber relies on this, and a four-byte binary record cannot be
// planted this way.
void StoredValues::SetBytes(std::u16string_view name, const void* data, size_t size)
{
    const std::u16string value(name);
    if (setName_) {
        PerPrinterErr error = PerPrinterOK;
        PerUserComboSetting values(error, setName_, kPrinter);
        if (size == sizeof(DWORD))
            ASSERT_EQ(values.StoreDWord(value.c_str(), *static_cast<const DWORD*>(data)), PerPrinterOK);
        else
            ASSERT_EQ(values.StoreGenericBytes(value.c_str(), data, static_cast<DWORD>(size)), PerPrinterOK);
        return;
    }
    HANDLE printer = OpenPrinter(PRINTER_ALL_ACCESS);
    ASSERT_EQ(SetPrinterDataW(printer, value.c_str(), size == sizeof(DWORD) ? REG_DWORD : REG_BINARY,
                              static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(printer);
}

void NamedSettingsTest::SetUp() { FreshMachine(); }

void NamedSettingsTest::TearDown()
{
    // Impersonation ends before the root is released. The answerer and the journal live outside
    // the fixture, so they would otherwise carry over into the next test.
    RevertToSelf();
    qx::SetMessageBoxAnswerer({});
    qx::ClearMessageBoxJournal();
    root_.reset();
}

void NamedSettingsTest::FreshMachine()
{
    // The old root must be gone before the new one is made; the assignment alone would construct
    // the new one while the old still existed.
    root_.reset();
    root_ = std::make_unique<qx::test::ScopedMachineRoot>();
    qx::test::InstallModelPrinter(kPrinter, u"KV QX7 Series Printer", u"LPT1:");
    qx::ClearMessageBoxJournal();
}

void NamedSettingsTest::BecomePlainUser() { qx::security::ImpersonateForTest(std::nullopt); }

std::vector<std::u16string> NamedSettingsTest::Messages()
{
    std::vector<std::u16string> texts;
    for (const qx::MessageBoxRecord& box : qx::MessageBoxJournal())
        texts.push_back(box.text);
    qx::ClearMessageBoxJournal();
    return texts;
}

void NamedSettingsTest::AnswerWith(int answer)
{
    // `answer` is captured by value because the function is kept after this call returns.
    qx::SetMessageBoxAnswerer([answer](const qx::MessageBoxRecord&) { return answer; });
}

// Uses a pipe as a starting gate. Nothing is ever written to it: each child blocks in read until
// every write end is closed, which happens when the parent closes its own after both forks. The
// read then returns 0 in both children.
bool RunInTwoProcesses(const std::function<void(int)>& work)
{
    int start[2];
    if (pipe(start) != 0)
        return false;
    pid_t children[2] = {};
    for (int which = 0; which < 2; ++which) {
        children[which] = fork();
        if (children[which] == 0) {
            char go = 0;
            // A child that kept its own copy of the write end would hold the gate shut and wait
            // forever.
            close(start[1]);
            // Both begin together, so that their changes overlap.
            const bool released = read(start[0], &go, 1) == 0;
            work(which);
            // Test failures recorded in a child do not reach the parent, so they travel as exit
            // code 1. _exit skips the exit handlers inherited from the parent.
            _exit(released && !testing::Test::HasFailure() ? 0 : 1);
        }
    }
    close(start[0]);
    close(start[1]);
    bool ended = true;
    for (const pid_t child : children) {
        int status = 0;
        // `ended` stands last so that waitpid still runs for the second child after the first has
        // failed.
        ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0 && ended;
    }
    return ended;
}

// The thread that holds the lock could take it again, so the try is made from a new thread, which
// must also do the release. The name has to match the one StoreLock builds. A zero timeout gives
// the answer without waiting.
bool StoreLockIsFree(const char16_t* setName)
{
    bool free = false;
    std::thread([&] {
        const std::u16string name = u"QXNamedSettings:" + std::u16string(setName);
        HANDLE lock = CreateMutexW(nullptr, FALSE, name.c_str());
        free = WaitForSingleObject(lock, 0) == WAIT_OBJECT_0;
        if (free)
            ReleaseMutex(lock);
        CloseHandle(lock);
    }).join();
    return free;
}

// The observer is set only in the child and counts commits down. With k = 2 the first commit
// leaves 1 and the second reaches 0 and kills the process. SIGKILL cannot be caught, so no cleanup
// runs, as in a real sudden stop.
bool RunKilledAfterWrite(int k, const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        int writesLeft = k;
        qx::store::db::SetCommitObserverForTests([&writesLeft] {
            if (--writesLeft == 0)
                kill(getpid(), SIGKILL);
        });
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace qx::settings::test
