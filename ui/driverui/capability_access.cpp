/*
 * Forwards the dialogs' questions to one VPCapabilities object, obtained by Bind, and gives a
 * fixed answer while there is none. Paper and bin conversions pass through ConvertPaper and
 * ConvertBin, which choose the pair of numberings by scheme and fold failure into 0; the tray
 * query for papers builds on them. The media table is kept between calls: GetMediaMaskBits loads
 * it when it is absent, and it stays until it is freed or loaded again. The layout lookups are
 * static and need no binding.
 */
#include "ui/driverui/capability_access.h"

#include <new>
#include <vector>

#include "inc/vp_cap.h"
#include "platform/module/module.h"

namespace {

constexpr LONG kNotBound = -16;
constexpr WORD kDefaultResolution = 300;
constexpr BYTE kNoRestriction = 0x10;
constexpr WORD kMedia302 = 302;
constexpr WORD kMedia288 = 288;
constexpr WORD kLayoutFitIdA = 3462;
constexpr WORD kLayoutNormalId = 3461;
constexpr WORD kLayoutDuplexId = 3466;
constexpr WORD kLayoutMirrorId = 3467;
constexpr WORD kLayoutFirstHalf = 256;
constexpr WORD kLayoutSecondHalf = 512;

// The scheme names the numbering a value comes from and the one it goes to. "String" means a
// string resource id, not text.
enum Scheme : WORD {
    kCapabilityToDevmode = 5,
    kDevmodeToCapability = 6,
    kCapabilityToString = 7,
    kStringToDevmode = 8,
    kDevmodeToString = 9,
    kStringToCapability = 10,
};

struct LayoutPair {
    WORD nameId;
    WORD code;
};

// Searched from the top, so the order of rows settles duplicates: id 3464 gives code 8, not 256 or
// 512, and code 0 gives id 3461, not 3467 or 3466. Moving a row can change an answer.
constexpr LayoutPair kLayouts[] = {{3461, 0},   {3465, 32},  {3463, 16}, {3468, 4},  {3464, 8},  {3464, 256},
                                   {3464, 512}, {3467, 0},   {3466, 0},  {3462, 64}, {3462, 1},  {3462, 2}};

struct TrayRecord {
    WORD id;
    BYTE trays;
};

// A record is three bytes: the id, low byte first, then the tray bits. Bytes 03 00 05 give id 3
// with trays 5; one or two bytes left at the end are ignored.
std::vector<TrayRecord> ReadTrayRecords(std::vector<BYTE> bytes)
{
    std::vector<TrayRecord> records;
    for (size_t at = 0; at + 3 <= bytes.size(); at += 3)
        records.push_back({static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)), bytes[at + 2]});
    return records;
}

} // namespace

CCapabilityAccess::CCapabilityAccess(const WCHAR* moduleName)
{
    // The address of kLayouts lies inside this library, which tells the loader what to look
    // beside.
    if (moduleName != nullptr)
        module_ = qx::module::LoadLibraryBeside(reinterpret_cast<const void*>(&kLayouts), moduleName);
}

// The media table and the module belong to this object; caps_ does not, and is never deleted here.
CCapabilityAccess::~CCapabilityAccess()
{
    FreeMediaTable();
    if (module_ != nullptr)
        FreeLibrary(module_);
}

bool CCapabilityAccess::Bind(const WCHAR* printerName, const WCHAR* port)
{
    VPCapabilities* caps = nullptr;
    // A negative result leaves caps_ as it was, so the return value tells whether the object is
    // bound.
    if (VPCapabilities::VPCapGetPointer(caps, printerName, port) >= 0)
        caps_ = caps;
    return caps_ != nullptr;
}

LONG CCapabilityAccess::GetPaperFormat(PAPERFORMAT* out, WORD paperId, WORD xRes, WORD yRes, WORD orientation,
                                       WORD customWidth, WORD customHeight, int equalMargins, int turn) const
{
    return caps_ ? caps_->GetPaperFormat(out, paperId, xRes, yRes, orientation, customWidth, customHeight, equalMargins, turn)
                 : 0;
}

