// Capability tables from outside: the fuzzer's bytes change the tables of a model (overwrite,
// resize or replace any table), then the capability object is made from them and asked every
// kind of question. The loader must refuse what does not fit and nothing may read or write
// outside a table or a caller's buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "capdb/cap_source.h"
#include "capdb/vp_cap_internal.h"
#include "fuzz/fuzz_machine_root.h"
#include "platform/win/message_box.h"

namespace {

using qx::capdb::CapabilitiesAccess;
using qx::capdb::CapabilitySource;

constexpr WORD kModelBase = 10300;
constexpr char16_t kModelName[] = u"KV QX7 Series Printer";

// Holds its own copy of the module's tables, so the changes of one input never reach the module or
// the next input. Table hands out spans into these vectors, so the object must outlive whatever
// reads through it, and Apply has to run before that.
class FuzzedTables final : public CapabilitySource {
public:
    explicit FuzzedTables(const CapabilitySource& module)
    {
        for (WORD sub = kCapSubHeader; sub <= kCapSubBinaryResources; ++sub) {
            const std::span<const BYTE> table = module.Table(static_cast<WORD>(kModelBase + sub));
            tables_[sub].assign(table.begin(), table.end());
        }
    }

    std::span<const BYTE> Table(WORD id) const override
    {
        // Tables are keyed by their distance from the model's base. An id below the base wraps,
        // 10299 to 65535 for example, and gets an empty span like any other unknown id.
        const auto found = tables_.find(static_cast<WORD>(id - kModelBase));
        return found == tables_.end() ? std::span<const BYTE>{} : std::span<const BYTE>(found->second);
    }

    std::u16string String(WORD id) const override { return id == kModelBase ? kModelName : u""; }

