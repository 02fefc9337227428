// The three driver exports the engine binds by name, and the hook table.
#include <iterator>

#include "kmd/km_export.h"
#include "kmd/km_hooks.h"
#include "platform/win/last_error.h"

namespace {

// The cast drops each hook's signature, because the table holds all of them as PFN. The index
// alone tells the engine how to call the function, so a wrong pairing compiles and fails only when
// called.
template <class Function>
constexpr DRVFN Hook(ULONG index, Function* function)
{
    return DRVFN{index, reinterpret_cast<PFN>(function)};
}

// Static storage matters: DrvEnableDriver hands out a pointer to this array, not a copy.
DRVFN hookTable[] = {
    Hook(INDEX_DrvEnablePDEV, &DrvEnablePDEV),
    Hook(INDEX_DrvCompletePDEV, &DrvCompletePDEV),
    Hook(INDEX_DrvResetPDEV, &DrvResetPDEV),
    Hook(INDEX_DrvDisablePDEV, &DrvDisablePDEV),
    Hook(INDEX_DrvEnableSurface, &DrvEnableSurface),
    Hook(INDEX_DrvDisableSurface, &DrvDisableSurface),
    Hook(INDEX_DrvStartBanding, &DrvStartBanding),
    Hook(INDEX_DrvNextBand, &DrvNextBand),
    Hook(INDEX_DrvStartDoc, &DrvStartDoc),
    Hook(INDEX_DrvEndDoc, &DrvEndDoc),
    Hook(INDEX_DrvStartPage, &DrvStartPage),
    Hook(INDEX_DrvSendPage, &DrvSendPage),
    Hook(INDEX_DrvBitBlt, &DrvBitBlt),
    Hook(INDEX_DrvStretchBlt, &DrvStretchBlt),
    Hook(INDEX_DrvCopyBits, &DrvCopyBits),
    Hook(INDEX_DrvLineTo, &DrvLineTo),
    Hook(INDEX_DrvPaint, &DrvPaint),
    Hook(INDEX_DrvStrokePath, &DrvStrokePath),
    Hook(INDEX_DrvFillPath, &DrvFillPath),
    Hook(INDEX_DrvStrokeAndFillPath, &DrvStrokeAndFillPath),
    Hook(INDEX_DrvRealizeBrush, &DrvRealizeBrush),
    Hook(INDEX_DrvTextOut, &DrvTextOut),
    Hook(INDEX_DrvEscape, &DrvEscape),
};
// Adding or removing a hook stops the build here until the count is changed too.
static_assert(std::size(hookTable) == 23);


} // namespace

KM_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed)
{
    if (mode != DRVQUERY_USERMODE || needed == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *needed = sizeof(DWORD);
    // The needed size is already stored at this point, so a caller may ask with a null buffer,
    // read the size and call again.
    if (buffer == nullptr || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(buffer) = TRUE;
    return TRUE;
}

KM_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData)
{
    if (enableData == nullptr || size < sizeof(DRVENABLEDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Older engines are refused. Newer ones are accepted, but are still told the NT5 level below.
    if (engineVersion < DDI_DRIVER_VERSION_NT5) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    enableData->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    enableData->c = static_cast<ULONG>(std::size(hookTable));
    enableData->pdrvfn = hookTable;
    return TRUE;
}

// Nothing to release: the hook table is static, and each PDEV is freed through DrvDisablePDEV.
KM_EXPORT void DrvDisableDriver() {}
