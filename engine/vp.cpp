/*
 * Runs print jobs on one virtual printer, one at a time. The object owns a copy of the printer
 * settings, an encapsulator, and a renderer that exists only while a job runs. StartJob claims
 * dwJobToken, where 0 means idle, and then creates the renderer. Page and band calls are passed on
 * to the renderer and the encapsulator, and those that need the renderer return kVPNoJob without
 * one. EndJob and AbortJob both finish through FinishJob, which takes the job apart and gives the
 * token back.
 */
#include "engine/vp.h"

#include <algorithm>
#include <new>

#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "common/c32/percis.h"
#include "engine/encap/pcldencp.h"
#include "engine/engine_log.h"
#include "engine/render/vp_renderer.h"
#include "inc/device_context.h"
#include "inc/spool_job_state.h"
#include "inc/vp_cap.h"
#include "platform/module/module.h"

namespace {

// Keeps the token of job number 0, or of a context without spool state, apart from the idle value
// 0: job 0 gives 10 and job 7 gives 17.
constexpr DWORD kJobTokenOffset = 10;
// The encapsulator could not write its job header but the job can still run.
constexpr int32_t kJobStartTolerated = -1102;
constexpr DWORD kEncapFlagSetupAtScan = 0x80;

// The back end's job number: the second dword of its spool job state.
DWORD BackEndJobNumber(const DeviceContext* dc)
{
    return dc->pSpoolJobState != nullptr ? dc->pSpoolJobState->dwJobNumber : 0;
}

// Falls back to 0 when the settings cannot be opened, which keeps the image header off.
// CallImageHeader also uses this function's address to name the engine's own module.
WORD ReadTestHeader()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    return error == PerPrinterOK ? machine.RetrieveOrStoreWord(u"TestHeader", 0) : 0;
}

using ImageHeaderProc = int32_t (*)(DeviceContext*, SHORT, SHORT, BITMAP_OBJ*, WORD, WORD, void*, WORD);

} // namespace

// Each part is built only if the one before it succeeded. A failure leaves the object constructed
// but incomplete, with the earlier parts kept for the destructor, so the caller has to look at the
// status.
VirtualPrinter::VirtualPrinter(CSPerPrinter& printer, LONG* status)
{
    LONG result = 0;
    pPrinter = new (std::nothrow) CSPerPrinter(printer);
    if (pPrinter == nullptr) {
        result = qx::engine::LogError(-3, u"vp", 94);
    } else if (const LONG caps = VPCapabilities::VPCapGetPointer(pCapabilities, *pPrinter); caps < 0) {
        pCapabilities = nullptr;
        result = caps;
    } else {
        result = CreateEncapsulator(&pEncapsulator, pCapabilities, *pPrinter);
        if (result >= 0)
            wTestHeader = ReadTestHeader();
    }
    if (status != nullptr)
        *status = result;
}

VirtualPrinter::~VirtualPrinter()
{
    DestroyParts();
}

// Users go before what they were built from: renderer, encapsulator, then printer. The
// capabilities are only forgotten, not deleted here. Clearing the pointers lets a second call do
// nothing.
void VirtualPrinter::DestroyParts()
{
    delete pRenderer;
    pRenderer = nullptr;
    delete pEncapsulator;
    pEncapsulator = nullptr;
    delete pPrinter;
    pPrinter = nullptr;
    pCapabilities = nullptr;
}

int32_t VirtualPrinter::StartJob(DeviceContext* dc, DWORD* token)
{
    // The check and the claim are one step, so two threads cannot both take the printer.
    const DWORD claim = BackEndJobNumber(dc) + kJobTokenOffset;
    DWORD idle = 0;
    // Succeeds only if the token is still 0; otherwise the running job's token stays as it was and
    // the caller gets 0.
    if (!dwJobToken.compare_exchange_strong(idle, claim)) {
        *token = 0;
        return qx::engine::LogError(kVPJobRunning, u"vp", 293);
    }
    // Copies 63 characters wherever the name ends, so the source must be at least that long; the
    // last element is then set to zero.
    std::copy_n(dc->szDocName, 63, szDocName);
    szDocName[63] = 0;
    DWORD portType = 0;
    DWORD portCount = 0;
    BOOL pooled = FALSE;
    const int32_t path = CSGetPrinterPathAttributes(*pPrinter, &portType, &portCount, &pooled);
    if (path < 0) {
        dwJobToken = *token = 0;
        return path;
    }
    *token = claim;
    int32_t status = pEncapsulator != nullptr ? pEncapsulator->StartJob(dc) : -4;
    if (status >= 0 || status == kJobStartTolerated) {
        // The constructor receives the address of status and can change it. The job is kept only
        // if the value is 0 or more afterwards, even when the encapsulator's start was merely
        // tolerated.
        pRenderer = new (std::nothrow) VPRenderer(dc, this, &status);
        if (pRenderer == nullptr)
            status = -3;
        if (status >= 0)
            return status;
    }
    // Undoes a failed start: the renderer goes first, the encapsulator ends its job as aborted,
    // and the token is released last so that no new job meets a half-cleared one.
    delete pRenderer;
    pRenderer = nullptr;
    if (pEncapsulator != nullptr)
        pEncapsulator->EndJob(dc, 1);
    std::fill(std::begin(szDocName), std::end(szDocName), u'\0');
    dwJobToken = *token = 0;
    return status;
}