    // Each change: sub id, operation, a 16-bit number, then for overwrite and replace a length
    // byte and that many bytes.
    void Apply(std::span<const uint8_t> changes)
    {
        // A change needs four header bytes; a shorter remainder is ignored. The bytes 3, 2, 0, 0,
        // 2, 170, 187 replace table 3 with the two bytes 170 and 187, and the number is read but
        // not used.
        while (changes.size() >= 4) {
            // Indexing the map creates an empty table when the sub id has none yet, so a change
            // can also add a table.
            std::vector<BYTE>& table = tables_[static_cast<WORD>(changes[0] % 14)];
            const uint8_t operation = changes[1] % 3;
            const size_t number = changes[2] | changes[3] << 8;
            changes = changes.subspan(4);
            // A resize has no length byte, so it must continue before one is read. The number is
            // at most 65535, which bounds the growth, and new bytes are zero.
            if (operation == 1) {
                table.resize(number);
                continue;
            }
            // The length is cut to what is left after the length byte itself. The empty check
            // comes first because size() - 1 would wrap to a huge value.
            const size_t length = changes.empty() ? 0 : std::min<size_t>(changes[0], changes.size() - 1);
            const std::span<const uint8_t> bytes = changes.empty() ? changes : changes.subspan(1, length);
            changes = changes.subspan(changes.empty() ? 0 : 1 + length);
            if (operation == 2) {
                table.assign(bytes.begin(), bytes.end());
            } else {
                // An overwrite never makes the table longer: bytes past its end are dropped, and a
                // number beyond the end changes nothing.
                for (size_t i = 0; i < bytes.size() && number + i < table.size(); ++i)
                    table[number + i] = bytes[i];
            }
        }
    }

private:
    std::map<WORD, std::vector<BYTE>> tables_;
};

// Every paper of the list with the special ids; each id through its conversions and back.
void AskPapers(VPCapabilities& capabilities)
{
    // These ids are asked even when the changed tables yield no list at all.
    std::vector<WORD> papers = {18, 19, 28, 34, 35, 36, 49};
    for (WORD selector : {0x0001, 0x8001, 0x0020, 0x0002, 0x0004, 0x8010, 0x0300, 0x0000}) {
        PAPERLIST list{};
        list.wSelector = selector;
        // Every selector is tried, but only the list for selector 0 adds its ids to the papers
        // asked below.
        if (capabilities.GetPaperList(&list) == 0 && selector == 0)
            papers.insert(papers.end(), list.dwPaperIds, list.dwPaperIds + list.wCount);
    }
    for (const WORD paper : papers) {
        PAPERFORMAT format{};
        capabilities.GetPaperFormat(&format, paper, 300, 300, 1, 2000, 3000, 0, 0);
        capabilities.GetPaperFormat(&format, paper, 75, 2400, 2, 0, 0, 1, paper & 1);
        WORD tiles = 0;
        capabilities.GetBillboardMaxSize(&tiles, paper, 100, 60000);
        capabilities.GetNumRPLScale(paper);
        WORD devMode = 0;
        WORD string = 0;
        WORD back = 0;
        // The way back is tried only when the way there succeeded, since otherwise devMode would
        // hold no converted value.
        if (capabilities.ConvertPaperSizes(5, paper, &devMode) == 0) {
            capabilities.ConvertPaperSizes(6, devMode, &back);
            capabilities.ConvertPaperSizes(9, devMode, &back);
        }
        if (capabilities.ConvertPaperSizes(7, paper, &string) == 0) {
            capabilities.ConvertPaperSizes(8, string, &back);
            capabilities.ConvertPaperSizes(10, string, &back);
        }
    }
    PAPERRANGE range{};
    capabilities.GetCustomPaperRange(&range, 600, 300);
    PAPERBININFO bins{};
    capabilities.GetPaperBinInfo(&bins);
    // Walks the whole array, not just the bins that were filled in; it starts zeroed, so untouched
    // entries ask about zeros.
    for (const PAPERBINENTRY& bin : bins.bins) {
        DWORD devModeBin = 0;
        DWORD back = 0;
        if (capabilities.ConvertPaperBins(5, bin.dwBinMask, &devModeBin) == 0) {
            capabilities.ConvertPaperBins(6, devModeBin, &back);
            capabilities.ConvertPaperBins(9, devModeBin, &back);
        }
        capabilities.ConvertPaperBins(8, bin.wStringId, &back);
    }
}

void AskMediaAndPrintModes(VPCapabilities& capabilities)
{
    WORD count = 0;
    if (capabilities.GetMediaEntries(&count) != 0)
        return;
    // Sized to exactly the reported count, so a table filled with more rows than it announced
    // writes outside the buffer, where a memory checker can see it.
    std::vector<MEDIAENTRY> media(count);
    if (count == 0 || capabilities.FillMediaTable(count, media.data()) != 0)
        media.clear();
    // One more id is added whatever the tables held, so the questions below are asked even when no
    // row could be read.
    media.push_back(MEDIAENTRY{.wMediaId = 0x7777});
    // At least one element, so data() points at real storage even when the count is zero.
    std::vector<PaperTypeandPQ> possible(std::max<size_t>(count, 1));
    for (const MEDIAENTRY& row : media) {
        const WORD id = row.wMediaId;
        WORD converted = 0;
        capabilities.ConvertPaperTypes(7, id, &converted);
        capabilities.ConvertPaperTypes(10, row.wStringId, &converted);
        DWORD reported[3] = {};
        capabilities.GetReportedRes(id, reported);
        capabilities.GetDefaultPQ(id);
        capabilities.GetMediaCooldotID(id);
        for (WORD quality = 0; quality <= 3; ++quality) {
            // A copy, because the call takes a pointer and could change the value that drives the
            // loop.
            WORD checked = quality;
            capabilities.IsValidMediaType(id, &checked);
            SHORT rows = 0;
            capabilities.GetPossiblePaperTypeandPQ(id, quality, possible.data(), &rows);
            capabilities.GetPageScanMode(id, quality);
            capabilities.GetBandingMode(id, quality);
            // Four qualities, four flag values, four first and two second values make 128
            // GetPrintMode calls for each media row.
            for (WORD flags : {0x000, 0x020, 0x480, 0x920}) {
                Res_2d resolution{};
                capabilities.GetGDIRes(id, quality, flags, &resolution);
                for (WORD first = 9; first <= 12; ++first) {
                    for (WORD second = 20; second <= 21; ++second) {
                        PrintMode mode{};
                        capabilities.GetPrintMode(&mode, id, first, quality, second, flags);
                    }
                }
            }
        }
    }
}

void AskTheRest(VPCapabilities& capabilities)
{
    WORD blobSize = 0;
    if (capabilities.GetEscapeSize(&blobSize) == 0) {
        std::vector<EscapeEntry> table(kEscapeRowCount);
        std::vector<BYTE> blob(blobSize);
        if (capabilities.FillEscapeInfo(table.data(), blob.data()) == 0) {
            unsigned sum = 0;
            for (const EscapeEntry& entry : table) {
                // Each entry must lie inside the blob, and at() enforces it: offset 10 and length
                // 4 in a 12-byte blob throw at index 12, and the uncaught exception ends the run.
                for (size_t i = 0; i < entry.wLength; ++i)
                    sum += blob.at(entry.wOffset + i);
            }
            // Gives the sum a use, so that the reads above cannot be optimised away.
            if (sum == 0xFFFFFFFF)
                std::abort();
        }
    }
    // Each size is asked first and the buffer made exactly that large, so a load that disagrees
    // with its own size function is caught.
    std::vector<BYTE> menu(capabilities.GetHackerMenuInfoByteSize());
    capabilities.LoadHackerMenuInfo(menu.data(), static_cast<DWORD>(menu.size()));
    std::vector<BYTE> sizes(capabilities.GetTrayInfo_PaperSize_ByteSize());
    capabilities.LoadTrayInfo_PaperSize(sizes.data(), static_cast<DWORD>(sizes.size()));
    std::vector<BYTE> types(capabilities.GetTrayInfo_PaperType_ByteSize());
    capabilities.LoadTrayInfo_PaperType(types.data(), static_cast<DWORD>(types.size()));
    for (WORD id = 0; id < 4; ++id) {
        capabilities.GetBinaryResourceSize(id);
        // FindVideo is given no length, so whatever it writes has to fit these 14 characters.
        WCHAR name[14];
        capabilities.FindVideo(id, name);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qxfuzz-capdb");
    // Message boxes are answered at once with the answer in their record, so no run waits for a
    // user.
    qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fetched once, on the first input, before any fuzzed source is installed; every input
    // therefore starts from the module's own tables.
    static const CapabilitySource& module = qx::capdb::ActiveCapabilitySource();
    FuzzedTables tables(module);
    tables.Apply(std::span(data, size));
    qx::capdb::UseCapabilitySource(&tables);
    LONG error = 0;
    const qx::capdb::PrinterNames names{u"Fuzzed", u"LPT1:", kModelName};
    // A null result means the tables were refused, which is a valid outcome, and the questions are
    // skipped.
    if (VPCapabilities* capabilities = CapabilitiesAccess::Create(names, error)) {
        AskPapers(*capabilities);
        AskMediaAndPrintModes(*capabilities);
        AskTheRest(*capabilities);
        CapabilitiesAccess::Destroy(capabilities);
    }
    // The tables are local to this call, so the source must be reset before they go out of scope,
    // and only after the capabilities are destroyed.
    qx::capdb::UseCapabilitySource(nullptr);
    qx::ClearMessageBoxJournal();
    return 0;
}
