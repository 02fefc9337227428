// Custom paper stores holding what a damaged or foreign store may hold: any count, names and
// records of any type and length, in the user's store and the printer's data. The editor's
// store loads, lists, reads, finds, adds, renames and deletes on them, and the capability
// library reads them. Nothing may crash, and every name read ends inside its entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "capdb/custom_paper_store.h"
#include "common/c32/percis.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_machine_root.h"
#include "fuzz/fuzz_printer.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "ui/kit/dialog_base.h"
#include "ui/settings/custpaper/custom_paper_store.h"

namespace {

using qx::fuzz::FuzzInput;

constexpr char16_t kPrinter[] = u"Fuzzed paper QX7";

// The store asks its sheet only for the printer's name (and finds no model: no user codes).
class FuzzSheet : public CDialogBase {
public:
    // std::size counts the terminator, so the copied name is terminated.
    FuzzSheet() { std::char_traits<char16_t>::copy(printerName_, kPrinter, std::size(kPrinter)); }
};

// Only eight names exist, Paper A to Paper H, so stored records and the later edit often meet on
// the same name; 9 gives Paper B.
std::u16string NameOf(uint8_t n) { return u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + n % 8)); }

// One byte picks both the kind of value and its number: 56 gives kind 56 % 5 = 1 and set number 56
// / 5 % 10 = 1.
std::u16string ValueName(FuzzInput& in)
{
    const uint8_t which = in.Byte();
    switch (which % 5) {
    case 0: return custpaper::kCountValue;
    case 1: return custpaper::SetValueName(which / 5 % 10);
    case 2: return custpaper::RecordValueName(NameOf(which / 5));
    case 3: return custpaper::kLastIndexValue;
    default: return custpaper::kChangedValue;
    }
}

void FillStores(FuzzInput& in, HANDLE printer)
{
    const qx::store::SettingsKey user = qx::store::PerUserComboSetting(custpaper::kSetName, kPrinter);
    // At most 23 values, and fewer when the input runs out.
    for (int values = in.Byte() % 24; values > 0 && !in.Empty(); --values) {
        const bool printerWide = (in.Byte() & 1) != 0;
        const std::u16string name = ValueName(in);
        // The type is drawn independently of the name, so a count may be stored under any of five
        // types and with any length up to 39 bytes.
        const DWORD type = in.Byte() % 5;
        const std::vector<BYTE> bytes = in.Bytes(in.Byte() % 40);
        if (printerWide)
            SetPrinterDataW(printer, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
        else
            user.Set(name, type, bytes);
    }
}

// Must cover every name ValueName can produce, or values would leak from one input into the next
// and a failure could not be repeated from its input alone. Records for 8 and 9 repeat Paper A and
// Paper B, which does no harm.
void ClearStores(HANDLE printer)
{
    const qx::store::SettingsKey user = qx::store::PerUserComboSetting(custpaper::kSetName, kPrinter);
    for (const std::u16string& name : {std::u16string(custpaper::kCountValue), std::u16string(custpaper::kLastIndexValue),
                                       std::u16string(custpaper::kChangedValue)}) {
        user.Delete(name);
        DeletePrinterDataW(printer, name.c_str());
    }
    for (uint8_t n = 0; n < 10; ++n) {
        for (const std::u16string& name : {custpaper::SetValueName(n), custpaper::RecordValueName(NameOf(n))}) {
            user.Delete(name);
            DeletePrinterDataW(printer, name.c_str());
        }
    }
}

void RequireTerminated(const CUSTPAPERENTRY& entry)
{
    if (std::char_traits<char16_t>::find(entry.name, std::size(entry.name), u'\0') == nullptr)
        std::abort();
}

void Exercise(FuzzInput& in, CCustomPaperStore& store)
{
    const int listed = store.GetUserCount() + store.GetPrinterWideCount();
    // Runs from one before the first entry to one past the last, so both invalid neighbours are
    // read too.
    for (int index = -1; index <= listed; ++index) {
        CUSTPAPERENTRY entry{};
        store.Read(index, &entry);
        RequireTerminated(entry);
        int found = -1;
        store.Find(entry, &found);
        // A negative index is accepted as not found; an index at or past the count would point at
        // no entry.
        if (found >= listed)
            std::abort();
    }
    CUSTPAPERENTRY entry{};
    const std::u16string name = NameOf(in.Byte());
    // Copies no terminator; the zeroed entry supplies it.
    std::char_traits<char16_t>::copy(entry.name, name.c_str(), name.size());
    entry.printerWide = in.Byte() & 1;
    entry.width = static_cast<WORD>(in.Byte() * 40);
    entry.height = static_cast<WORD>(in.Byte() * 40);
    // One edit per input. The cast to int8_t makes negative indexes possible: byte 255 becomes -1.
    switch (in.Byte() % 3) {
    case 0: store.Add(std::make_unique<CUSTPAPERENTRY>(entry)); break;
    case 1: store.Rename(entry, static_cast<int8_t>(in.Byte())); break;
    default: store.Delete(static_cast<int8_t>(in.Byte())); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The private root comes first, so that the printer is installed there.
    qx::fuzz::UseOwnMachineRoot("qx-custom-paper-fuzz");
    qx::fuzz::InstallQx7Printer(kPrinter);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const HANDLE printer = qx::fuzz::OpenWithEveryRight(kPrinter);
    FuzzInput in(data, size);
    ClearStores(printer);
    FillStores(in, printer);
    // The capability library reads the stores as they were filled, before the editor's store
    // changes them.
    for (WORD code = custpaper::kFirstUserCode; code <= custpaper::kLastUserCode; ++code)
        qx::capdb::CustomPaperStore(kPrinter).Find(code);
    // Declared before the store, which is bound to its address, so it is destroyed after it.
    FuzzSheet sheet;
    CCustomPaperStore store;
    store.Bind(&sheet, nullptr, nullptr, nullptr);
    Exercise(in, store);
    ClosePrinter(printer);
    return 0;
}
