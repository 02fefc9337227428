#pragma once
// Shared inside the IPP image code: geometry, the stored prefix and whole-block file I/O.
#include <vector>

#include "engine/ipp/ipp_image.h"

namespace qx::ipp {

// Fills the derived geometry from header and channels; false when the image cannot be laid out.
bool ComputeGeometry(IPPImage& image);
// Sets header size and offsets as the writer places them.
void PlaceParts(IPPImage& image);
// Header, channel records, extra data and words as stored (byte-swapped when big-endian).
std::vector<BYTE> StoredPrefix(const IPPImage& image);

bool WriteAt(int file, uint64_t offset, const BYTE* data, size_t size);
bool ReadAt(int file, uint64_t offset, BYTE* data, size_t size);
// A new private file (0600) that must not exist yet; -1 on failure.
int CreateExclusive(const char* path);
void CloseFile(int& file);

// Cache window management.
bool AllocateCache(IPPImage& image, int32_t cachedGroups);
bool PageIn(IPPImage& image, DWORD group);
bool FlushWindow(IPPImage& image);
uint64_t GroupOffset(const IPPImage& image, DWORD group);

} // namespace qx::ipp
