// Building a capability object: finding the model, loading and validating its fixed tables,
// and loading the larger tables on first use.
#include <cstring>

#include "capdb/cap_source.h"
#include "capdb/custom_paper_store.h"
#include "capdb/vp_cap_internal.h"
#include "inc/jvx_error.h"
#include "platform/win/last_error.h"
#include "platform/win/message_box.h"
#include "platform/win/wide_string.h"

using namespace qx::capdb;

namespace {

// Models sit at 10000, 10100 and so on up to 10900, ten places in all. A model's tables are found
// by adding a sub id to its base.
constexpr WORD kFirstBaseId = 10000;
constexpr WORD kLastBaseId = 10900;
constexpr WORD kBaseIdStep = 100;
constexpr int kConstructionLine = 206;

template <class Record>
BYTE* BytesOf(Record* record)
{
    return reinterpret_cast<BYTE*>(record);
}

// Compares the sizes the header records with the sizes of the structures compiled here, so a
// change to one of these structures makes older data invalid. The two magic values check the
// device record as well.
bool IsValidModel(const CAPHEADER& header, const DEVICEINFO& device)
{
    return header.wVersion == kCapFormatVersion && header.wHeaderSize == sizeof(CAPHEADER) &&
           header.deviceInfo.wByteSize == sizeof(DEVICEINFO) && header.uiSettings.wByteSize == sizeof(UISETTINGS) &&
           device.dwLeadingMagic == kCapLeadingMagic && device.dwTrailingMagic == kCapTrailingMagic;
}

// Loads the rows a header pair announces; the byte size must be exactly the rows' size.
template <class Row>
LONG LoadRows(WORD baseId, WORD subId, const CAPTABLESIZE& size, size_t spareRows, std::unique_ptr<Row[]>& rows)
{
    if (size.wByteSize != size.wCount * sizeof(Row))
        return kLoadFailed;
    // The spare rows come after the loaded ones and start zeroed.
    auto loaded = std::make_unique<Row[]>(size.wCount + spareRows);
    if (!VPCapabilities::LoadKVC(baseId, subId, BytesOf(loaded.get()), size.wByteSize))
        return kLoadFailed;
    // Assigned after a successful load, so a failure leaves the table null and the next LoadTable
    // call tries again.
    rows = std::move(loaded);
    return 0;
}

} // namespace

int VPCapabilities::LoadKVC(WORD baseId, WORD subId, BYTE* dest, DWORD size)
{
    return qx::CatchToLastError(0, [&] {
        if (baseId == 0 || dest == nullptr)
            return 0;
        const std::span<const BYTE> bytes = ActiveCapabilitySource().Table(static_cast<WORD>(baseId + subId));
        // The exact size match comes before the copy, so a short table cannot be read past its
        // end. An empty table counts as a failure even when the size asked for is 0.
        if (bytes.empty() || bytes.size() != size)
            return 0;
        std::memcpy(dest, bytes.data(), size);
        return 1;
    });
}

// An unknown or null model name does not fail: it gets the first base that has a name. If 10000
// has none and 10100 has one, the answer is 10100. The result is 0 when no base has a name.
WORD VPCapabilities::FindPrinterBaseID(const WCHAR* modelName)
{
    return qx::CatchToLastError<WORD>(0, [&] {
        WORD firstModel = 0;
        for (WORD base = kFirstBaseId; base <= kLastBaseId; base += kBaseIdStep) {
            const std::u16string name = ActiveCapabilitySource().String(base);
            if (name.empty())
                continue;
            if (modelName != nullptr && qx::EqualsNoCase(name, modelName))
                return base;
            if (firstModel == 0)
                firstModel = base;
        }
        return firstModel;
    });
}

VPCapabilities::VPCapabilities(const PrinterNames& names, LONG& error)
{
    qx::CopyBounded(friendlyName_, std::size(friendlyName_), names.friendlyName);
    qx::CopyBounded(port_, std::size(port_), names.port);
    qx::CopyBounded(modelName_, std::size(modelName_), names.modelName);
    // Must follow the copying of the names, because it looks the model up by modelName_.
    VPCapInit(error);
    customCount_ = 0;
    appendedCount_ = 0;
    // An empty name is logged even when loading succeeded; it does not change the error the caller
    // sees.
    if (names.friendlyName.empty() || names.port.empty() || names.modelName.empty() || error != 0)
        JvxLogInternalError(error, kSourceName, kConstructionLine);
}

VPCapabilities::~VPCapabilities() = default;

