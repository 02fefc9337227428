#pragma once
// One physical printer inside one process, found through the registry (inc/vp_registry.h).
// It owns the printer's identity, capability binding and encapsulator for its whole life,
// and per job the render pipeline. The Document starts and ends jobs on it; the graphics
// back end's pages call its page interface band by band.
#include <atomic>

#include "platform/win/types.h"

class BITMAP_OBJ;
class CSPerPrinter;
class Encapsulator;
class VPCapabilities;
class VPRenderer;
struct DeviceContext;
struct PUBLICPAGEDATA;
namespace qx::engine::test {
struct VirtualPrinterAccess;
}

// How the back end asks a job to stop; only driver mode 1 makes AbortJob act.
using CANCEL_STATE = int32_t;
using DRIVER_MODE = int32_t;

// One text element of a band as the back end records it.
struct TEXTLISTELM {
    SHORT x;
    SHORT y;
    WORD wHeight;
    const WCHAR* pText;
    WORD cChars;
};

inline constexpr int32_t kVPJobRunning = -900;
inline constexpr int32_t kVPNoJob = -901;
inline constexpr int32_t kVPForeignToken = -902;

class VirtualPrinter {
public:
    // status: 0, -3 when the identity cannot be copied, or the capability lookup's or the
    // encapsulator's failure.
    VirtualPrinter(CSPerPrinter& printer, LONG* status);
    ~VirtualPrinter();
    VirtualPrinter(const VirtualPrinter&) = delete;
    VirtualPrinter& operator=(const VirtualPrinter&) = delete;

    // Deletes the parts the object owns; the registry frees the object afterwards.
    void DestroyParts();

    VPCapabilities* Capabilities() const { return pCapabilities; }
    Encapsulator* GetEncapsulator() const { return pEncapsulator; }
    DWORD JobToken() const { return dwJobToken; }

    // Job calls, used by the Document.
    int32_t StartJob(DeviceContext* dc, DWORD* token);
    int32_t EndJob(DeviceContext* dc, DWORD token);
    // Acts only for driver mode 1 on the running job of `dc`: ends it as aborted. Always 0.
    int32_t AbortJob(DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode);
    // The encapsulator's special command (banner set-up, manual-duplex turn-over).
    int32_t SendSpecialCommand(DeviceContext* dc, DWORD command, DWORD argument);
    int32_t EmitBlankPage(DeviceContext* dc);

    // Page calls, in this order: StartPage, TopOfPage, SetGraphicsMode, per band
    // ReceiveBitmaps or ReceiveBlankBand (and ReceiveText), EndPage; PageScanComplete after
    // the page-scan pass.
    int32_t StartPage(DeviceContext* dc, PUBLICPAGEDATA* pd, WORD a, WORD b, WORD c);
    int32_t TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* pd);
    int32_t SetGraphicsMode(DeviceContext* dc, PUBLICPAGEDATA* pd, BITMAP_OBJ* colour, WORD colourXDpi,
                            WORD colourYDpi, BITMAP_OBJ* black, WORD blackXDpi, WORD blackYDpi);
    int32_t ReceiveBitmaps(DeviceContext* dc, PUBLICPAGEDATA* pd, SHORT colourX, SHORT colourY, BITMAP_OBJ* colour,
                           WORD colourXDpi, WORD colourYDpi, void* palette, SHORT blackX, SHORT blackY,
                           BITMAP_OBJ* black, WORD blackXDpi, WORD blackYDpi, SHORT* nextY, SHORT* nextY2);
    // height in 1/2400 inch.
    int32_t ReceiveBlankBand(DeviceContext* dc, LONG height);
    int32_t ReceiveText(DeviceContext* dc, TEXTLISTELM* text, SHORT count);
    int32_t PageScanComplete(DeviceContext* dc, PUBLICPAGEDATA* pd);
    int32_t EndPage(DeviceContext* dc);

private:
    // Tests put a recording encapsulator in place of the printer's own.
    friend struct qx::engine::test::VirtualPrinterAccess;

    int32_t FinishJob(DeviceContext* dc, int abort);
    void CallImageHeader(DeviceContext* dc, SHORT x, SHORT y, BITMAP_OBJ* band, WORD xDpi, WORD yDpi,
                         void* palette);

    // Claimed atomically by StartJob: jobs on one printer in one process share this object.
    std::atomic<DWORD> dwJobToken = 0;
    VPCapabilities* pCapabilities = nullptr;
    Encapsulator* pEncapsulator = nullptr;
    VPRenderer* pRenderer = nullptr;
    WCHAR szDocName[64] = {};
    CSPerPrinter* pPrinter = nullptr;
    WORD wTestHeader = 0;
    DWORD dwHeaderDone = 0;
};
