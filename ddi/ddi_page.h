#pragma once
// One printed page of the back end: its render planes (a black plane and a colour plane, each
// with a render buffer recording into a render primitive list), its page data and page-scan
// map, and where it lies in a spool file. The Document plays it band by band into the
// virtual printer. The render buffers find the page's lists through RBPageServices.
#include <memory>

#include "inc/page.h"
#include "inc/page_data.h"
#include "inc/rb_page_services.h"
#include "render/rpl_format.h"

class PageScanInfo;
namespace qx::preview {
class PreviewImage;
}
class SpoolFile;
struct RenderPrimitiveList;

inline constexpr WORD kPlaneAbsent = 12;
inline constexpr int32_t kExternalRenderer = -0xFFFF;

struct RenderPlane {
    WORD kind = kPlaneAbsent;
    int32_t format = 0; // 0, 1, 4, 10, 15 or the external renderer
    WORD bitsPerPixel = 0;
    WORD planes = 0;
    PAGESTUFFtag page{};
    std::unique_ptr<BYTE[]> device; // the render buffer's RBDEVICE
    std::unique_ptr<BYTE[]> list;   // the RenderPrimitiveList

    bool Present() const { return kind != kPlaneAbsent; }
    RenderPrimitiveList* List() const { return reinterpret_cast<RenderPrimitiveList*>(list.get()); }
};

class DDIPage final : public Page, public RBPageServices {
public:
    // *status receives Init's result.
    DDIPage(DeviceContext* dc, WORD pageNumber, DDIPage* templatePage, int32_t* status);
    ~DDIPage() override = default;
    DDIPage(const DDIPage&) = delete;
    DDIPage& operator=(const DDIPage&) = delete;

    int32_t Init(DeviceContext* dc, SHORT pageNumber, Page* templatePage) override;
    int32_t RenderPage(DeviceContext* dc, LONG freeAfter, LONG, LONG, LONG) override;
    // Plays the page into a preview picture instead of the printer, each plane's bands limited
    // to its clip (plane pixels) when one is given; frees the page's band data as it goes.
    int32_t RenderPreview(DeviceContext* dc, qx::preview::PreviewImage* image, const KVRECT* colourClip,
                          const KVRECT* blackClip);
    int32_t ClosePage(DeviceContext* dc, LONG detach) override;
    DWORD GetPageData() override { return pageSkip; }

    // List 1 records the black plane, list 2 the colour plane.
    RenderPrimitiveList* RenderList(BYTE selector) override;
    void AddSpooledBytes(DWORD bytes) override { spoolBytes += bytes; }
    // The job's image-codec hook tells the size of a compression-19 image.
    int32_t ImageCodecSize(DeviceContext* dc, const void* image, DWORD* size) override;
    void SetPageData(DWORD skip) { pageSkip = skip; }

    // Decides the page's print mode and planes and opens their recording targets.
    int32_t SetupBand(DeviceContext* dc);

    // Spool mode: the page's start in the front-end spool file, its fields at its end, and
    // reading it back.
    int32_t StartSpoolPage(DeviceContext* dc);
    int32_t SpoolPage(DeviceContext* dc);
    int32_t SetSpoolRange(SpoolFile* file, DWORD start, DWORD length);
    int32_t UnspoolPage(SpoolFile* file, DeviceContext* dc, DWORD start, DWORD length);

    // Closes and frees the planes' render buffers (end of recording). The first failing free.
    int32_t CloseRenderBuffers(DeviceContext* dc);
    bool HasPlanes() const { return black.Present() || colour.Present(); }
    // The page's planes lie across the paper: by the page's rotation for its orientation, or
    // the turned sheet's under a 2-, 6- or 8-up layout.
    bool Rotated() const;
    // The format whose rotations turn the page: a turned sheet prints as its own rotation
    // says (portrait pages on it lie across the paper, as a landscape page does).
    const PAPERFORMAT& TurnedFormat() const { return sheetTurned ? pageData.pfSheet : pageData.pfPage; }

    WORD pageNumber = 0;
    bool sheetTurned = false;
    WORD bandCount = 0;
    WORD renderBuffersOpened = 0;
    RenderPlane black;
    RenderPlane colour;
    DWORD spoolStart = 0;
    DWORD spoolBytes = 0;
    PageScanInfo* pageScan = nullptr;
    PUBLICPAGEDATA pageData{};
    SpoolFile* unspoolFile = nullptr;
    DWORD unspoolStart = 0;
    DWORD unspoolLength = 0;
    DWORD pageSkip = 0;
    WORD paletteMark = 0;
    DWORD paletteWord = 0;

private:
    struct PreviewTarget {
        qx::preview::PreviewImage* image = nullptr;
        const KVRECT* colourClip = nullptr;
        const KVRECT* blackClip = nullptr;
    };
    int32_t Play(DeviceContext* dc, LONG freeAfter, const PreviewTarget& target);
    int32_t OpenEngines(DeviceContext* dc);
    int32_t OpenListsForReplay(DeviceContext* dc);
    void CloseEngines();
    int32_t PrepareBandBitmaps(DeviceContext* dc);
    void FreeBandBitmaps(DeviceContext* dc);
    void FreeSwapFile(DeviceContext* dc);
};

// The renderer format as the render engine takes it: the external renderer's module name for
// -0xFFFF, every other value unchanged.
uintptr_t DDIRendererId(int32_t format);
// The renderer format in the 32-bit mode of the render buffer and list store, which cannot
// carry the name's address: the format itself (the external renderer, 0xFFFF0001, is above
// every band format). Neither of them needs the name; the engine gets it from DDIRendererId.
DWORD DDIRendererMode(int32_t format);

// The option byte that the marking reads: 0x08 the colour plane holds palette indices,
// 0x20 the classifiers return at once (the page-scan mode keeps no page-scan map), 0x40 the
// primitives are classified while they are marked (page-scan mode 0x4000).
inline constexpr BYTE kOptionIndexedColours = 0x08;
inline constexpr BYTE kOptionNoClassification = 0x20;
inline constexpr BYTE kOptionClassifyWhileMarking = 0x40;
BYTE DDIOptionByte(const DeviceContext* dc);

// 1 when the device context's page data and current page are the job's current page.
BOOL DDIIsPageCurrent(const DeviceContext* dc);