void VPCapabilities::VPCapInit(LONG& error)
{
    // Set first so that the early returns below report a load failure; kInvalidData is kept for
    // data that loaded but does not fit.
    error = kLoadFailed;
    header_ = std::make_unique<CAPHEADER>();
    device_ = std::make_unique<DEVICEINFO>();
    uiSettings_ = std::make_unique<UISETTINGS>();
    baseId_ = FindPrinterBaseID(modelName_);
    if (baseId_ == 0)
        return;
    if (!LoadKVC(baseId_, kCapSubHeader, BytesOf(header_.get()), sizeof(CAPHEADER)) ||
        !LoadKVC(baseId_, kCapSubDeviceInfo, BytesOf(device_.get()), sizeof(DEVICEINFO)) ||
        !LoadKVC(baseId_, kCapSubUISettings, BytesOf(uiSettings_.get()), sizeof(UISETTINGS)))
        return;
    if (IsValidModel(*header_, *device_)) {
        error = 0;
        return;
    }
    error = kInvalidData;
    MessageBoxW(nullptr, u"Invalid KVC file", u"VPCapabilities", MB_OK);
}

bool VPCapabilities::CustomSizesEnabled() const
{
    return uiSettings_ && (uiSettings_->dwUIFlags & kUICustomSizes) != 0;
}

// Expects tables_ to be held and the header to be present, which LoadTable sees to. With no rows
// it returns 0 and leaves papers_ null, so callers test the pointer as well as the status.
LONG VPCapabilities::LoadPaperTable()
{
    if (papers_)
        return 0;
    const CAPTABLESIZE size = header_->papers;
    if (size.wCount == 0)
        return 0;
    const bool custom = CustomSizesEnabled();
    // Leaves room for the user's own papers behind the stored rows, so they can be added without
    // moving the array.
    const size_t spare = custom ? custpaper::kMaxUserPapers : 0;
    if (const LONG status = LoadRows(baseId_, kCapSubPapers, size, spare, papers_); status != 0)
        return status;
    paperCapacity_ = static_cast<WORD>(size.wCount + spare);
    if (custom && !customTemplate_) {
        // The last stored row is the user-defined size: it leaves the table and becomes the
        // pattern of every per-user row.
        customTemplate_ = std::make_unique<PAPERENTRY>(papers_[size.wCount - 1]);
        // With 30 stored rows, 29 stay counted and row 29 becomes the first free one. The header's
        // count and byte size no longer agree after this, so the rows cannot be loaded a second
        // time through LoadRows; the early return on papers_ prevents that.
        --header_->papers.wCount;
    }
    return 0;
}

LONG VPCapabilities::LoadTable(WORD which)
{
    return qx::CatchToLastError(kLoadFailed, [&] {
        const std::scoped_lock lock(tables_);
        if (!header_ || !device_)
            return kMissing;
        LONG status = kLoadFailed;
        switch (which) {
        case kPaperTable:
            status = LoadPaperTable();
            break;
        case kMediaTable:
            // A media or print mode table with no rows ends in kLoadFailed, because LoadKVC
            // refuses empty data.
            status = media_ ? 0 : LoadRows(baseId_, kCapSubMedia, header_->media, 0, media_);
            break;
        case kPrintModeTable:
            status = printModes_ ? 0 : LoadRows(baseId_, kCapSubPrintModes, header_->printModes, 0, printModes_);
            break;
        case kBinaryTable:
            // Binary resources are optional: a count of 0 is a success that leaves the pointer
            // null.
            status = binaryResources_ || header_->binaryResources.wCount == 0
                         ? 0
                         : LoadRows(baseId_, kCapSubBinaryResources, header_->binaryResources, 0, binaryResources_);
            break;
        default:
            status = kMissing;
            break;
        }
        return status;
    });
}

// An exact comparison that minds case, unlike the model lookup in FindPrinterBaseID.
bool VPCapabilities::HasNames(std::u16string_view friendlyName, std::u16string_view port) const
{
    return friendlyName == friendlyName_ && port == port_;
}

namespace qx::capdb {

VPCapabilities* CapabilitiesAccess::Create(const PrinterNames& names, LONG& error)
{
    // Covers a failed allocation, which reaches the catch before the constructor has set any
    // error.
    error = kLoadFailed;
    try {
        auto* capabilities = new VPCapabilities(names, error);
        if (error == 0)
            return capabilities;
        // The constructor reports failure through the error value and still completes, so the
        // object exists and has to be deleted here.
        delete capabilities;
    } catch (...) {
    }
    return nullptr;
}

void CapabilitiesAccess::Destroy(VPCapabilities* capabilities)
{
    delete capabilities;
}

} // namespace qx::capdb
