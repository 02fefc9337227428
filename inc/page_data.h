#pragma once
// The page data of a job: which paper and sheet, at which resolutions, where the printable
// area lies and how the application's page is scaled and placed for the layout. InitPageData
// fills it once at job start; the back end copies it into every page.
//
// A native struct in memory; its stored image (1423 bytes, written with each page into the
// front-end spool file) is made and read back field by field (PDWriteImage, PDReadImage).
#include <cstring>

#include "inc/capability_records.h"
#include "inc/ddi_profiler.h"
#include "inc/device_context.h"
#include "platform/win/types.h"

class PageScanInfo;

inline constexpr DWORD kPageDataImageSize = 1423;

#pragma pack(push, 1)
// DEVMODE bytes 224 to 238 as the page keeps them.
struct PAGEPRIVATE {
    BYTE bReserved;
    WORD wQuality; // 0 best, 1 normal, 2 draft
    WORD wMediaId; // its high byte is the page flag byte
    WORD wPrivate5;
    WORD wColorMode;
    WORD wCustomHeight; // 1/300 inch
    WORD wCustomWidth;
    WORD wToneSetting;
};
#pragma pack(pop)
static_assert(sizeof(PAGEPRIVATE) == 15);

struct PUBLICPAGEDATA {
    PAGEPRIVATE abPrivate;       // 0
    WORD wPrintModeSelector;     // 15
    WORD wGraphicsModeSelector;  // 17
    WORD wPaperSize;             // 19, DEVMODE paper code of the sheet
    WORD wPaperId;               // 21, capability paper id of the sheet
    WORD wOrientation;           // 23, 1 portrait, 2 landscape
    WORD wSource;                // 25
    DWORD dwJobFlag4Off;         // 27
    PAPERFORMAT pfPage;          // 31, the application's page at the graphics-engine resolution
    PAPERFORMAT pfSheet;         // 59, the sheet at the graphics-engine resolution
    PAPERFORMAT pfSheetFinal;    // 87
    PAPERFORMAT pfSheetResB;     // 115, the sheet at print-mode resolution B
    PAPERFORMAT pfSheetDevice;   // 143, the sheet at the device resolution
    PrintMode printMode;         // 171
    WORD wDrawRes;               // 301
    WORD xDeviceRes;             // 303
    WORD yDeviceRes;             // 305
    WORD xResB;                  // 307
    WORD yResB;                  // 309
    WORD xGdiRes;                // 311
    WORD yGdiRes;                // 313
    DWORD palette[256];          // 315, 0x00BBGGRR, back end
    WORD wPaletteCount;          // 1339, back end
    WORD wPageKind;              // 1341, back end
    PageScanInfo* pPageScanInfo; // 1343
    DWORD dwPageDataSet;         // 1347
    BYTE abBackEnd[72];          // 1351, back end
};

// The back end's 72 bytes of the page data (offsets 1351 to 1422). The two flags are 16-bit:
// the counters and the playback word leave room for no more.
struct PageBackEnd {
    DWORD profiler[kDDIProfilerFunctions]; // 1351, drawing-call counters of the current pass
    DWORD playback;                        // 1415, 1 while the render engine is not yet opened on the page's lists
    WORD treatBlack;                       // 1419, knockouts and solid-black images to the black plane
    WORD lightPage;                        // 1421, 1 until classification meets an area fill or an image
};
static_assert(sizeof(PageBackEnd) == sizeof(PUBLICPAGEDATA::abBackEnd));
static_assert(offsetof(PageBackEnd, playback) == 1415 - 1351);
static_assert(offsetof(PageBackEnd, treatBlack) == 1419 - 1351);
static_assert(offsetof(PageBackEnd, lightPage) == 1421 - 1351);

inline PageBackEnd PageBackEndOf(const PUBLICPAGEDATA& pd)
{
    PageBackEnd part;
    std::memcpy(&part, pd.abBackEnd, sizeof part);
    return part;
}

extern "C" {
// Fills `pd` for the job of `dc` (capabilities bound). 0 without doing anything for a null
// `pd`; -4 for a missing argument, a failed capability query or a zero extent; otherwise a
// non-negative by-product of the layout (the scale percent of the fitting layouts).
int32_t InitPageData(DeviceContext* dc, const BYTE* devmodeAt224, const DCJOBFIELDS* job, PUBLICPAGEDATA* pd);

int32_t PDWriteImage(const PUBLICPAGEDATA* pd, BYTE* image, DWORD size);
// Pointers cleared, fields checked; -4 (and `pd` zeroed) for a short or inconsistent image.
int32_t PDReadImage(const BYTE* image, DWORD size, PUBLICPAGEDATA* pd);
}
