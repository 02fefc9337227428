// dwOptions and the store-driven flags of a device context: the per-machine switches,
// offered only as far as the model's user-interface flags allow.
#include "common/c32/percis.h"
#include "common/csversion.h"
#include "engine/dc_create.h"
#include "engine/dc_devmode.h"
#include "inc/device_context.h"
#include "inc/vp_cap.h"

namespace qx::engine {
namespace {

// The first two bits only pick the default print-time choice; kUIPrintTimeChoices is a pair of
// bits, 0x4000 and 0x2000, and callers must test that both are set.
constexpr DWORD kUIDefaultPrintAtOnce = 0x1;
constexpr DWORD kUIDefaultPreview = 0x2;
constexpr DWORD kUIPrintTimeChoices = 0x6000;
constexpr DWORD kUISharpenAlt = 0x800;
constexpr DWORD kUISharpen = 0x1000;
constexpr DWORD kUIKestroFilter = 0x100000;
constexpr DWORD kUIShowWarning = 0x1000000;
constexpr DWORD kUISharpenThird = 0x10000000;

constexpr WORD kOptionsPreview = 2;
constexpr WORD kOptionsDialog = 3;

// Combines the mode bits with a number: the stored choice selects dialog, preview or neither, and
// any choice but 1 also brings in the PrtResume figure.
DWORD PrintTimeOptions(PerMachine& store, DWORD uiFlags)
{
    // With both default bits set, 1 wins over 2; with neither, the fallback is 3, the dialog.
    const WORD fallback = (uiFlags & kUIDefaultPrintAtOnce) ? 1 : (uiFlags & kUIDefaultPreview) ? 2 : 3;
    const WORD choice = store.RetrieveOrStoreWord(u"Options", fallback);
    DWORD options = choice == kOptionsDialog ? kDCOptionPrintDialog : choice == kOptionsPreview ? kDCOptionPreview : 0;
    // 60000 is 0xEA60, so either figure stays within the low 16 bits of the options. A stored
    // choice outside 1 to 3 sets no mode bit but still gets a figure.
    if (choice != 1)
        options |= store.RetrieveOrStoreWord(u"PrtResume", 1) != 0 ? 60 : 60000;
    return options;
}

DWORD SharpeningOptions(PerMachine& store, DWORD uiFlags)
{
    // Only Win9x consults the store, with 0 as the default; on other systems sharpening counts as
    // on.
    const bool on = CSGetOSVersion() == CSOSWin9x ? store.RetrieveOrStoreWord(u"ImageSharpening", 0) != 0 : true;
    DWORD options = 0;
    // The alternate flag shuts out the plain one when a model has both, and it alone reports the
    // off state with a bit of its own. The third flag below is judged separately.
    if (uiFlags & kUISharpenAlt)
        options |= on ? kDCOptionSharpenOnAlt : kDCOptionSharpenOffAlt;
    else if ((uiFlags & kUISharpen) && on)
        options |= kDCOptionSharpenOn;
    if ((uiFlags & kUISharpenThird) && on)
        options |= kDCOptionSharpenOnThird;
    return options;
}

// NDryTime and NShowDupDlg work inverted: 0 sets the option bit, so an empty store turns both
// options on.
DWORD SwitchOptions(PerMachine& store, DWORD uiFlags, DWORD fixBits)
{
    DWORD options = 0;
    if (store.RetrieveWord(u"NDryTime") == 0)
        options |= kDCOptionNoDryTime;
    if (store.RetrieveWord(u"NBidi") != 0)
        options |= kDCOptionBidi;
    if (store.RetrieveWord(u"FastTransDryTime") != 0)
        options |= kDCOptionFastTransDryTime;
    if (store.RetrieveWord(u"NShowDupDlg") == 0)
        options |= kDCOptionDuplexDialog;
    if (!(fixBits & kFixSkipPrintDialogs) && (uiFlags & kUIShowWarning) && store.RetrieveWord(u"ShowWarning") != 0)
        options |= kDCOptionShowWarning;
    return options;
}

} // namespace

// When the store can't be opened, flags and options keep the values they had on entry.
void ApplyMachineOptions(DeviceContext& dc, VPCapabilities& capabilities)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return;
    const DWORD fixBits = DevmodeField<DWORD>(dc, kDmAppFixBits);
    // Only a stored 1 turns this on; a 2 counts as off, and the application's fix bit overrides
    // the store.
    if (store.RetrieveOrStoreWord(u"JumboTechnology", 1) == 1 && !(fixBits & kFixJumboOff))
        dc.dwFlags |= kDCFlagJumboTechnology;
    if (store.RetrieveWord(u"ThickenLine") != 0)
        dc.dwFlags |= kDCFlagThickenLine;

    DWORD uiFlags = 0;
    capabilities.GetUIFlags(&uiFlags);
    DWORD options = 0;
    if (!(fixBits & kFixSkipPrintDialogs) && (uiFlags & kUIPrintTimeChoices) == kUIPrintTimeChoices)
        options |= PrintTimeOptions(store, uiFlags);
    if (uiFlags & kUIKestroFilter) {
        const WORD kestro = store.RetrieveOrStoreWord(u"KestroFilter", 1);
        options |= kestro == 1 ? kDCOptionKestroFilter1 : kestro == 2 ? kDCOptionKestroFilter2 : 0;
    }
    options |= SharpeningOptions(store, uiFlags) | SwitchOptions(store, uiFlags, fixBits);
    // Options are replaced as a whole, while the flags above are added to what the job settings
    // left.
    dc.dwOptions = options;
    dc.bSpareD = 0;
}

} // namespace qx::engine

// Returns -4 for a null pointer and -700 when the store fails or throws; in the latter case the
// answer is already FALSE.
extern "C" int32_t PenQueriesEnabled(BOOL* enabled)
{
    if (enabled == nullptr)
        return -4;
    *enabled = FALSE;
    try {
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        if (error != PerPrinterOK)
            return -700;
        *enabled = store.RetrieveOrStoreWord(u"PenQuery", 1) == 1 ? TRUE : FALSE;
        return 0;
    } catch (...) {
        return -700;
    }
}
