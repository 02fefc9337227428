/*
 * Creates IPP images, frees them, and gives pointers to their rows. IPPCreate fills the header and
 * channels, derives the geometry, allocates the window, and adds a temporary file only when the
 * window cannot hold all groups. A row lookup may move the window and overwrite its buffer, so a
 * pointer from an earlier lookup must not be kept across it.
 */
#include "engine/ipp/ipp_image.h"

#include <memory>
#include <unistd.h>

#include "engine/imaging/plat_paths.h"
#include "engine/ipp/ipp_internal.h"
#include "platform/win/machine_root.h"
#include "platform/win/process_temporaries.h"

using namespace qx::ipp;

namespace {

constexpr int kTempNameAttempts = 16;

DWORD ForcedChannelCount(DWORD type, DWORD channelCount)
{
    switch (type) {
    case kIppTypeBlack:
    case kIppTypePalette:
        return 1;
    case kIppTypeRgb:
    case kIppTypeCmy:
        return 3;
    case kIppTypeKcmy:
        return 4;
    default:
        return channelCount;
    }
}

std::vector<DWORD> DefaultKinds(DWORD type)
{
    switch (type) {
    case kIppTypeBlack:
        return {kIppKindBlack};
    case kIppTypeRgb:
        return {kIppKindRed, kIppKindGreen, kIppKindBlue};
    case kIppTypeCmy:
        return {kIppKindCyan, kIppKindMagenta, kIppKindYellow};
    case kIppTypeKcmy:
        return {kIppKindBlack, kIppKindCyan, kIppKindMagenta, kIppKindYellow};
    case kIppTypePalette:
        return {kIppKindPaletteIndex};
    default:
        return {};
    }
}

std::vector<IPPChannelRecord> DefaultChannels(DWORD type, DWORD count)
{
    const std::vector<DWORD> kinds = DefaultKinds(type);
    std::vector<IPPChannelRecord> channels(count, IPPChannelRecord{2, 300, 300, 0, kIppDefaultReserved});
    for (size_t i = 0; i < channels.size() && i < kinds.size(); ++i)
        channels[i].kind = kinds[i];
    return channels;
}

// The data area beyond the window lives in a private temporary file, zero-filled at first.
bool CreateTempFile(IPPImage& image)
{
    const std::filesystem::path directory = qx::MachineDirectory("temp");
    // A name already taken makes the exclusive create fail, so each attempt draws a fresh one.
    for (int attempt = 0; attempt < kTempNameAttempts && image.tempFile < 0; ++attempt) {
        image.tempName = (directory / PlatMakeTempName()).string();
        qx::MakeTemporary([&] {
            image.tempFile = CreateExclusive(image.tempName.c_str());
            return image.tempFile >= 0 ? image.tempName : std::string();
        });
    }
    if (image.tempFile < 0) {
        // Never the name of a file this image did not make: its release removes the name.
        image.tempName.clear();
        return false;
    }
    // Sets `dataOffset`, which both the prefix and GroupOffset below need.
    PlaceParts(image);
    const std::vector<BYTE> prefix = StoredPrefix(image);
    if (!WriteAt(image.tempFile, 0, prefix.data(), prefix.size()))
        return false;
    // The cache is still all zeros, so writing it window by window blanks the data area: 10 groups
    // with 4 cached go out as 4, 4 and 2.
    for (DWORD group = 0; group < image.groupCount; group += image.cachedGroups) {
        const size_t groups = std::min(image.cachedGroups, image.groupCount - group);
        if (!WriteAt(image.tempFile, GroupOffset(image, group), image.cache.data(), groups * image.groupSize))
            return false;
    }
    // From here FlushWindow writes only after a row has changed.
    image.clean = image.cache;
    return true;
}

} // namespace

IPPImage* IPPCreate(DWORD width, DWORD height, DWORD layout, DWORD type, DWORD channelCount,
                    const IPPChannelRecord* channels, DWORD extraSize, const void* extra, int32_t cachedGroups,
                    DWORD wordCount, const DWORD* words)
{
    if ((extraSize != 0 && extra == nullptr) || (wordCount != 0 && words == nullptr))
        return nullptr;
    auto image = std::make_unique<IPPImage>();
    const DWORD count = ForcedChannelCount(type, channelCount);
    image->header = IPPHeader{kIppMagic, width, height, type, count, 0, layout, 0, 0, 0, 0, 0};
    // Reads `count` records, so the caller's array must hold the forced number: 3 for RGB even if
    // `channelCount` says 1.
    image->channels = channels != nullptr ? std::vector<IPPChannelRecord>(channels, channels + count)
                                          : DefaultChannels(type, count);
    const BYTE* extraBytes = static_cast<const BYTE*>(extra);
    image->extra.assign(extraBytes, extraBytes + extraSize);
    image->words.assign(words, words + wordCount);
    if (!ComputeGeometry(*image) || !AllocateCache(*image, cachedGroups))
        return nullptr;
    if (image->cachedGroups < image->groupCount && !CreateTempFile(*image)) {
        // Deleting an IPPImage closes no descriptor and removes no file, so a half-made temporary
        // has to be released first.
        IPPRelease(image.get());
        return nullptr;
    }
    return image.release();
}

void IPPRelease(IPPImage* image)
{
    if (image == nullptr)
        return;
    CloseFile(image->tempFile);
    // Runs before the reset below, because the callback still reads `tempName`.
    if (!image->tempName.empty())
        qx::EndTemporary(image->tempName, [image] { ::unlink(image->tempName.c_str()); });
    CloseFile(image->sourceFile);
    *image = IPPImage{};
}

void IPPDestroy(IPPImage* image)
{
    IPPRelease(image);
    delete image;
}

BYTE* IPPGetRowPointer(IPPImage* image, DWORD group, DWORD channel, DWORD rowInGroup, DWORD plane)
{
    if (image == nullptr || group >= image->groupCount || channel >= image->geometry.size())
        return nullptr;
    const IPPChannelGeometry& g = image->geometry[channel];
    const bool interleaved = image->header.layout == kIppLayoutInterleaved;
    // Interleaved channels share one row per group, so just row 0 and plane 0 exist.
    if (interleaved ? rowInGroup != 0 || plane != 0 : rowInGroup >= g.rowsPerGroup || plane >= g.planes)
        return nullptr;
    if (!PageIn(*image, group))
        return nullptr;
    // Planes of one row are adjacent: row 1, plane 0 of a channel with 2 planes, 4-byte rows and
    // group offset 16 starts at 16 + 2 * 4 = 24.
    const size_t inGroup = g.groupOffset + (size_t{rowInGroup} * g.planes + plane) * g.rowBytes;
    return image->cache.data() + size_t{group - image->firstCached} * image->groupSize + inGroup;
}

BYTE* IPPGetImageRowPointer(IPPImage* image, DWORD row, DWORD channel, DWORD plane)
{
    // A released image has ratio 0, which would divide by zero below.
    if (image == nullptr || image->ratio == 0 || channel >= image->geometry.size())
        return nullptr;
    const DWORD group = row / image->ratio;
    // Scales the row to the channel: with ratio 2, image row 5 is in group 2, as row 1 of a
    // channel with 2 rows per group but row 0 of one with 1, so image rows 4 and 5 share that row.
    const DWORD rowInGroup = (row % image->ratio) * image->geometry[channel].rowsPerGroup / image->ratio;
    return IPPGetRowPointer(image, group, channel, rowInGroup, plane);
}
