/*
 * Gives the driver UI tests their printers, country setting and job records. StoredDevmode and
 * StoreDevmode go through the spooler calls, while StoreDevmodeBlob writes the printer's table
 * record directly. Defaults builds a fresh record without reading the stored one, and the
 * remaining helpers look at or change a record's raw bytes. Helpers that use ASSERT macros return
 * void, as GoogleTest requires, and a failed assertion leaves only the helper, so the calling test
 * goes on.
 */
#include "ui/driverui/driverui_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/spool/spool_tables.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "tests/support/machine_root.h"
#include "tests/support/printer_install.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/util/ui_util.h"

namespace qx::driverui::test {
namespace {

// QELTAGUI's entry hands the module's image table to the control library at attach; the
// sheets and dialogs a test makes in its own process find their key-colour rows the same way.
const bool kImageTableProvided = (ProvideBitmapTable(), true);

} // namespace

void InstallPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port)
{
    qx::test::InstallModelPrinter(name, model, port);
}

// Code 0 removes the value, so a test can run with no country set. Any other code is stored as
// decimal text, as in 49 giving "49".
void SetCountry(int code)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (code == 0) {
        RegDeleteValueW(key, u"iCountry");
    } else {
        const std::string digits = std::to_string(code);
        const std::u16string text(digits.begin(), digits.end());
        // The size is in bytes and counts the terminator: two digits take (2 + 1) * 2 = 6.
        RegSetValueExW(key, u"iCountry", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
}

// The result is empty when the printer cannot be opened, when its information cannot be read, or
// when it has no DEVMODE.
std::basic_string<BYTE> StoredDevmode(std::u16string_view printer)
{
    // A string view need not end in a zero, which the spooler call needs, so the name is copied
    // first.
    const std::u16string name(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr))
        return {};
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    std::basic_string<BYTE> bytes;
    if (needed != 0 && GetPrinterW(handle, 2, info.data(), needed, &needed)) {
        const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (level2->pDevMode != nullptr) {
            const auto* start = reinterpret_cast<const BYTE*>(level2->pDevMode);
            // The length comes from the record's own two size fields, so the private part behind
            // the public one is included.
            bytes.assign(start, start + level2->pDevMode->dmSize + level2->pDevMode->dmDriverExtra);
        }
    }
    ClosePrinter(handle);
    return bytes;
}

void StoreDevmode(std::u16string_view printer, const void* bytes, size_t size)
{
    const std::u16string name(printer);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &handle, &access));
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    // The current information is read first and written back with only the DEVMODE pointer
    // changed, so the printer's other settings keep their values.
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(handle, 2, info.data(), needed, &needed));
    auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    // The structure takes a pointer to non-const data, hence the copy, which must live until
    // SetPrinterW returns.
    std::vector<BYTE> copy(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
    level2->pDevMode = reinterpret_cast<DEVMODEW*>(copy.data());
    // A failed EXPECT lets the function go on, so the handle is still closed.
    EXPECT_TRUE(SetPrinterW(handle, 2, info.data(), 0));
    ClosePrinter(handle);
}

void StoreDevmodeBlob(std::u16string_view printer, std::vector<BYTE> bytes)
{
    using namespace qx::store::db;
    // An unknown printer ends the session function before anything is updated, and its error code
    // fails the assertion below.
    const LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
        spool::PrinterRecord record;
        if (!spool::tables::FindPrinter(session, printer, record))
            return ERROR_INVALID_PRINTER_NAME;
        record.devMode = std::move(bytes);
        spool::tables::UpdatePrinter(session, record);
        return ERROR_SUCCESS;
    });
    ASSERT_EQ(status, ERROR_SUCCESS);
}

PRIVDEVMODE Defaults(std::u16string_view printer)
{
    PRIVDEVMODE record;
    const std::u16string name(printer);
    SetDefaultDevmode(&record.dm, name.c_str());
    return record;
}

// The offset counts bytes and the index counts characters: index 2 of a field at 859 reads bytes
// 863 and 864. The memcpy is needed because such a field can start at an odd address.
char16_t TextChar(const PRIVDEVMODE& record, size_t offset, size_t index)
{
    char16_t c = 0;
    std::memcpy(&c, reinterpret_cast<const BYTE*>(&record) + offset + index * sizeof c, sizeof c);
    return c;
}

// Replaces one character and adds no terminator, so a test can also build a field that has none.
void SetTextChar(PRIVDEVMODE& record, size_t offset, size_t index, char16_t c)
{
    std::memcpy(reinterpret_cast<BYTE*>(&record) + offset + index * sizeof c, &c, sizeof c);
}

// Returns the record as plain bytes, so that comparing two records also covers reserved fields and
// the text behind a terminator.
std::array<BYTE, kJobRecordSize> BytesOf(const PRIVDEVMODE& record)
{
    std::array<BYTE, kJobRecordSize> bytes;
    std::memcpy(bytes.data(), &record, bytes.size());
    return bytes;
}

} // namespace qx::driverui::test
