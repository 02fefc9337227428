/*
 * Backs the engine tests with installed printers, ready-made job records and a free-space answer
 * that a test can set. FakeFreeSpace owns a global map while it lives; the CSGetFreeDiskSpace
 * defined here looks in that map under the same lock and otherwise passes the question on. Create
 * the object before calling Set, which writes through the map pointer.
 */
#include "engine/engine_test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>

#include "common/c32/csdisk.h"
#include "platform/spool/spool_admin.h"
#include "platform/win/code_page.h"
#include "tests/support/machine_root.h"
#include "tests/support/printer_install.h"

namespace qx::engine::test {
namespace {

std::mutex g_fakeLock;
// Null while no FakeFreeSpace lives. One pointer serves the whole process, so only one such object
// may live at a time.
std::map<std::string, uint64_t>* g_fakes = nullptr;

} // namespace

void InstallPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port)
{
    qx::test::InstallModelPrinter(name, model, port);
}

std::unique_ptr<CSPerPrinter> OpenPrinter(std::u16string_view name)
{
    PerPrinterErr error = PerPrinterOK;
    const std::u16string text(name);
    auto printer = std::make_unique<CSPerPrinter>(error, nullptr, text.c_str());
    EXPECT_EQ(error, PerPrinterOK);
    return printer;
}

JobRecord::JobRecord() = default;

JobRecord PlainJob()
{
    JobRecord job;
    job.Set<WORD>(225, 1).Set<WORD>(227, 0x0C00).Set<WORD>(934, 1);
    job.Set<WORD>(246, 1);
    return job;
}

FakeFreeSpace::FakeFreeSpace()
{
    std::lock_guard lock(g_fakeLock);
    g_fakes = new std::map<std::string, uint64_t>;
}

FakeFreeSpace::~FakeFreeSpace()
{
    std::lock_guard lock(g_fakeLock);
    delete g_fakes;
    g_fakes = nullptr;
}

void FakeFreeSpace::Set(const std::string& directory, uint64_t bytes)
{
    std::lock_guard lock(g_fakeLock);
    (*g_fakes)[directory] = bytes;
}

std::u16string Wide(const std::string& text)
{
    return qx::Utf8ToUtf16(text);
}

std::string Narrow(const std::u16string& text)
{
    return qx::Utf16ToUtf8(text);
}

} // namespace qx::engine::test

// The test program's own CSGetFreeDiskSpace stands in for the library's: the modules bind to
// the first definition in the process, which is this one. It answers for the faked
// directories and asks the library for the rest.
extern "C" DWORD CSGetFreeDiskSpace(LPCWSTR path)
{
    using Real = DWORD (*)(LPCWSTR);
    // RTLD_NEXT starts the search after this definition; a plain lookup would find this function
    // again and recurse.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "CSGetFreeDiskSpace"));
    {
        std::lock_guard lock(qx::engine::test::g_fakeLock);
        if (qx::engine::test::g_fakes != nullptr && path != nullptr) {
            std::string text = qx::Utf16ToUtf8(path);
            std::replace(text.begin(), text.end(), '\\', '/');
            for (const auto& [directory, bytes] : *qx::engine::test::g_fakes) {
                // Matches by leading text in the map's sorted order, so an outer directory answers
                // before one nested in it. The answer is in units of 1024 bytes: 1048576 gives
                // 1024.
                if (text.rfind(directory, 0) == 0)
                    return static_cast<DWORD>(std::min<uint64_t>(bytes / 1024, 0xFFFFFFFF));
            }
        }
    }
    return real != nullptr ? real(path) : 0;
}
