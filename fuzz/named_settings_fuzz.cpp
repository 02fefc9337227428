// Quick Sets, watermarks and custom papers as the stores hold them, written by anyone: the stores
// are filled with arbitrary values, then changed by the editors (add, rename, delete), loaded
// again, listed and applied. No input may crash, and every set applied must leave the settings
// within their ranges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "ui/settings/custpaper/custom_paper_store.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/option_lists.h"

namespace {

// Each run first clears what the run before it stored, then fills the per-user stores and the
// printer's data with values built from the input. The remaining bytes drive Change, which edits
// those values through one pair of stores. That pair is destroyed and a second pair loaded, whose
// Quick Sets are applied one by one to the settings image, each result being checked, and whose
// watermarks are then selected. All stores work on the one image inside Owner, so settings carry
// over from step to step.
constexpr char16_t kPrinter[] = u"Fuzzed QX7";

// Gives the stores a dialog to belong to without a window. The settings pointer refers to the
// object's own image, so a copied Owner would still edit the image of the one it came from.
class Owner : public CDialogBase {
public:
    Owner()
    {
        qx::CopyBounded(printerName_, std::size(printerName_), kPrinter);
        settings_ = &image;
    }
    SHEETSETTINGS image{};
};

// The target is 0 for the user's Quick Sets, 1 for the user's Watermarks and 2 for the printer's
// data. ForgetWritten needs it to open the same place that Write used.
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
    // Bit 4 picks the family and bits 2 and 3 the kind of name; bits 0 and 1 are left for the
    // caller, which picks the target with them. Selector 0x14 with number 3 gives "WMark:Set:3".
    // Family and target are independent, so a watermark name can land among the Quick Sets.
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
        // A string loses an odd last byte and, being passed as a C string, ends at its first null
        // character. A REG_DWORD value of fewer than four bytes is stored as generic bytes
        // instead, since there is no full number to copy.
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
    // Deletion goes by the exact names recorded, because a name taken straight from the input
    // follows no pattern that ForgetChanges could rebuild. A printer that does not open is passed
    // over here, not treated as fatal.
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

// One family of stored values: its count, its numbered names from `first`, and the record each
// name points at.
struct Family {
    const char16_t* count;
    const char16_t* setPrefix;
    unsigned first;
    std::u16string (*record)(const std::u16string& name, unsigned number);
};

// The order must match the store names in ForgetChanges, which pairs the two arrays by index. For
// the name "Named 3" with number 2, the Quick Set record is "QSPool:Named 3" and the watermark
// record "WMarkName:Named 3.2"; only watermarks put the number in the record name.
const Family kFamilies[] = {
    {u"QS:NumSettings", u"QS:Set:", 1, [](const std::u16string& name, unsigned) { return u"QSPool:" + name; }},
    {u"WMark:NumSettings", u"WMark:Set:", 0,
     [](const std::u16string& name, unsigned n) { return u"WMarkName:" + name + u"." + Decimal(n); }},
    {u"Cust:NumSettings", u"Cust:Set:", 0, [](const std::u16string& name, unsigned) { return u"CustName:" + name; }},
};

// Removes what the editors stored, so that every input starts from the same stores: each
// family's names up to its count with their records, the counts, and the bookkeeping values.
void ForgetChanges()
{
    // Bounds the cleanup loop, since a stored count can be any 32-bit value.
    constexpr unsigned kMostNumbers = 1100;
    PerPrinterErr error = PerPrinterOK;
    const char16_t* sets[] = {u"QuickSets", u"Watermarks", u"CustPaperSize"};
    const HANDLE printer = qx::fuzz::OpenWithEveryRight(kPrinter);
    for (size_t f = 0; f < std::size(kFamilies); ++f) {
        const Family& family = kFamilies[f];
        PerUserComboSetting user(error, sets[f], kPrinter);
        DWORD type = 0, needed = 0, shared = 0;
        GetPrinterDataW(printer, family.count, &type, reinterpret_cast<BYTE*>(&shared), sizeof shared, &needed);
        // Index 0 is the user's count and index 1 the printer's, matching the store numbers below.
        // A printer value that is not a REG_DWORD counts as zero.
        const DWORD counts[] = {user.RetrieveDWord(family.count), type == REG_DWORD ? shared : 0};
        for (int store = 0; store < 2; ++store) {
            // A count of 3 visits 1 to 3 for Quick Sets but 0 to 2 for the other families.
            for (unsigned n = family.first; n < family.first + std::min<DWORD>(counts[store], kMostNumbers); ++n) {
                const std::u16string setName = family.setPrefix + Decimal(n);
                // The printer read is limited to 254 bytes, or 127 characters, so the zeros after
                // them always end the string.
                WCHAR text[256] = {};
                DWORD textType = 0;
                if (store == 0)
                    user.RetrieveStr(setName.c_str(), text, 256);
                else
                    GetPrinterDataW(printer, setName.c_str(), &textType, reinterpret_cast<BYTE*>(text), 254, &needed);
                // The record's name is built from the text stored under the numbered name, so that
                // text must be read before the numbered name is deleted.
                const std::u16string record = family.record(text, n);
                for (const std::u16string& name : {setName, record}) {
                    if (store == 0)
                        user.Delete(name.c_str());
                    else
                        DeletePrinterDataW(printer, name.c_str());
                }
            }
        }
        for (const char16_t* name : {family.count, u"CustChanged", u"Cust:LastNdx"}) {
            user.Delete(name);
            DeletePrinterDataW(printer, name);
        }
    }
    ClosePrinter(printer);
    // This value is kept per machine, outside the stores cleared above, so it needs its own
    // delete.
    PerMachine(error).Delete(u"QS:LastId");
}

// Converts the settings to a job record and aborts if NormalizePrivateDevmode returns false for
// it.
void RequireInRange(const SHEETSETTINGS& settings)
{
    PRIVDEVMODE record{};
    SettingsToDevmode(&settings, &record.dm);
    if (!NormalizePrivateDevmode(record))
        std::abort();
}

// One editor change: the operation byte picks the store and what is done; the bytes after it
// give the name, kind and position.
void Change(qx::fuzz::FuzzInput& input, Owner& owner, CQuickSetStore& quickSets, CWatermarkStore& watermarks)
{
    const uint8_t operation = input.Byte();
    const uint8_t argument = input.Byte();
    // Only six names are possible, "Named 0" to "Named 5", so additions and renames often meet a
    // name already in use.
    const std::u16string name = u"Named " + Decimal(input.Byte() % 6);
    // Positions come unchecked from the argument byte, so they can lie beyond the end of a list.
    // Operation 9, for example, is case 1: argument 7 then passes flag 1 and position 3.
    switch (operation % 8) {
    case 0: quickSets.Save(name.c_str(), argument & 1, (argument >> 1) & 1, 0); break;
    case 1: quickSets.Save(name.c_str(), argument & 1, 0, static_cast<short>(argument >> 1)); break;
    case 2: quickSets.Delete(static_cast<short>(argument)); break;
    case 3: watermarks.Add(name.c_str()); break;
    case 4: watermarks.Rename(name.c_str(), static_cast<short>(argument)); break;
    case 5: watermarks.Remove(static_cast<short>(argument)); break;
    case 6:
        watermarks.ConfirmAll();
        watermarks.Save();
        watermarks.Revert(0);
        break;
    default: {
        CUSTPAPERENTRY entry{};
        // The copy brings no terminator; the zero-filled entry supplies it after the seven
        // characters of the name.
        std::char_traits<char16_t>::copy(entry.name, name.c_str(), name.size());
        entry.printerWide = argument & 1;
        entry.width = entry.height = 2400;
        CCustomPaperStore papers;
        papers.Bind(&owner, nullptr, nullptr, nullptr);
        // The selectors share bits of one byte: argument 10 gives printerWide 0, then 5 % 3 = 2, a
        // delete, at position 1.
        switch ((argument >> 1) % 3) {
        case 0: papers.Add(std::make_unique<CUSTPAPERENTRY>(entry)); break;
        case 1: papers.Rename(entry, argument >> 3); break;
        default: papers.Delete(argument >> 3); break;
        }
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-named-settings-fuzz");
    qx::fuzz::InstallQx7Printer(kPrinter);
    return 0;
}

// The input: the Quick Set marker, the number of stored values, the values (selector, number,
// text, type, bytes), then editor changes to its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Cleaning happens at the start of a run, so the stores still hold the last input's values
    // when the process ends.
    ForgetWritten();
    ForgetChanges();
    qx::fuzz::FuzzInput input(data, size);
    const uint8_t marker = input.Byte();
    for (int values = input.Byte() % 32; values > 0 && !input.Empty(); --values) {
        const uint8_t selector = input.Byte();
        const uint8_t number = input.Byte();
        const std::u16string text = input.Text();
        const uint8_t type = input.Byte() % 3;
        const DWORD types[] = {REG_DWORD, REG_SZ, REG_BINARY};
        // Low selector bits 0 and 1 both give target 0, 2 gives target 1 and 3 gives target 2. The
        // length word may ask for up to 65535 bytes, but the value ends where the input does.
        Write(selector & 3 ? (selector & 3) - 1 : 0, NameOf(selector, number, text), types[type], input.Bytes(input.Word()));
    }
    Owner owner;
    COptionLists lists;
    lists.Watermarks().Allocate(kBuiltInWatermarks);
    owner.image.priv.pdmQuickSetMarker = marker;
    owner.image.priv.pdmDuplex = 1;
    {
        // The inner scope destroys the edited stores before the second pair is made, so the checks
        // below see what was stored, not what the editors held in memory.
        CQuickSetStore quickSets;
        quickSets.Init(&owner, &owner.image, nullptr, nullptr, &lists);
        CWatermarkStore watermarks;
        watermarks.Init(&owner, &owner.image, nullptr, nullptr, &lists);
        // Each change takes at least one byte, so the loop ends; bytes missing from the last
        // change read as zero.
        while (!input.Empty())
            Change(input, owner, quickSets, watermarks);
    }
    CQuickSetStore quickSets;
    quickSets.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    // Each set is applied over the image the one before it left, and the check runs after every
    // set, so an abort points to the set just applied.
    for (short pos = 0; pos < quickSets.List().GetCount(); ++pos) {
        quickSets.Apply(pos);
        RequireInRange(owner.image);
    }
    CWatermarkStore watermarks;
    watermarks.Init(&owner, &owner.image, nullptr, nullptr, &lists);
    for (short index = 0; index < lists.Watermarks().GetCount(); ++index)
        watermarks.Select(index, 0);
    // With a bound of 32 characters, a text of at most 31 leaves a place for the terminator.
    if (qx::settings::ReadText(owner.image.priv.pdmWatermarkFont, 32).size() > 31)
        std::abort();
    return 0;
}
