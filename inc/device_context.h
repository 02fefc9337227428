#pragma once
// The job's device context: one record that travels with a print job through every module
// of the printing road. The graphics back end allocates it zero-filled, the engine fills it
// (DCCreate, then InitPageData), binds the printer's virtual printer (DCGetVP) and empties it
// at the end (DCDestroy).
//
// In memory it is a native struct; wSize keeps 1591, the size of its stored image, as a
// version tag. The image (front-end spool files) is written field by field at fixed offsets
// with every pointer as 0 (DCWriteImage) and rebuilt with every pointer cleared and every
// field checked (DCReadImage).
#include "platform/win/types.h"

class BITMAP_OBJ;
class CSFile;
class CSMemCollection;
class CSPerPrinter;
class Document;
class Page;
class SpoolFile;
class VirtualPrinter;
class VPCapabilities;
struct DDIJobData;
struct PUBLICPAGEDATA;
struct SpoolJobState;

inline constexpr WORD kDeviceContextSize = 1591;

// The part of the job DEVMODE copied into the context: bytes 239 to 935.
inline constexpr DWORD kDevmodeCopyFirst = 239;
inline constexpr DWORD kDevmodeCopySize = 697;

// Fields the back end takes from the public DEVMODE, in this order.
struct DCJOBFIELDS {
    WORD wCollate;
    WORD wColor;
    WORD wPaperSize;
    WORD wOrientation; // 2 landscape
    WORD wDefaultSource;
    WORD wDuplex;
    WORD wCopies;
};
static_assert(sizeof(DCJOBFIELDS) == 14);

// dwFlags bits.
inline constexpr DWORD kDCFlagRebuilt = 0x0001;
inline constexpr DWORD kDCFlagRebuiltImage = 0x0010;
inline constexpr DWORD kDCFlagKeepBindings = 0x0080;
inline constexpr DWORD kDCFlagJumboTechnology = 0x0200;
inline constexpr DWORD kDCFlagSecondDuplexPass = 0x1000;
inline constexpr DWORD kDCFlagCollated = 0x2000;
inline constexpr DWORD kDCFlagThickenLine = 0x8000;

// dwOptions bits.
inline constexpr DWORD kDCOptionTimeoutMask = 0x0000FFFF;
inline constexpr DWORD kDCOptionPreview = 0x00010000;
inline constexpr DWORD kDCOptionPrintDialog = 0x00020000;
inline constexpr DWORD kDCOptionNoDryTime = 0x00040000;
inline constexpr DWORD kDCOptionBidi = 0x00080000;
inline constexpr DWORD kDCOptionFastTransDryTime = 0x00100000;
inline constexpr DWORD kDCOptionKestroFilter1 = 0x00200000;
inline constexpr DWORD kDCOptionKestroFilter2 = 0x00400000;
inline constexpr DWORD kDCOptionSharpenOn = 0x00800000;
inline constexpr DWORD kDCOptionSharpenOnAlt = 0x01000000;
inline constexpr DWORD kDCOptionSharpenOffAlt = 0x02000000;
inline constexpr DWORD kDCOptionShowWarning = 0x08000000;
inline constexpr DWORD kDCOptionSharpenOnThird = 0x10000000;
inline constexpr DWORD kDCOptionDuplexDialog = 0x20000000;

// DCCreate flags and finishing codes.
inline constexpr DWORD kDCCreateNew = 0x01;
inline constexpr DWORD kDCCreateRebuild = 0x02;
inline constexpr DWORD kDCCreateSizeQuery = 0x04;
inline constexpr DWORD kDCCreateDirectCapabilities = 0x08;
inline constexpr DWORD kDCCreateRestart = 0x10;
inline constexpr DWORD kDCFinishReturn = 1;
inline constexpr DWORD kDCFinishClearSpare = 2;