LONG CCapabilityAccess::GetPaperList(PAPERLIST* list) const { return caps_ ? caps_->GetPaperList(list) : 0; }
LONG CCapabilityAccess::GetPaperBinInfo(PAPERBININFO* out) const { return caps_ ? caps_->GetPaperBinInfo(out) : 0; }
LONG CCapabilityAccess::GetUISettings(UISETTINGS* out) const { return caps_ ? caps_->GetUISettings(out) : 0; }
LONG CCapabilityAccess::GetUIFlags(DWORD* out) const { return caps_ ? caps_->GetUIFlags(out) : 0; }
LONG CCapabilityAccess::GetDeviceSettingFlags(DWORD* out) const { return caps_ ? caps_->GetDeviceSettingFlags(out) : 0; }

LONG CCapabilityAccess::GetCustomPaperRange(PAPERRANGE* out, WORD xRes, WORD yRes) const
{
    if (!caps_)
        return 0;
    // Each axis gets its default separately: 0 by 600 asks at 300 by 600.
    return caps_->GetCustomPaperRange(out, xRes == 0 ? kDefaultResolution : xRes, yRes == 0 ? kDefaultResolution : yRes);
}

WORD CCapabilityAccess::GetTrayPaperSizeInfoSize() const { return caps_ ? caps_->GetTrayInfo_PaperSize_ByteSize() : 0; }
WORD CCapabilityAccess::GetTrayPaperTypeInfoSize() const { return caps_ ? caps_->GetTrayInfo_PaperType_ByteSize() : 0; }

int CCapabilityAccess::LoadTrayPaperSizeInfo(BYTE* buffer, DWORD size) const
{
    return caps_ ? caps_->LoadTrayInfo_PaperSize(buffer, size) : 0;
}

int CCapabilityAccess::LoadTrayPaperTypeInfo(BYTE* buffer, DWORD size) const
{
    return caps_ ? caps_->LoadTrayInfo_PaperType(buffer, size) : 0;
}

BYTE CCapabilityAccess::TrayBits(bool papers, WORD id) const
{
    if (!caps_)
        return 0;
    const WORD size = papers ? GetTrayPaperSizeInfoSize() : GetTrayPaperTypeInfoSize();
    // Rounded down to whole records, so a reported size of 10 gives a buffer of 9 bytes.
    std::vector<BYTE> bytes(size / 3 * 3);
    if (bytes.empty())
        return 0;
    if (papers)
        LoadTrayPaperSizeInfo(bytes.data(), static_cast<DWORD>(bytes.size()));
    else
        LoadTrayPaperTypeInfo(bytes.data(), static_cast<DWORD>(bytes.size()));
    const std::vector<TrayRecord> records = ReadTrayRecords(std::move(bytes));
    // A lone record with bit 0x10 means no restriction whatever its id, so this is settled before
    // ids are compared.
    if (records.size() == 1 && (records[0].trays & kNoRestriction) != 0)
        return 0;
    // Stays 0 when no id matches; with repeated ids the last record wins, as the loop does not
    // stop early.
    BYTE trays = 0;
    for (const TrayRecord& record : records)
        if (record.id == id)
            trays = record.trays;
    return trays;
}

BYTE CCapabilityAccess::GetPaperSizeTrays(WORD devmodePaper) const
{
    // The records are keyed by capability id, so the DEVMODE code has to be converted before the
    // search.
    return TrayBits(true, PaperSizeFromDevmode(devmodePaper));
}

BYTE CCapabilityAccess::GetPaperTypeTrays(WORD mediaId) const
{
    return TrayBits(false, mediaId);
}

bool CCapabilityAccess::GetPaperExtent(WORD* width, WORD* height, WORD paperNameId, WORD customWidth,
                                       WORD customHeight) const
{
    PAPERFORMAT format{};
    WORD paperId = 0;
    // The two calls report success differently: the conversion by exactly 0, the format by
    // anything not negative. The outputs are written only after both succeed, so on false the
    // caller's values are untouched.
    if (!caps_ || caps_->ConvertPaperSizes(kStringToCapability, paperNameId, &paperId) != 0 ||
        caps_->GetPaperFormat(&format, paperId, kDefaultResolution, kDefaultResolution, 1, customWidth, customHeight, 0,
                              0) < 0)
        return false;
    *width = static_cast<WORD>(format.dwWidth);
    *height = static_cast<WORD>(format.dwHeight);
    return true;
}

