#pragma once
// The per-job raster pipeline: takes the band bitmaps of a page, separates pure black out of
// the colour band, halftones the colour through the halftoning library, merges the black band
// into the halftoned rows and hands each output row plane by plane to the encapsulator.
// Bands already in the printer's form bypass the halftoner.
#include <array>
#include <memory>
#include <vector>

#include "engine/encap/raster_mode.h"
#include "engine/htapi/htapi_module.h"
#include "engine/ipp/image_profile.h"
#include "engine/kfilter/kf_module.h"
#include "inc/capability_records.h"
#include "inc/cpp_bitmap.h"
#include "inc/halftone_contract.h"
#include "platform/win/types.h"

class Encapsulator;
class VirtualPrinter;
class VPCapabilities;
struct DeviceContext;
struct PUBLICPAGEDATA;
struct TEXTLISTELM;

inline constexpr int32_t kRenderBadFormat = -1500;
// A band geometry whose row bytes or sizes do not fit their 16-bit fields.
inline constexpr int32_t kRenderUnusableSize = -5;

class VPRenderer final : public HTCallbackHost {
public:
    // status: 0, the halftoning job start's result, or -3.
    VPRenderer(DeviceContext* dc, VirtualPrinter* printer, int32_t* status);
    ~VPRenderer();
    VPRenderer(const VPRenderer&) = delete;
    VPRenderer& operator=(const VPRenderer&) = delete;

    int32_t StartPage(DeviceContext* dc, PUBLICPAGEDATA* pd, WORD a, WORD b, WORD c);
    int32_t TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* pd);
    int32_t SetGraphicsMode(DeviceContext* dc, PUBLICPAGEDATA* pd, BITMAP_OBJ* colour, WORD colourXDpi,
                            WORD colourYDpi, BITMAP_OBJ* black, WORD blackXDpi, WORD blackYDpi);
    int32_t ReceiveBitmaps(DeviceContext* dc, PUBLICPAGEDATA* pd, SHORT colourX, SHORT colourY, BITMAP_OBJ* colour,
                           WORD colourXDpi, WORD colourYDpi, void* palette, SHORT blackX, SHORT blackY,
                           BITMAP_OBJ* black, WORD blackXDpi, WORD blackYDpi, SHORT* nextY, SHORT* nextY2);
    int32_t ReceiveBlankBand(DeviceContext* dc, LONG height);
    int32_t ReceiveText(DeviceContext* dc, TEXTLISTELM* text, SHORT count);
    int32_t EndPage(DeviceContext* dc);

    // Halftoning callbacks.
    BITMAP_OBJ* ColourBand() override { return pColourBand; }
    BITMAP_OBJ* BlackBand() override { return pBlackBand; }
    const DWORD* PagePalette() override;
    int32_t PrepareOutputRaster(KVRaster** raster) override;
    int32_t SendOutputRow() override;

    struct PlaneLayout {
        WORD bitsPerDot = 0;
        WORD verticalFactor = 1;
        WORD bitRows = 0;
        WORD firstBitRow = 0;
        WORD rowLength = 0;
        size_t rowRoom = 0; // bytes of the row buffer each bit row takes, an even count
    };

