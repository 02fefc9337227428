// The machine-wide print-time options the sheet shows beside the job settings, the black
// pen state, the status-port test and the Quick Set marker at apply.
#include "ui/sheet/settings_sheet.h"

#include "common/c32/csosinfo.h"
#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "common/c32/cstoolbox.h"
#include "common/c32/percis.h"
#include "common/csstring.h"
#include "ui/driverui/capability_access.h"
#include "ui/kit/monitor_client.h"

namespace {

// Moves the machine-wide options between a PerMachine store and the sheet's controls, or to and
// from a packed flag word. The two readers share DefaultOptions, so controls and flag word start
// from the same choice. On apply, OnApply calls CheckQuickSetName first and later
// WriteStatusOptions and SavePenState, which needs the settings already updated from the controls.
// IsStatusPortUsable stands apart and only answers a question about the port.
constexpr DWORD kFlagStatusPort = 0x800000;
constexpr DWORD kFlagShowWarning = 0x1000000;
constexpr int kQuickSetNameChars = 256;

// Bit 0 wins over bit 1: flags 3 or 1 give 1, flags 2 give 2, and flags with neither bit give 3.
WORD DefaultOptions(DWORD uiFlags) { return (uiFlags & 1) != 0 ? 1 : (uiFlags & 2) != 0 ? 2 : 3; }

} // namespace

// Returns 0 with the controls untouched when the store does not open, otherwise 1.
int CSettingsSheet::ReadStatusOptions(int reset)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return 0;
    SheetControls& c = controls_;
    // StartOptionsFromStore sets the chosen option to 1 and does not itself zero its neighbours,
    // so a reset clears them all first.
    if (reset)
        for (CControl* control : std::initializer_list<CControl*>{&c.option9141, &c.option9142, &c.option9143,
                                                                  &c.option9144, &c.printerMessages9146,
                                                                  &c.statusMonitor9147})
            control->SetValue(0);
    if (IsClass(1, 0))
        StartOptionsFromStore(store, reset);
    c.printerMessages9146.SetValue(store.RetrieveOrStoreWord(u"DispPrinterMsg", 1) != 0 ? 1 : 0);
    if (reset)
        c.printerMessages9146.UpdateDisplay();
    // The default is 0 for class (0,2) and 1 for the rest. A stored word other than 0 or 1, say 5,
    // is shown as 1.
    const WORD showStatus = store.RetrieveOrStoreWord(u"ShowStatus", IsClass(0, 2) ? 0 : 1);
    c.statusMonitor9147.SetValue(showStatus != 0 ? 1 : 0);
    // A missing toolbox only disables the control. Its value is still loaded, and
    // WriteStatusOptions reads it back without looking at the enabled state.
    c.statusMonitor9147.SetEnabled(IsToolboxInstalled() ? 1 : 0);
    if (reset)
        c.statusMonitor9147.UpdateDisplay();
    return 1;
}

// Class (1,0) shows what a job does as it starts, and whether printing resumes by itself.
void CSettingsSheet::StartOptionsFromStore(PerMachine& store, int reset)
{
    SheetControls& c = controls_;
    // Any other stored value, say 7, selects none of the three. If none is then chosen,
    // WriteStatusOptions stores 3.
    switch (store.RetrieveOrStoreWord(u"Options", DefaultOptions(uiFlags_))) {
    case 1:
        c.option9141.SetValue(1);
        break;
    case 2:
        c.option9142.SetValue(1);
        break;
    case 3:
        c.option9143.SetValue(1);
        break;
    default:
        break;
    }
    // Comes after the switch, because the member values must be in place by then.
    c.option9140.UpdateFromMembers();
    c.option9144.SetValue(store.RetrieveOrStoreWord(u"PrtResume", 1) != 0 ? 1 : 0);
    if (reset)
        c.option9144.UpdateDisplay();
}

int CSettingsSheet::WriteStatusOptions()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return 0;
    // The array starts zeroed and the loop stops at the first zero or at 10, so ids 3700, 3702, 0
    // give a count of 2. The result becomes pageCount_, the bound the page code checks its indexes
    // against.
    WORD ids[11] = {};
    capabilities_->GetPageIds(ids);
    short count = 0;
    while (count < 10 && ids[count] != 0)
        ++count;
    pageCount_ = count;
    SheetControls& c = controls_;
    if (IsClass(1, 0)) {
        // 3 is the fallback: it is stored when 9143 is chosen and also when no option is.
        store.StoreWord(u"Options", c.option9141.GetValue() == 1 ? 1 : c.option9142.GetValue() == 1 ? 2 : 3);
        store.StoreWord(u"PrtResume", c.option9144.GetValue() == 1 ? 1 : 0);
    }
    if (IsClass(0, 5))
        store.StoreWord(u"ShowWarning", c.warning9553.GetValue() == 1 ? 1 : 0);
    store.StoreWord(u"DispPrinterMsg", c.printerMessages9146.GetValue() == 1 ? 1 : 0);
    store.StoreWord(u"ShowStatus", c.statusMonitor9147.GetValue() == 1 ? 1 : 0);
    return 1;
}

