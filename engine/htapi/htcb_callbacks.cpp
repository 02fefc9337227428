#include "engine/htapi/htcb_callbacks.h"

namespace {

constexpr size_t kPaletteEntries = 256;

HTCallbackHost* HostOf(void* user)
{
    return static_cast<HTCallbackHost*>(user);
}

int32_t Unsupported()
{
    return kHTCBUnusable;
}

// One descriptor over plane `plane` of the band's current row: every pixel present, one
// byte apart.
bool DescribeRow(const BITMAP_OBJ& band, BYTE plane, ILInputRow& row)
{
    BYTE* pixels = band.GetRow(plane);
    if (pixels == nullptr || band.pDesc == nullptr)
        return false;
    row.pixels = pixels;
    row.width = band.pDesc->bmWidth;
    row.firstPixel = 0;
    row.pixelCount = band.pDesc->bmWidth;
    row.step = 1;
    return true;
}

// A missing band or row ends the band with -5 instead of handing the library a null row.
int32_t DescribePlanes(BITMAP_OBJ* band, ILInputRow* rows, BYTE planes)
{
    if (band == nullptr)
        return kHTCBUnusable;
    for (BYTE plane = 0; plane < planes; ++plane) {
        if (!DescribeRow(*band, plane, rows[plane]))
            return kHTCBUnusable;
    }
    band->NextRow();
    return 0;
}

} // namespace

extern "C" {

int32_t HTCBSendRasterMayYield(void* /*user*/)
{
    return 0;
}

int32_t JvxCancel(void* /*user*/)
{
    return 0;
}

int32_t HTCBGetInputRasterChunkyRow(ILInputRow* rows, void* user)
{
    if (rows == nullptr || user == nullptr)
        return kHTCBBadArgument;
    return DescribePlanes(HostOf(user)->ColourBand(), rows, 3);
}

int32_t HTCBGetInputRasterIndex8(ILInputRow* row, void* user)
{
    if (row == nullptr || user == nullptr)
        return kHTCBBadArgument;
    HTCallbackHost* host = HostOf(user);
    BITMAP_OBJ* band = host->ColourBand();
    return DescribePlanes(band != nullptr ? band : host->BlackBand(), row, 1);
}

int32_t HTCBGetInputRaster32(ILInputRow* /*row*/, void* /*user*/)
{
    return Unsupported();
}

int32_t HTCBGetInputRaster24(ILInputRow* /*row*/, void* /*user*/)
{
    return Unsupported();
}

int32_t HTCBGetInputRasterBGR24(ILInputRow* /*row*/, void* /*user*/)
{
    return Unsupported();
}

int32_t HTCBSaveData(void* /*world*/, uint32_t /*size*/, void* /*user*/)
{
    return Unsupported();
}

int32_t HTCBRestoreData(void* /*world*/, uint32_t /*size*/, void* /*user*/)
{
    return Unsupported();
}

int32_t HTCBGetKVRaster(KVRaster** raster, void* user)
{
    if (raster == nullptr || user == nullptr)
        return kHTCBBadArgument;
    try {
        return HostOf(user)->PrepareOutputRaster(raster);
    } catch (...) {
        return kHTCBFault;
    }
}

// The raster argument is not read: the row is always the pipeline's own raster. A failed
// output path ends the band with its status rather than printing on as if it had worked.
int32_t HTCBSendKVRaster(KVRaster* /*raster*/, void* user)
{
    if (user == nullptr)
        return kHTCBBadArgument;
    try {
        const int32_t status = HostOf(user)->SendOutputRow();
        return status < 0 ? status : 0;
    } catch (...) {
        return kHTCBFault;
    }
}

// Red, green and blue (bytes 0, 1, 2 of the entry) move to bits 8-31; byte 3 drops out.
uint32_t HTCBGetIndexColor(uint16_t index, void* user)
{
    if (user == nullptr || index >= kPaletteEntries)
        return 0;
    const DWORD* palette = HostOf(user)->PagePalette();
    return palette != nullptr ? palette[index] << 8 : 0;
}

} // extern "C"

HTCB EngineCallbacks()
{
    HTCB table{};
    table.SendRasterMayYield = &HTCBSendRasterMayYield;
    table.GetInputRasterChunkyRow = &HTCBGetInputRasterChunkyRow;
    table.GetInputRaster32 = &HTCBGetInputRaster32;
    table.GetInputRaster24 = &HTCBGetInputRaster24;
    table.GetInputRasterBGR24 = &HTCBGetInputRasterBGR24;
    table.GetInputRasterIndex8 = &HTCBGetInputRasterIndex8;
    table.GetKVRaster = &HTCBGetKVRaster;
    table.SendKVRaster = &HTCBSendKVRaster;
    table.SaveData = &HTCBSaveData;
    table.RestoreData = &HTCBRestoreData;
    table.GetIndexColor = &HTCBGetIndexColor;
    return table;
}
