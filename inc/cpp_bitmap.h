#pragma once
// The band bitmap: the back end fills it, the render pipeline reads it row by row. Each row
// holds its planes one after another; a plane's row is padded to a multiple of 4 bytes. The
// descriptor is a block of a memory collection (the device context's pMemBitmaps); the bits
// are a block of their own. Compiled into every module that uses it.
#include "platform/win/types.h"

class CSMemCollection;
struct DeviceContext;

inline constexpr int32_t kBitmapEnd = 1000;

// The 16-bit Windows bitmap fields, then the plane size and the owning device context.
struct BITMAP_DESC {
    WORD bmType;
    WORD bmWidth;
    WORD bmHeight;
    WORD bmWidthBytes; // of one plane's row
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    BYTE* bmBits;
    DWORD dwPlaneSize; // bmWidthBytes × bmHeight
    DeviceContext* pDeviceContext;
};

class BITMAP_OBJ {
public:
    // Makes the bitmap with its descriptor from the device context's bitmap collection;
    // *status gets Allocate's result.
    void Create(DeviceContext* dc, WORD width, WORD height, BYTE planes, WORD bitsPerPixel, int32_t option,
                int32_t* status, BYTE fill, DWORD ownsBits);
    // 0; -5 for a non-zero option or an empty bitmap; -4 without a collection; the
    // collection's status when the descriptor cannot be had; -3 when the bits cannot.
    int32_t Allocate(DeviceContext* dc, CSMemCollection* collection, WORD width, WORD height, BYTE planes,
                     WORD bitsPerPixel, int32_t option, BYTE fill, DWORD ownsBits);
    // Gives back the bits and the descriptor when the object owns them.
    void Free();

    // 0, or 1000 (end of bitmap, cursor cleared) when the row is not below the height;
    // -4 without a descriptor.
    int32_t SelectRow(WORD row);
    int32_t NextRow();
    // Plane `plane` of the current or the next row; null without such a row or plane.
    BYTE* GetRow(BYTE plane) const;
    BYTE* GetNextRow(BYTE plane) const;
    int32_t Fill(BYTE value);

    BITMAP_DESC* pDesc = nullptr;
    BYTE* pPrevRow = nullptr;
    BYTE* pRow = nullptr;
    BYTE* pNextRow = nullptr;
    WORD wRow = 0;
    DWORD dwOwnsBits = 0;
    HGLOBAL hBits = nullptr;
    CSMemCollection* pCollection = nullptr;

private:
    BYTE* PlaneOf(BYTE* row, BYTE plane) const;
    void Reset();
};
