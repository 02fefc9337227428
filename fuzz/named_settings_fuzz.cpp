// Quick Sets and watermarks as the stores hold them, written by anyone: both stores are filled
// with arbitrary values, then loaded, listed and applied. No input may crash, and every set
// applied must leave the settings within their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_machine_root.h"
#include "fuzz/fuzz_printer.h"
#include "platform/spool/winspool.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/kit/dialog_base.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/option_lists.h"

namespace {

constexpr char16_t kPrinter[] = u"Fuzzed QX7";

class Owner : public CDialogBase {
public:
    Owner()
    {
        qx::CopyBounded(printerName_, std::size(printerName_), kPrinter);
        settings_ = &image;
    }
    SHEETSETTINGS image{};
};

struct Written {
    int target;
    std::u16string name;
};
std::vector<Written> g_written;

std::u16string Decimal(unsigned n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Value names the stores read: a count, a numbered name or a record, of either family.
std::u16string NameOf(uint8_t selector, uint8_t number, const std::u16string& text)
{
    const bool quickSets = (selector & 0x10) == 0;
    switch ((selector >> 2) & 3) {
    case 0: return quickSets ? u"QS:NumSettings" : u"WMark:NumSettings";
    case 1: return (quickSets ? u"QS:Set:" : u"WMark:Set:") + Decimal(number);
    case 2: return quickSets ? u"QSPool:" + text : u"WMarkName:" + text + u"." + Decimal(number);
    default: return text;
    }
}

void Write(int target, const std::u16string& name, DWORD type, const std::vector<BYTE>& value)
{
    if (target == 2) {
        const HANDLE printer = qx::fuzz::OpenWithEveryRight(kPrinter);
        SetPrinterDataW(printer, name.c_str(), type, value.data(), static_cast<DWORD>(value.size()));
        ClosePrinter(printer);
    } else {
        PerPrinterErr error = PerPrinterOK;
        PerUserComboSetting values(error, target == 0 ? u"QuickSets" : u"Watermarks", kPrinter);
        if (type == REG_SZ) {
            std::u16string text(value.size() / 2, u'\0');
            if (!text.empty())
                std::memcpy(text.data(), value.data(), text.size() * 2);
            values.StoreStr(name.c_str(), text.c_str());
        } else if (type == REG_DWORD && value.size() >= 4) {
            DWORD number = 0;
            std::memcpy(&number, value.data(), 4);
            values.StoreDWord(name.c_str(), number);
        } else {
            values.StoreGenericBytes(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        }
    }
    g_written.push_back({target, name});
}

void ForgetWritten()
{
    for (const Written& value : g_written) {
        if (value.target == 2) {
            PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
            HANDLE printer = nullptr;
            if (OpenPrinterW(kPrinter, &printer, &access)) {
                DeletePrinterDataW(printer, value.name.c_str());
                ClosePrinter(printer);
            }
        } else {
            PerPrinterErr error = PerPrinterOK;
            PerUserComboSetting(error, value.target == 0 ? u"QuickSets" : u"Watermarks", kPrinter).Delete(value.name.c_str());
        }
    }
    g_written.clear();
}

void RequireInRange(const SHEETSETTINGS& settings)
{
    PRIVDEVMODE record{};
    SettingsToDevmode(&settings, &record.dm);
    if (!NormalizePrivateDevmode(record))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-named-settings-fuzz");
    qx::fuzz::InstallQx7Printer(kPrinter);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ForgetWritten();
    qx::fuzz::FuzzInput input(data, size);
    const uint8_t marker = input.Byte();
    while (!input.Empty()) {
        const uint8_t selector = input.Byte();
        const uint8_t number = input.Byte();
        const std::u16string text = input.Text();
        const uint8_t type = input.Byte() % 3;
        const DWORD types[] = {REG_DWORD, REG_SZ, REG_BINARY};
        Write(selector & 3 ? (selector & 3) - 1 : 0, NameOf(selector, number, text), types[type], input.Bytes(input.Word()));
    }
    Owner owner;
    COptionLists lists;
    lists.Watermarks().Allocate(kBuiltInWatermarks);
    owner.image.priv.pdmQuickSetMarker = marker;
    owner.image.priv.pdmDuplex = 1;
    CQuickSetStore quickSets;
    quickSets.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    for (short pos = 0; pos < quickSets.List().GetCount(); ++pos) {
        quickSets.Apply(pos);
        RequireInRange(owner.image);
    }
    CWatermarkStore watermarks;
    watermarks.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    for (short index = 0; index < lists.Watermarks().GetCount(); ++index)
        watermarks.Select(index, 0);
    if (qx::settings::ReadText(owner.image.priv.pdmWatermarkFont, 32).size() > 31)
        std::abort();
    return 0;
}