private:
    WORD BlackFormat() const;
    int FirstColourPlane() const;
    WORD ColourFormat() const;

    int32_t AllocateMasks(DeviceContext* dc);
    void DeleteMask(std::unique_ptr<BITMAP_OBJ>& mask);
    void BuildRasterMode(RASTERMODE& mode) const;
    void SeparateBlack(BITMAP_OBJ& mask, BYTE limit);
    void SeparatePlanarBlack(BITMAP_OBJ& mask);
    struct BlackScale {
        int x;
        int y;
    };
    BlackScale BlackMaskScale() const;
    static void MarkBlack(BITMAP_OBJ& mask, BlackScale scale, int row, int x);
    void SeparateBands(const PUBLICPAGEDATA& pd);
    int32_t RenderBand(DeviceContext* dc, SHORT colourY, SHORT blackY, SHORT* nextY);
    bool HalfHeight() const;
    void HalveBand();
    bool NeedsHalftoning() const;
    int32_t PrepareConfiguration();
    void SetUpPlanes();
    size_t HalftonedRowBytes(WORD colourWidth, WORD planeXRes) const;
    void LayOutOutput();
    int32_t HalftoneBand(DeviceContext* dc);
    void MergeBlackRows(const BYTE* first, const BYTE* second, WORD sourceBytes, WORD sourceXRes, WORD sourceYRes);

    // Rows of the black source (the black band, else the second mask) for one output row,
    // in ink polarity; `ink` tells whether they are to be merged.
    struct BlackRows {
        const BYTE* rows[2] = {nullptr, nullptr};
        WORD bytes = 0;
        bool ink = false;
    };
    // The last row group of a band's black source, raw, for the row the filter holds back.
    struct CarriedRows {
        std::vector<BYTE> rows;
        WORD rowBytes = 0;
        WORD count = 0;
    };
    BlackRows TakeBlackRows(BITMAP_OBJ* source, const CarriedRows& carry, int position, bool band);
    const BYTE* RowOrCarried(BITMAP_OBJ* source, const CarriedRows& carry, int position) const;
    BITMAP_OBJ* BlackBandSource() const;
    void Carry(BITMAP_OBJ* source, CarriedRows& carry);
    void MergeBlack(const BlackRows& black);
    void MergeMaskRows();
    void KeepUsedBytesInRows();
    WORD BlackGroupRows() const;

    DWORD PageFilterMode(PUBLICPAGEDATA& pd);
    void ConfigureBlackFilter();
    int32_t FlushOnNewGeometry();
    void SetBandFlags();
    void KeepCarryRows();
    int32_t FlushBlackFilter();
    int32_t SendRowBlock();
    int32_t SendDirectBand(DeviceContext* dc);
    int32_t SendDirectBlackRows(DeviceContext* dc, bool trimmed);
    const BYTE* ColourRow(WORD row) const;
    int32_t SendDirectColourRows(DeviceContext* dc);
    int32_t SendThreeRowBand(DeviceContext* dc);
    int32_t SendPendingMove(DeviceContext* dc, WORD yResolution);
    int32_t SendKVABlackBand(DeviceContext* dc);
    int32_t SendKVAColourBand(DeviceContext* dc);
    static std::array<DWORD, 3> ColourAdjustCodes(WORD adjust);
    void AdjustKVAColourBand(const DeviceContext& dc);
    void FillPlanarBlack(BYTE* rows, WORD kRows, WORD length, int position, bool withSource);
    int32_t SendPlanarBand(DeviceContext* dc);
    int32_t SendPlanarBlock(DeviceContext* dc, ILOutputRowDesc* block, WORD rowCount, WORD kRows);
    const BYTE* SourceRow(BITMAP_OBJ* source, int row) const;
    void AdvanceBlackSource();

    DeviceContext* pDC = nullptr;
    VirtualPrinter* pPrinter = nullptr;
    VPCapabilities* pCaps = nullptr;
    Encapsulator* pEncap = nullptr;
    std::unique_ptr<HTAPIModule> pHalftone;
    std::unique_ptr<KFModule> pFilter;
    ImageProfile imageProfile;
    WORD bGrayCode = 0;
    int bKVADevice = 0;
    DWORD bEncapFlag800 = 0;

    PUBLICPAGEDATA* pPage = nullptr;
    PrintMode printMode{};
    WORD wHalftonePrintMode = 0;
    SHORT xTextOffset = 0;
    SHORT yTextOffset = 0;
    WORD wStartA = 0;
    WORD wStartB = 0;
    WORD wStartC = 0;

    BITMAP_OBJ* pColourBand = nullptr;
    BITMAP_OBJ* pBlackBand = nullptr;
    WORD wColourXRes = 0;
    WORD wColourYRes = 0;
    WORD wBlackXRes = 0;
    WORD wBlackYRes = 0;
    std::unique_ptr<BITMAP_OBJ> pBlackMask;
    std::unique_ptr<BITMAP_OBJ> pSecondMask; // filter mode 4: pure black, merged as black source
    std::unique_ptr<BITMAP_OBJ> pHalfMask;   // half-height print modes
    WORD wHalfMaskRows = 0;
    BITMAP_OBJ* pBlackSource = nullptr;
    DWORD bGreyBand = 0;

    std::array<ILPlaneDesc, 6> planeDescs{};
    ILConfiguration configuration{};
    SHORT sBlackIndex = -1;
    SHORT sColourIndex = -1;
    WORD wBlackBitRowsPerColourRow = 0;

    KVRaster raster{};
    std::array<ILOutputRowDesc, 18> rowDescs{};
    std::array<PlaneLayout, 6> planeLayout{};
    WORD wPlaneCount = 0;
    WORD wBitRows = 0;
    std::vector<BYTE> rowBuffer;
    size_t rowBufferSize = 0;
    std::vector<BYTE> blackRows;
    WORD wBlackRowsPerOutputRow = 0;
    int iBlackPosition = 0;
    DWORD dwPacing = 0;
    LONG lPendingBlankRows = 0;
    DWORD bBlackSeen = 0;  // KVA device: the band's separation found black
    DWORD bColourSeen = 0; // KVA device: the band's separation left colour
    DWORD dwRowFlags = 2;

    DWORD bFilterActive = 0;
    DWORD bMergeDelay = 0;        // black merged after the filter, one row group late
    DWORD bMergeBeforeFilter = 0; // black merged before the filter
    CarriedRows bandCarry;
    CarriedRows secondMaskCarry;
    DWORD dwFilterGeometry = 0; // colour band width, black source width
};
