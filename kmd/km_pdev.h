#pragma once
// The per-device record every hook reaches through the surface's dhpdev.
#include "inc/km_packets.h"
#include "inc/privdevmode.h"
#include "platform/gdi/surface_obj.h"

inline constexpr DWORD kKMPdevMagic = 0x57796C6B; // "Wylk"

// Job flags.
inline constexpr DWORD kKMDocumentOpen = 0x1;
inline constexpr DWORD kKMJobError = 0x2; // stops the job's drawing
inline constexpr DWORD kKMPageOpen = 0x4;
inline constexpr DWORD kKMMadeInDocument = 0x8; // made by DrvResetPDEV inside an open document

// Band state.
inline constexpr DWORD kKMBandIdle = 0;
inline constexpr DWORD kKMBandFirstPass = 1;
inline constexpr DWORD kKMBandLastPass = 2;
inline constexpr DWORD kKMBandStarting = 3; // while KM_STARTBANDING is out

struct KMPACKETBUFFER {
    BYTE* pBase;
    BYTE* pWrite;
    DWORD cjCapacity;
    DWORD cjFill;
};

struct KMBANDINFO {
    LONG cx;
    LONG cy;
    LONG cyStrip;
    LONG xResolution;
    LONG yResolution;
    LONG cBitsPerPixel;
    DWORD cjSize;
    DWORD cjStride;
    BYTE* pBits;
    DWORD dwReserved;
    DWORD dwTextSequence;
};

struct KMPDEV {
    DWORD dwMagic;
    PRIVDEVMODE devmode;
    HINSTANCE hModule;
    HANDLE hPrinter;
    HDEV hdev;
    DWORD flJob;
    DWORD cPages;
    DWORD dwBandState;
    DWORD iNextBrush;
    HPALETTE hpal;
    HSURF hsurfBand;
    KMPACKETBUFFER packets;
    KMBANDINFO band;
    HANDLE hBackEndJob; // the back end's job: the first argument of every write
    KM_ERROR_PACKET errorPacket;
    WORD cTilesDone;
    WORD cPassCounter;
    WORD cTiles;
    DWORD bPosterDone;
    DWORD dwMagicEnd;
    DWORD bSinglePass;
    DWORD dwPageTileMask; // the tile mask each page of a half-page layout starts from
};

// Present, with both magic words in place.
bool KMIsValidPDEV(const KMPDEV* pdev);

// The PDEV behind a surface, or null when the surface or its PDEV is missing or not ours.
KMPDEV* KMPdevOf(const SURFOBJ* surface);

// A zeroed PDEV with both magic words; null when memory is short.
KMPDEV* KMAllocPDEV();

// Releases the palette, the band surface and its bits, the packet buffer, then the PDEV.
void KMFreePDEV(KMPDEV* pdev);

// Releases the band surface and its bits.
void KMFreeBandSurface(KMPDEV* pdev);