// Each call frees the previous table and loads afresh, so a pointer from an earlier call must not
// be used afterwards. The object keeps ownership of the table it returns.
const MEDIATABLE* CCapabilityAccess::LoadMediaTable(WORD* count)
{
    FreeMediaTable();
    WORD entries = 0;
    if (caps_ && caps_->GetMediaEntries(&entries) >= 0 && entries != 0) {
        // The trailing parentheses zero the entries before they are filled, and nothrow lets a
        // failed allocation take the same path as a failed fill.
        media_.reset(new (std::nothrow) MEDIATABLE[entries]());
        // The count is set only once the fill has succeeded, so a nonzero count always comes with
        // a table.
        if (media_ && caps_->FillMediaTable(entries, media_.get()) >= 0)
            mediaCount_ = entries;
        else
            media_.reset();
    }
    if (count != nullptr)
        *count = mediaCount_;
    return media_.get();
}

void CCapabilityAccess::FreeMediaTable()
{
    media_.reset();
    mediaCount_ = 0;
}

WORD CCapabilityAccess::GetMediaMaskBits(WORD mediaNameId, DWORD mask)
{
    // After a failed load the count is 0, so the loop below finds nothing, and the next call tries
    // again.
    if (!media_)
        LoadMediaTable(nullptr);
    // Media name 302 has its row looked up under 288, as in MediaTypeFromNameId.
    const WORD wanted = mediaNameId == kMedia302 ? kMedia288 : mediaNameId;
    for (WORD i = 0; i < mediaCount_; ++i) {
        const MEDIATABLE& entry = media_[i];
        if (entry.wStringId != wanted)
            continue;
        // With mask 4 and mask words 1, 0 and 5, only the third shares a bit, so the result is 4.
        // The first entry with the wanted id decides.
        WORD bits = 0;
        for (int word = 0; word < 3; ++word)
            if ((entry.dwQuality[word] & mask) != 0)
                bits |= static_cast<WORD>(1 << word);
        return bits;
    }
    return 0;
}

void CCapabilityAccess::GetPageIds(WORD* out) const
{
    UISETTINGS ui{};
    size_t count = 0;
    if (caps_ && caps_->GetUISettings(&ui) >= 0)
        for (WORD id : ui.wPageTemplates)
            if (id != 0)
                out[count++] = id;
    out[count] = 0;
}

LONG CCapabilityAccess::ConvertPaperSize(WORD scheme, WORD value, WORD* out) const
{
    return caps_ ? caps_->ConvertPaperSizes(scheme, value, out) : kNotBound;
}

// A result of 0 may be a failure or a real capability id, since 0 is Letter in that numbering.
// ConvertPaperSize returns the status for callers that must tell them apart.
WORD CCapabilityAccess::ConvertPaper(WORD scheme, WORD value) const
{
    WORD out = 0;
    return caps_ && caps_->ConvertPaperSizes(scheme, value, &out) == 0 ? out : 0;
}

WORD CCapabilityAccess::ConvertBin(WORD scheme, DWORD value) const
{
    DWORD out = 0;
    return caps_ && caps_->ConvertPaperBins(scheme, value, &out) == 0 ? static_cast<WORD>(out) : 0;
}

