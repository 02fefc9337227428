/*
 * Gives tolerant access to an image's header, channels, geometry and words. A null image or an
 * index out of range gives 0 or a null pointer, so callers can chain these calls without checking
 * each step. The channel and word counts come from the lists actually held.
 */
#include "engine/ipp/ipp_image.h"

namespace {

// Shared by the three geometry getters below; the bound is the geometry list's own size.
const IPPChannelGeometry* GeometryOf(const IPPImage* image, DWORD channel)
{
    return image != nullptr && channel < image->geometry.size() ? &image->geometry[channel] : nullptr;
}

} // namespace

DWORD IPPGetWidth(const IPPImage* image)
{
    return image != nullptr ? image->header.width : 0;
}

DWORD IPPGetHeight(const IPPImage* image)
{
    return image != nullptr ? image->header.height : 0;
}

DWORD IPPGetType(const IPPImage* image)
{
    return image != nullptr ? image->header.type : 0;
}

DWORD IPPGetLayout(const IPPImage* image)
{
    return image != nullptr ? image->header.layout : 0;
}

DWORD IPPGetChannelCount(const IPPImage* image)
{
    return image != nullptr ? static_cast<DWORD>(image->channels.size()) : 0;
}

const IPPChannelRecord* IPPGetChannel(const IPPImage* image, DWORD channel)
{
    // The pointer leads into the image's own list, so it must not outlive the image or a change to
    // that list.
    return image != nullptr && channel < image->channels.size() ? &image->channels[channel] : nullptr;
}

DWORD IPPGetRowsPerGroup(const IPPImage* image, DWORD channel)
{
    const IPPChannelGeometry* g = GeometryOf(image, channel);
    return g != nullptr ? g->rowsPerGroup : 0;
}

DWORD IPPGetPlanes(const IPPImage* image, DWORD channel)
{
    const IPPChannelGeometry* g = GeometryOf(image, channel);
    return g != nullptr ? g->planes : 0;
}

DWORD IPPGetRowBytes(const IPPImage* image, DWORD channel)
{
    const IPPChannelGeometry* g = GeometryOf(image, channel);
    return g != nullptr ? g->rowBytes : 0;
}

DWORD IPPGetGroupCount(const IPPImage* image)
{
    return image != nullptr ? image->groupCount : 0;
}

DWORD IPPGetVerticalRatio(const IPPImage* image)
{
    // SaveRows multiplies this by a number of groups to get an image height.
    return image != nullptr ? image->ratio : 0;
}

DWORD IPPGetWordCount(const IPPImage* image)
{
    return image != nullptr ? static_cast<DWORD>(image->words.size()) : 0;
}

DWORD IPPGetWord(const IPPImage* image, DWORD index)
{
    // A result of 0 may be a stored word or a bad index; compare with IPPGetWordCount to tell them
    // apart.
    return image != nullptr && index < image->words.size() ? image->words[index] : 0;
}

void IPPSetWord(IPPImage* image, DWORD index, DWORD value)
{
    // The list never grows here: a write past its end is dropped.
    if (image != nullptr && index < image->words.size())
        image->words[index] = value;
}
