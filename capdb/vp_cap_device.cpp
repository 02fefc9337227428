// The device record's fixed blocks, the UI settings, the names and the small tables the
// printer user interface loads itself.
#include <cstring>

#include "capdb/vp_cap_internal.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

using namespace qx::capdb;

namespace {

constexpr DWORD kKVADeviceBit = 0x01000000;
// The low 16 bits of kMissing (-4), for a method that returns a WORD and no separate status.
constexpr WORD kNoGrayCodeAnswer = 0xFFFC;

LONG CopyName(const WCHAR* name, WCHAR* buffer, SHORT length)
{
    // The length is signed, so zero and negatives are refused before the cast; -1 would otherwise
    // become a huge bound.
    if (buffer == nullptr || length <= 0)
        return kMissing;
    qx::CopyBounded(buffer, static_cast<size_t>(length), qx::View(name));
    return 0;
}

} // namespace

// Hands out a copy, so the caller may change it without touching the cached object. As in the
// similar getters below, a missing record or a null pointer gives kMissing and leaves the output
// as it was.
LONG VPCapabilities::GetBasicInfo(BASICINFO* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    *out = device_->basic;
    return 0;
}

LONG VPCapabilities::GetDefaults(DEFAULTS* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    *out = device_->defaults;
    return 0;
}

// These values are spread over the device record, so they are gathered one by one instead of
// copied as a block.
LONG VPCapabilities::GetEncapsulatorData(EncapsulatorData* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    const DEVICEINFO& device = *device_;
    out->dwCapsA = device.dwCapsA;
    out->dwWord2 = device.dwEncapsulatorWord2;
    out->dwCompressionCaps = device.dwCompressionCaps;
    out->dwCommandCaps = device.dwCommandCaps;
    out->dwDeviceFlags = device.dwDeviceFlags;
    out->dwWord6 = device.dwEncapsulatorWord6;
    out->dwEncapsulatorKind = device.dwEncapsulatorKind;
    return 0;
}

LONG VPCapabilities::GetDataCommPathData(DataCommPathData* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    *out = device_->dataPath;
    return 0;
}

LONG VPCapabilities::GetLinkInfo(LINKINFO* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    *out = device_->links;
    return 0;
}

LONG VPCapabilities::GetCooldotIndex(WORD* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    *out = device_->wCooldotIndex;
    return 0;
}

LONG VPCapabilities::GetDropVolumeID(WORD* out)
{
    if (!device_ || out == nullptr)
        return kMissing;
    *out = device_->wDropVolumeId;
    return 0;
}

// The answer and the failure share one return value: 0xFFFC means there is no device record, and a
// caller must test for it before reading the result as yes or no.
WORD VPCapabilities::IsGrayCodeSupported()
{
    return device_ ? device_->wGrayCodeSupported : kNoGrayCodeAnswer;
}

// A missing device record gives 0, the same as a device without the bit.
int VPCapabilities::IsKVADevice()
{
    return device_ && (device_->dwDeviceFlags & kKVADeviceBit) ? 1 : 0;
}

// The name buffer must have room for as many characters as szName holds, since no length is passed
// in.
LONG VPCapabilities::FindVideo(WORD id, WCHAR* name)
{
    constexpr size_t kNameLength = std::size(VIDEOENTRY{}.szName);
    if (!device_ || name == nullptr)
        return kMissing;
    // Cleared first, so an id that is not found leaves an empty name along with kNotFound.
    name[0] = u'\0';
    for (const VIDEOENTRY& video : device_->video) {
        // An id of 0 ends the list, so asking for id 0 gives kNotFound.
        if (video.dwId == 0)
            break;
        if (video.dwId == id) {
            // A stored name may fill szName with no terminator. The copy is one character longer
            // and starts as zeros, so it is terminated in every case.
            WCHAR stored[kNameLength + 1] = {};
            std::memcpy(stored, video.szName, sizeof(video.szName));
            qx::CopyBounded(name, kNameLength, qx::View(stored));
            return 0;
        }
    }
    return kNotFound;
}

LONG VPCapabilities::GetUISettings(UISETTINGS* out)
{
    if (!device_ || !uiSettings_ || out == nullptr)
        return kMissing;
    *out = *uiSettings_;
    return 0;
}

LONG VPCapabilities::GetUIFlags(DWORD* out)
{
    if (!device_ || !uiSettings_ || out == nullptr)
        return kMissing;
    *out = uiSettings_->dwUIFlags;
    return 0;
}

LONG VPCapabilities::GetDeviceSettingFlags(DWORD* out)
{
    if (!device_ || !uiSettings_ || out == nullptr)
        return kMissing;
    *out = uiSettings_->dwDeviceSettingFlags;
    return 0;
}

// Needs the header alone, unlike the settings getters above, which also want the device record.
LONG VPCapabilities::GetVPCVersion(Version* out)
{
    if (!header_ || out == nullptr)
        return kMissing;
    out->dwVersion = header_->wVersion;
    return 0;
}

LONG VPCapabilities::GetFriendlyName(WCHAR* buffer, SHORT length)
{
    return CopyName(friendlyName_, buffer, length);
}

LONG VPCapabilities::GetRealName(WCHAR* buffer, SHORT length)
{
    return CopyName(modelName_, buffer, length);
}

// First half of a pair: the caller asks for the size, allocates that many bytes and passes the
// same size to LoadHackerMenuInfo. The two tray tables below work the same way.
WORD VPCapabilities::GetHackerMenuInfoByteSize()
{
    return header_ ? header_->hackerMenu.wByteSize : WORD{0};
}

// The size must equal the stored table's size exactly, or LoadKVC copies nothing. The result is 1
// for success and 0 for failure, not a LONG status such as kMissing.
int VPCapabilities::LoadHackerMenuInfo(BYTE* buffer, DWORD size)
{
    return LoadKVC(baseId_, kCapSubHackerMenu, buffer, size);
}

WORD VPCapabilities::GetTrayInfo_PaperSize_ByteSize()
{
    return header_ ? header_->trayPaperSizes.wByteSize : WORD{0};
}

int VPCapabilities::LoadTrayInfo_PaperSize(BYTE* buffer, DWORD size)
{
    return LoadKVC(baseId_, kCapSubTrayPaperSizes, buffer, size);
}

WORD VPCapabilities::GetTrayInfo_PaperType_ByteSize()
{
    return header_ ? header_->trayPaperTypes.wByteSize : WORD{0};
}

int VPCapabilities::LoadTrayInfo_PaperType(BYTE* buffer, DWORD size)
{
    return LoadKVC(baseId_, kCapSubTrayPaperTypes, buffer, size);
}
