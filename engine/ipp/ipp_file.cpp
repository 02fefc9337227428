/*
 * Forwards to the IPP functions while holding at most one image pointer. Create and Open first
 * destroy whatever is held, so after a failure the handle is empty instead of keeping the older
 * image. Both constructors discard the result, so callers must test Image() against null before
 * use.
 */
#include "engine/ipp/ipp_file.h"

IPPImageFile::IPPImageFile(DWORD width, DWORD height, DWORD layout, DWORD type, DWORD channelCount,
                           const IPPChannelRecord* channels, DWORD extraSize, const void* extra,
                           int32_t cachedGroups, DWORD wordCount, const DWORD* words)
{
    Create(width, height, layout, type, channelCount, channels, extraSize, extra, cachedGroups, wordCount, words);
}

IPPImageFile::IPPImageFile(const char* path, int32_t cachedGroups)
{
    Open(path, cachedGroups);
}

IPPImageFile::~IPPImageFile()
{
    Close();
}

int IPPImageFile::IsImageFile(const char* path)
{
    return IPPIsImageFile(path);
}

void IPPImageFile::Close()
{
    IPPDestroy(pImage);
    // Clearing the pointer lets Close run twice, as when the destructor follows an explicit call;
    // IPPDestroy accepts null.
    pImage = nullptr;
}

int IPPImageFile::Create(DWORD width, DWORD height, DWORD layout, DWORD type, DWORD channelCount,
                         const IPPChannelRecord* channels, DWORD extraSize, const void* extra,
                         int32_t cachedGroups, DWORD wordCount, const DWORD* words)
{
    Close();
    pImage = IPPCreate(width, height, layout, type, channelCount, channels, extraSize, extra, cachedGroups,
                       wordCount, words);
    return pImage != nullptr ? 1 : 0;
}

int IPPImageFile::Open(const char* path, int32_t cachedGroups)
{
    Close();
    pImage = IPPOpen(path, cachedGroups);
    return pImage != nullptr ? 1 : 0;
}

int IPPImageFile::SaveAs(const char* path)
{
    return IPPSaveAs(pImage, path);
}
