#pragma once
// Page-scan analysis: a coarse map of a page's printable area in square cells, one bit per
// cell in each of six class maps (class 0 black, 1 and 2 colour). The back end registers
// every drawing primitive's rectangle; the encapsulator asks whether a page holds colour and
// where the next black-only stretch lies. In spool mode the maps travel with the page.
#include <memory>

#include "platform/win/types.h"

class SpoolFile;
struct DeviceContext;
struct PUBLICPAGEDATA;

inline constexpr int32_t kPSIMapsUnavailable = -1700;
inline constexpr WORD kPSINone = 0xFFFF;
inline constexpr int kPSIClasses = 6;

// Inclusive, in graphics-engine pixels relative to the printable area.
struct PSIAREA {
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
    DWORD dwClass[kPSIClasses];
};

class PageScanInfo {
public:
    // The maps for the page's printable area, with cells from 8 pixels up until each map is
    // below 0x8000 bytes; -1700 when none fits.
    int32_t Create(const DeviceContext& dc, const PUBLICPAGEDATA& page);

    // Clamps the area (written back) and marks its cells in the maps of its classes.
    void RegisterObject(PSIAREA& area);
    // Clamps the area (written back) and sets each class flag whose map has a cell under it.
    void GetAreaInfo(PSIAREA& area, bool mirrored);
    // The next stretch at or after `start` (along the paper feed, in `resolution` units)
    // that begins with black-only content and holds no colour; 0xFFFF bounds when none.
    int32_t GetNextKArea(PUBLICPAGEDATA* page, WORD start, WORD* first, WORD* last, WORD resolution);

    DWORD IsColorOnPage() const { return dwColorOnPage; }
    DWORD IsMonochromePage() const { return dwMonochrome; }

    // Cell shift, the two summaries and the six maps. Short writes or reads give the spool
    // file's status; a shift outside 3..15, an unusable size or summary gives -1700, and the
    // object keeps what it had.
    int32_t Spool(SpoolFile& sf, DWORD* written);
    int32_t Unspool(const PUBLICPAGEDATA& page, SpoolFile& sf, DWORD* read);

private:
    struct Geometry {
        int32_t width = 0;  // W, printable
        int32_t height = 0; // H
        WORD shift = 0;
        WORD rowBytes = 0;
        WORD rows = 0;
        SHORT mapBytes = -1;
    };
    struct Range {
        int32_t firstColumn;
        int32_t lastColumn;
        int32_t firstRow;
        int32_t lastRow;
    };

    static Geometry GeometryFor(const PUBLICPAGEDATA& page, WORD shift);
    static bool MakeMaps(const Geometry& geometry, std::unique_ptr<BYTE[]> (&maps)[kPSIClasses]);
    bool HasMaps() const { return geometry_.mapBytes > 0 && maps_[0] != nullptr; }
    void Clamp(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    Range CellsOf(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    // Class flags under the rectangle, clamped in place.
    void FlagsUnder(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, bool mirrored,
                    DWORD (&flags)[kPSIClasses]) const;

    std::unique_ptr<BYTE[]> maps_[kPSIClasses];
    Geometry geometry_;
    DWORD dwColorOnPage = 0;
    DWORD dwMonochrome = 1;
    DWORD dwRotated = 0;
    WORD wResolution = 0;
};

extern "C" {
// -4 for a null argument; the object is handed out even when its maps could not be made
// (-1700).
int32_t PSICreate(DeviceContext* dc, PUBLICPAGEDATA* page, PageScanInfo** out);
int32_t PSIDestroy(DeviceContext* dc, PageScanInfo* psi);
int32_t PSIRegisterObject(PageScanInfo* psi, PSIAREA* area, DeviceContext* reserved, PUBLICPAGEDATA* page);
int32_t PSIGetAreaInfo(PageScanInfo* psi, PSIAREA* area, DeviceContext* reserved, PUBLICPAGEDATA* page);
int32_t PSIGetNextKArea(PageScanInfo* psi, PUBLICPAGEDATA* page, WORD start, WORD* first, WORD* last,
                        WORD resolution);
DWORD PSIIsColorOnPage(PageScanInfo* psi);
DWORD PSIIsMonochromePage(PageScanInfo* psi);
int32_t PSISpoolPSInfo(PageScanInfo* psi, DeviceContext* reserved, SpoolFile* sf, DWORD* written);
int32_t PSIUnspoolPSInfo(PageScanInfo* psi, DeviceContext* dc, PUBLICPAGEDATA* page, SpoolFile* sf, DWORD* read);
}
