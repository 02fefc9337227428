#pragma once
// A handle that owns one IPP image (or none) and destroys it with itself.
#include "engine/ipp/ipp_image.h"

class IPPImageFile {
public:
    IPPImageFile() = default;
    IPPImageFile(DWORD width, DWORD height, DWORD layout, DWORD type, DWORD channelCount,
                 const IPPChannelRecord* channels, DWORD extraSize, const void* extra, int32_t cachedGroups,
                 DWORD wordCount, const DWORD* words);
    IPPImageFile(const char* path, int32_t cachedGroups);
    ~IPPImageFile();
    IPPImageFile(const IPPImageFile&) = delete;
    IPPImageFile& operator=(const IPPImageFile&) = delete;

    static int IsImageFile(const char* path);

    void Close();
    // Both release a held image first; 1 on success.
    int Create(DWORD width, DWORD height, DWORD layout, DWORD type, DWORD channelCount,
               const IPPChannelRecord* channels, DWORD extraSize, const void* extra, int32_t cachedGroups,
               DWORD wordCount, const DWORD* words);
    int Open(const char* path, int32_t cachedGroups);
    int SaveAs(const char* path);

    IPPImage* Image() const { return pImage; }

private:
    IPPImage* pImage = nullptr;
};