WORD CCapabilityAccess::PaperSizeNameId(WORD paperId) const { return ConvertPaper(kCapabilityToString, paperId); }
WORD CCapabilityAccess::DevmodePaperNameId(WORD devmodePaper) const { return ConvertPaper(kDevmodeToString, devmodePaper); }
WORD CCapabilityAccess::DefaultPaperNameId() const
{
    // The default is a DEVMODE code and needs no binding to obtain, but its conversion does, so
    // the answer is still 0 while unbound.
    return ConvertPaper(kDevmodeToString, VPCapabilities::DefaultPaperSize());
}
WORD CCapabilityAccess::PaperSizeFromDevmode(WORD devmodePaper) const
{
    return ConvertPaper(kDevmodeToCapability, devmodePaper);
}
WORD CCapabilityAccess::DevmodePaperFromNameId(WORD nameId) const { return ConvertPaper(kStringToDevmode, nameId); }
WORD CCapabilityAccess::PaperSizeFromNameId(WORD nameId) const { return ConvertPaper(kStringToCapability, nameId); }
WORD CCapabilityAccess::PaperBinNameId(DWORD bin) const { return ConvertBin(kCapabilityToString, bin); }
WORD CCapabilityAccess::DevmodeBinNameId(DWORD devmodeBin) const { return ConvertBin(kDevmodeToString, devmodeBin); }
WORD CCapabilityAccess::DevmodeBinFromNameId(DWORD nameId) const { return ConvertBin(kStringToDevmode, nameId); }

WORD CCapabilityAccess::MediaTypeNameId(WORD mediaId) const
{
    WORD out = 0;
    return caps_ && caps_->ConvertPaperTypes(kCapabilityToString, mediaId, &out) == 0 ? out : 0;
}

WORD CCapabilityAccess::MediaTypeFromNameId(WORD nameId) const
{
    WORD out = 0;
    const WORD wanted = nameId == kMedia302 ? kMedia288 : nameId;
    return caps_ && caps_->ConvertPaperTypes(kStringToCapability, wanted, &out) == 0 ? out : 0;
}

// The flags count only for layout 0: both give 3461, duplex alone 3466, bit2 alone 3467. These
// need their own branch because the table search stops at 3461 for code 0. Other layouts ignore
// the flags, and an unknown one gives 0.
WORD CCapabilityAccess::GetLayoutNameId(WORD layout, bool bit2, bool duplex)
{
    if (layout == 0 && (bit2 || duplex))
        return bit2 && duplex ? kLayoutNormalId : duplex ? kLayoutDuplexId : kLayoutMirrorId;
    WORD id = 0;
    LookupLayoutTable(1, layout, &id);
    return id;
}

WORD CCapabilityAccess::GetLayoutBits(WORD layoutNameId, bool flag)
{
    // Decided before the table, whose first row for 3462 would give 64 whatever the flag.
    if (layoutNameId == kLayoutFitIdA)
        return flag ? 1 : 2;
    if (layoutNameId == kLayoutDuplexId || layoutNameId == kLayoutMirrorId)
        return 0;
    WORD code = 0;
    LookupLayoutTable(0, layoutNameId, &code);
    return code;
}

// The output is written only on a match, so callers set it to 0 beforehand to have an answer for
// absent values.
bool CCapabilityAccess::LookupLayoutTable(int direction, WORD value, WORD* out)
{
    for (const LayoutPair& pair : kLayouts) {
        if ((direction == 0 ? pair.nameId : pair.code) == value) {
            *out = direction == 0 ? pair.code : pair.nameId;
            return true;
        }
    }
    return false;
}

WORD CCapabilityAccess::GetFitLayoutBit(WORD paperA, WORD paperB) const
{
    // Equal ids need no measurements, so this is answered even while unbound.
    if (paperA == paperB)
        return kLayoutFirstHalf;
    PAPERFORMAT a{};
    PAPERFORMAT b{};
    if (!caps_ || caps_->GetPaperFormat(&a, paperA, kDefaultResolution, kDefaultResolution, 1, 0, 0, 0, 0) < 0 ||
        caps_->GetPaperFormat(&b, paperB, kDefaultResolution, kDefaultResolution, 1, 0, 0, 0, 0) < 0)
        return kLayoutSecondHalf;
    // Second paper must be at least as large both ways. From 2000 by 3000, a paper of 2000 by 3200
    // gives 256, while one of 1900 by 3200 gives 512, as does a format that cannot be had.
    if (b.dwWidth < a.dwWidth)
        return kLayoutSecondHalf;
    return b.dwHeight >= a.dwHeight ? kLayoutFirstHalf : kLayoutSecondHalf;
}