// Must be called only while a job holds the token: StartJob keeps one only when there is an
// encapsulator, and this method uses it untested. The renderer is deleted before the encapsulator
// ends the job.
int32_t VirtualPrinter::FinishJob(DeviceContext* dc, int abort)
{
    delete pRenderer;
    pRenderer = nullptr;
    const int32_t status = pEncapsulator->EndJob(dc, abort);
    std::fill(std::begin(szDocName), std::end(szDocName), u'\0');
    // Released last: the next job may start as soon as the printer reads idle.
    dwJobToken = 0;
    return status;
}

// Tells an idle printer from a token that belongs to another job; in both cases a running job is
// left alone.
int32_t VirtualPrinter::EndJob(DeviceContext* dc, DWORD token)
{
    if (dwJobToken == 0)
        return qx::engine::LogError(kVPNoJob, u"vp", 418);
    if (token != dwJobToken)
        return qx::engine::LogError(kVPForeignToken, u"vp", 425);
    return FinishJob(dc, 0);
}

int32_t VirtualPrinter::AbortJob(DeviceContext* dc, CANCEL_STATE, DRIVER_MODE driverMode)
{
    // Acts only for the job this context started: with token 17 the context's job number must be
    // 7. Otherwise nothing happens, and the result is 0 either way, since FinishJob's status is
    // dropped.
    if (driverMode == 1 && dwJobToken != 0 && dwJobToken == BackEndJobNumber(dc) + kJobTokenOffset)
        FinishJob(dc, 1);
    return 0;
}

int32_t VirtualPrinter::SendSpecialCommand(DeviceContext* dc, DWORD command, DWORD argument)
{
    return pEncapsulator != nullptr ? pEncapsulator->SpecialCommand(dc, command, argument) : -4;
}

// A blank filler side that could not be written (a cancel, a spooler error) fails the
// document like any other page.
int32_t VirtualPrinter::EmitBlankPage(DeviceContext* dc)
{
    if (pEncapsulator == nullptr)
        return -4;
    const int32_t status = pEncapsulator->EmitBlankPage(dc);
    // Positive results are flattened to 0, so callers see either an error or plain success.
    return status < 0 ? status : 0;
}

int32_t VirtualPrinter::StartPage(DeviceContext* dc, PUBLICPAGEDATA* pd, WORD a, WORD b, WORD c)
{
    if (pRenderer == nullptr)
        return kVPNoJob;
    // Reset for each page, so the image header is tried again from the page's first band.
    dwHeaderDone = 0;
    const int32_t status = pEncapsulator->StartPageLog(dc, pd);
    return status < 0 ? status : pRenderer->StartPage(dc, pd, a, b, c);
}

int32_t VirtualPrinter::TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* pd)
{
    return pRenderer != nullptr ? pRenderer->TopOfPage(dc, pd) : kVPNoJob;
}

int32_t VirtualPrinter::SetGraphicsMode(DeviceContext* dc, PUBLICPAGEDATA* pd, BITMAP_OBJ* colour, WORD colourXDpi,
                                        WORD colourYDpi, BITMAP_OBJ* black, WORD blackXDpi, WORD blackYDpi)
{
    if (pRenderer == nullptr)
        return kVPNoJob;
    return pRenderer->SetGraphicsMode(dc, pd, colour, colourXDpi, colourYDpi, black, blackXDpi, blackYDpi);
}