// Packs the options into bits: Options 1, 2 or 3 becomes 0x01, 0x02 or 0x04, PrtResume 0x08 and
// ShowWarning 0x10. Options 2 with PrtResume 1 and no warning gives 0x0A.
void CSettingsSheet::GetOptionFlags(int* out)
{
    if (!out)
        return;
    *out = 0;
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    switch (store.RetrieveOrStoreWord(u"Options", DefaultOptions(uiFlags_))) {
    case 1:
        *out |= 0x01;
        break;
    case 2:
        *out |= 0x02;
        break;
    case 3:
        *out |= 0x04;
        break;
    default:
        break;
    }
    if (store.RetrieveOrStoreWord(u"PrtResume", 1) != 0)
        *out |= 0x08;
    // Without the flag the store is not asked and 0x10 stays clear, whatever word is stored.
    if ((uiFlags_ & kFlagShowWarning) != 0 && store.RetrieveOrStoreWord(u"ShowWarning", 1) != 0)
        *out |= 0x10;
}

// Reverses GetOptionFlags: 0x0A stores Options 2, PrtResume 1 and ShowWarning 0. Bit 0x04 is not
// tested, since anything without 0x01 or 0x02 becomes 3. Unlike WriteStatusOptions, it writes all
// three words for every class.
void CSettingsSheet::StoreOptionFlags(int flags)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return;
    store.StoreWord(u"Options", (flags & 0x01) != 0 ? 1 : (flags & 0x02) != 0 ? 2 : 3);
    store.StoreWord(u"PrtResume", (flags & 0x08) != 0 ? 1 : 0);
    store.StoreWord(u"ShowWarning", (flags & 0x10) != 0 ? 1 : 0);
}

int CSettingsSheet::SavePenState()
{
    if (!IsClass(0, 5))
        return 1;
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // Taken from the settings, not from a control, so SettingsFromControls must have run before;
    // OnApply keeps that order.
    const WORD pen = (settings_->priv.pdmFlags & 0x0800) != 0 ? 1 : 0;
    store.StoreWord(u"Black Pen", pen);
    store.StoreWord(u"Pen Cache", pen);
    return 1;
}

// Features that talk to the printer through its status port need a port that answers.
int CSettingsSheet::IsStatusPortUsable(DWORD uiFlags)
{
    if ((uiFlags & kFlagStatusPort) == 0)
        return 1;
    if (CSIsVersionNTTerminalServer())
        return 0;
    PerPrinterErr error = PerPrinterOK;
    std::unique_ptr<CSPerPrinter> identity;
    // An open printer handle is preferred; the port and printer names in the settings serve when
    // there is none.
    if (printer_)
        identity = std::make_unique<CSPerPrinter>(error, printer_);
    else
        identity = std::make_unique<CSPerPrinter>(error, settings_->ssPortName, settings_->ssPrinterName);
    // A printer that cannot be identified counts as usable, so the feature is not refused on a
    // failed lookup.
    if (error != PerPrinterOK)
        return 1;
    const DWORD type = CSGetPrinterPortType(*identity);
    return type == 1 || type == 4 ? 1 : 0;
}

// A Quick Set combo still showing "Untitled" means the settings no longer come from a set.
void CSettingsSheet::CheckQuickSetName()
{
    WCHAR shown[kQuickSetNameChars] = {};
    if (window_)
        GetDlgItemTextW(window_, kQuickSetComboItem, shown, kQuickSetNameChars - 1);
    // The preset text keeps the comparison below working when there is no monitor_ to load the
    // string from.
    WCHAR untitled[kQuickSetNameChars] = u"Untitled";
    if (monitor_)
        monitor_->LoadString(1389, untitled, kQuickSetNameChars - 1);
    // OnApply gets here for every page that hears the apply, before it picks the one that does the
    // work. Clearing the marker again changes nothing.
    if (CSiStrcmp(shown, untitled) == 0)
        settings_->priv.pdmQuickSetMarker = 0;
}