// Fields are listed in the order of the stored image; the comment gives the image offset.
struct DeviceContext {
    WORD wValid;                // 0
    DDIJobData* pJobData;       // 2, back end
    WORD wSize;                 // 6
    CSPerPrinter* pPrinter;     // 8, owned copy of the printer identity
    WCHAR szDocName[64];        // 12, back end
    DWORD dwJobState;           // 140
    LONG lLastError;            // 144
    DWORD dwSpoolMode;          // 148
    DWORD dwSpoolerByName;      // 152, back end
    DWORD dwCancelSelector;     // 156
    HANDLE hRenderDevice;       // 160, back end
    DWORD dwVPJobToken;         // 164
    WCHAR szSpoolFileName[255]; // 168, back end
    DWORD dwSwapSize;           // 678, back end
    CSFile* pSwapFile;          // 682, back end creates it, DCDestroy deletes it
    BYTE abDevmode[697];        // 686, DEVMODE bytes 239 to 935
    WORD wPaperSize;            // 1383
    WORD wDuplexRequest;        // 1385
    WORD wCopies;               // 1387
    WORD wDuplex;               // 1389
    WORD wCellIndex;            // 1391, back end
    WORD xCellOrigin;           // 1393, back end
    WORD yCellOrigin;           // 1395, back end
    WORD wHalfPageAxis;         // 1397
    DWORD dwPrivateWord;        // 1399
    WORD cxNupPage;             // 1403, back end
    WORD cyNupPage;             // 1405, back end
    SHORT xPageOffset;          // 1407
    SHORT yPageOffset;          // 1409
    WORD cxCell;                // 1411, back end
    WORD cyCell;                // 1413, back end
    WORD wJobPaperSize;         // 1415
    WORD wTargetPaperSize;      // 1417
    char szJobId[40];           // 1419, back end
    WORD wJobIdCrc;             // 1459, back end
    DWORD dwOptions;            // 1461
    WORD wPageCount;            // 1465, back end
    DWORD dwPageRecordPos;      // 1467, back end
    DWORD dwPageRecordLen;      // 1471, back end
    VirtualPrinter* pVirtualPrinter; // 1475
    Document* pDocument;             // 1479, back end
    VPCapabilities* pCapabilities;   // 1483
    CSMemCollection* pMemA;          // 1487
    CSMemCollection* pMemB;          // 1491, limited to 1,000,000 bytes
    CSMemCollection* pMemC;          // 1495
    CSMemCollection* pMemBitmaps;    // 1499
    CSMemCollection* pMemExtra;      // 1503, never created by the engine
    SpoolFile* pSpoolFile;           // 1507, back end
    DWORD dwSpareA;                  // 1511
    BITMAP_OBJ* pBlackBand;          // 1515, back end
    BITMAP_OBJ* pColourBand;         // 1519, back end
    Page* pCurrentPage;              // 1523
    PUBLICPAGEDATA* pPageData;       // 1527
    DWORD dwSpareC;                  // 1531
    BYTE bSpareD;                    // 1535
    SpoolJobState* pSpoolJobState;   // 1536, back end
    BYTE bPassState;                 // 1540, back end
    DWORD adwBackEnd1541[2];         // 1541, back end
    DWORD adwBackEnd1549[2];         // 1549, back end
    WORD wBannerPaperId;             // 1557
    DWORD dwFlags;                   // 1559
    DWORD dwPageScanMode;            // 1563
    DWORD dwJobId;                   // 1567, back end
    HGLOBAL hGlobalA;                // 1571
    HGLOBAL hGlobalB;                // 1575
    HGLOBAL hGlobalC;                // 1579
    DWORD adwBackEnd1583[2];         // 1583, back end
};

extern "C" {
// flags: kDCCreate*; finish: kDCFinish*. The last three arguments point into the job
// DEVMODE (byte 239 on, the job fields, byte 224 on) and are not read when rebuilding.
int32_t DCCreate(DWORD flags, DWORD finish, DeviceContext* dc, CSPerPrinter* printer, const BYTE* devmodeAt239,
                 const DCJOBFIELDS* job, const BYTE* devmodeAt224);
// Binds the printer's virtual printer unless one is bound.
int32_t DCGetVP(DeviceContext* dc);
// flags bit 0 must be set.
int32_t DCDestroy(DeviceContext* dc, DWORD flags);
int32_t PenQueriesEnabled(BOOL* enabled);

// The 1591-byte image of the record, pointers written as 0.
int32_t DCWriteImage(const DeviceContext* dc, BYTE* image, DWORD size);
// Fills `dc` from an image: pointers cleared, every field checked. -4 (and `dc` zeroed) for
// a short or inconsistent image.
int32_t DCReadImage(const BYTE* image, DWORD size, DeviceContext* dc);
}