void VirtualPrinter::CallImageHeader(DeviceContext* dc, SHORT x, SHORT y, BITMAP_OBJ* band, WORD xDpi, WORD yDpi,
                                     void* palette)
{
    // The image-header module is not part of the driver set: it is used only when present
    // beside the engine, and a missing one is not looked for again on this page.
    const HMODULE module = qx::module::LoadLibraryBeside(reinterpret_cast<const void*>(&ReadTestHeader),
                                                         u"QELTATHD.DLL");
    if (module == nullptr) {
        dwHeaderDone = 1;
        return;
    }
    const auto proc = reinterpret_cast<ImageHeaderProc>(GetProcAddress(module, "THDRImageHeader"));
    // A nonzero result leaves the mark clear, and the next band then loads the module and calls it
    // again. A missing function or a result of 0 ends the attempts for this page.
    if (proc == nullptr || proc(dc, x, y, band, xDpi, yDpi, palette, wTestHeader) == 0)
        dwHeaderDone = 1;
    FreeLibrary(module);
}

int32_t VirtualPrinter::ReceiveBitmaps(DeviceContext* dc, PUBLICPAGEDATA* pd, SHORT colourX, SHORT colourY,
                                       BITMAP_OBJ* colour, WORD colourXDpi, WORD colourYDpi, void* palette,
                                       SHORT blackX, SHORT blackY, BITMAP_OBJ* black, WORD blackXDpi,
                                       WORD blackYDpi, SHORT* nextY, SHORT* nextY2)
{
    if (pRenderer == nullptr)
        return kVPNoJob;
    // The band is the whole part of the vertical position divided by the resolution: 1300 at 600
    // dpi is band 2. Colour decides when it is present with a nonzero resolution, then black; with
    // neither it stays 0.
    WORD band = 0;
    if (colour != nullptr && colourYDpi != 0)
        band = static_cast<WORD>(colourY / colourYDpi);
    else if (black != nullptr && blackYDpi != 0)
        band = static_cast<WORD>(blackY / blackYDpi);
    const int32_t scale = pEncapsulator->SetBandScale(dc, band);
    if (scale < 0)
        return scale;
    // Runs before the renderer receives the bitmaps, and only for settings 1 and 2. The black
    // bitmap is preferred and goes without a palette.
    if ((wTestHeader == 1 || wTestHeader == 2) && dwHeaderDone == 0) {
        if (black != nullptr)
            CallImageHeader(dc, blackX, blackY, black, blackXDpi, blackYDpi, nullptr);
        else
            CallImageHeader(dc, colourX, colourY, colour, colourXDpi, colourYDpi, palette);
    }
    return pRenderer->ReceiveBitmaps(dc, pd, colourX, colourY, colour, colourXDpi, colourYDpi, palette, blackX,
                                     blackY, black, blackXDpi, blackYDpi, nextY, nextY2);
}

// The renderer takes the blank height first, then the encapsulator moves down by it. KVA devices
// stop after the renderer's part and get no move.
int32_t VirtualPrinter::ReceiveBlankBand(DeviceContext* dc, LONG height)
{
    if (pRenderer == nullptr)
        return kVPNoJob;
    const int32_t status = pRenderer->ReceiveBlankBand(dc, height);
    // A failed flush of the row the filter held (a cancel, a write error) ends the band here.
    if (status < 0 || pCapabilities->IsKVADevice())
        return status;
    return pEncapsulator->MoveVertical(dc, height);
}

int32_t VirtualPrinter::ReceiveText(DeviceContext* dc, TEXTLISTELM* text, SHORT count)
{
    return pRenderer != nullptr ? pRenderer->ReceiveText(dc, text, count) : kVPNoJob;
}

// Sets the page up at this point only for devices whose flags contain 0x80; for others it returns
// 0 without touching the encapsulator.
int32_t VirtualPrinter::PageScanComplete(DeviceContext* dc, PUBLICPAGEDATA* pd)
{
    EncapsulatorData data{};
    const LONG status = pCapabilities->GetEncapsulatorData(&data);
    if (status < 0)
        return status;
    return (data.dwDeviceFlags & kEncapFlagSetupAtScan) != 0 ? pEncapsulator->SetupPage(dc, pd) : 0;
}

int32_t VirtualPrinter::EndPage(DeviceContext* dc)
{
    if (pRenderer == nullptr)
        return kVPNoJob;
    // Both ends run even if rendering failed, so the page log opened in StartPage is closed. The
    // renderer's error takes precedence over the encapsulator's status.
    const int32_t rendered = pRenderer->EndPage(dc);
    const int32_t encapsulated = pEncapsulator->EndPageLog(dc);
    return rendered < 0 ? rendered : encapsulated;
}
