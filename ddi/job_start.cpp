// The start-of-document packet: the job's device context, job data and first page, the
// binding to the printer's virtual printer (a free port of a pooled printer), and the busy
// mark; with the restart flag, the job rebuilt from a new DEVMODE in mid-document.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/c32/csmutex.h"
#include "common/c32/csosinfo.h"
#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"
#include "ddi/ddi_handlers.h"
#include "ddi/ddi_page.h"
#include "ddi/ime_module.h"
#include "ddi/packet_reader.h"
#include "ddi/page_layout.h"
#include "inc/ddi_profiler.h"
#include "inc/km_packets.h"
#include "inc/vp_registry.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/sync/thread.h"

namespace ddi {
namespace {

// Four leading bytes, the 1508-byte DEVMODE and a four-byte restart flag: 4 + 1508 + 4 = 1516.
constexpr DWORD kStartDocPacketSize = 1516;
constexpr DWORD kDevmodeSize = 1508;
constexpr DWORD kNameChars = 257;
constexpr DWORD kDocNameAt = 964;
constexpr DWORD kDocNameChars = 255;
constexpr DWORD kRemapAt = 942;
constexpr DWORD kQualityAt = 225;
constexpr DWORD kMediaAt = 227;
constexpr DWORD kColourModeAt = 231;
constexpr DWORD kOrientationAt = 76;
constexpr DWORD kPaperSizeAt = 78;
constexpr DWORD kCopiesAt = 86;
constexpr WORD kModeNewJob = 1;
constexpr WORD kModeRestart = 16;

using Devmode = std::array<BYTE, kDevmodeSize>;

// Copies byte by byte because some offsets, such as 225 and 227, are odd and a direct WORD access
// would be misaligned. The caller must keep the offset plus the size of T within the 1508 bytes.
template <class T>
T Get(const Devmode& dm, DWORD at)
{
    T value;
    std::memcpy(&value, dm.data() + at, sizeof value);
    return value;
}

template <class T>
void Put(Devmode& dm, DWORD at, T value)
{
    std::memcpy(dm.data() + at, &value, sizeof value);
}

// "lower_spool_priority" under the driver's debug key lowers the process to idle priority
// until the job ends.
void LowerPriorityWhenAsked()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\velmora\\kv printers\\debug", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG read = RegQueryValueExW(key, u"lower_spool_priority", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value),
                                       &size);
    RegCloseKey(key);
    // The priority belongs to the whole process, so other work in it slows down too until
    // DDIDisableJob sets it back to normal.
    if (read == ERROR_SUCCESS && value != 0)
        SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS);
}

// Info must be the structure that belongs to the level, since the returned block is cast to it
// unchecked.
template <class Info>
std::u16string AskPrinterName(HANDLE printer, DWORD level, DWORD cap)
{
    DWORD needed = 0;
    // The first call has no buffer and just tells how many bytes are needed.
    GetPrinterW(printer, level, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    // The cap bounds the allocation. If the printer needs clearly more than that, the second call
    // fails and the name comes back empty, which sends the caller to its next source.
    std::vector<BYTE> block(std::min(needed, cap) + sizeof(Info));
    if (!GetPrinterW(printer, level, block.data(), static_cast<DWORD>(block.size()), &needed))
        return {};
    const auto* info = reinterpret_cast<const Info*>(block.data());
    return info->pPrinterName != nullptr ? std::u16string(info->pPrinterName).substr(0, kNameChars - 1) : std::u16string();
}

// Tries level 5, then level 2, and last the device name at the start of the DEVMODE. That field
// holds 32 characters and may lack a terminator, so the loop is bounded as well as stopping at
// zero.
std::u16string PrinterName(HANDLE printer, const Devmode& dm)
{
    std::u16string name = AskPrinterName<PRINTER_INFO_5W>(printer, 5, 1000);
    if (name.empty())
        name = AskPrinterName<PRINTER_INFO_2W>(printer, 2, 4096);
    if (name.empty()) {
        for (DWORD i = 0; i < 32; ++i) {
            const WCHAR c = Get<WCHAR>(dm, 2 * i);
            if (c == 0)
                break;
            name.push_back(c);
        }
    }
    return name;
}

// The values are matched to DCJOBFIELDS by position, so their order here must follow that type.
DCJOBFIELDS JobFields(const Devmode& dm)
{
    return {Get<WORD>(dm, 100), Get<WORD>(dm, 92), Get<WORD>(dm, kPaperSizeAt), Get<WORD>(dm, kOrientationAt),
            Get<WORD>(dm, 88), Get<WORD>(dm, 94), Get<WORD>(dm, kCopiesAt)};
}

// Acts only when the remap word is 1 and the paper is in the table. Paper 9 then becomes 276 and
// the spool option is dropped; paper 5 leaves both as they were.
void RemapPaper(Devmode& dm)
{
    if (Get<WORD>(dm, kRemapAt) != 1)
        return;
    WORD paper = Get<WORD>(dm, kPaperSizeAt);
    switch (paper) {
    case 1: paper = 275; break;
    case 3:
    case 4: paper = 293; break;
    case 8: paper = 287; break;
    case 9: paper = 276; break;
    default: return;
    }
    Put(dm, kPaperSizeAt, paper);
    Put(dm, kOptionFlagsAt, static_cast<WORD>(Get<WORD>(dm, kOptionFlagsAt) & ~kOptionSpool));
}

// The first free port of a pooled printer is selected; -15 when every port is in use.
int32_t SelectFreePort(CSPerPrinter& printer)
{
    std::vector<WCHAR> current(CSPortNameChars, 0);
    std::vector<WCHAR> next(CSPortNameChars, 0);
    const DWORD ports = printer.PortCount();
    DWORD seen = 0;
    BOOL found = printer.FindFirstPort(current.data(), CSPortNameChars);
    while (found) {
        // Ends the search even if the port enumeration runs in a circle: with 3 ports, a fourth
        // round gives up.
        if (++seen > ports)
            return kDDIPortsBusy;
        printer.SelectPooledPort(current.data());
        // In use: a job of this process holds the port, or a job of another process does.
        VirtualPrinter* vp = nullptr;
        // The port is free when this process has no virtual printer for it and no busy mark is
        // set. Both checks look at the port selected just above, so the selection must come first.
        if (VPFindPointer(&printer, &vp) != 0 && !VPIsVPBusy(&printer))
            return 0;
        // An empty next name, or the same name again, also means that the list is at its end.
        if (!printer.FindNextPort(current.data(), next.data(), CSPortNameChars) || next[0] == 0 ||
            std::u16string_view(next.data()) == std::u16string_view(current.data()))
            return kDDIPortsBusy;
        // Clearing first removes the tail of a longer old name and leaves a terminator after the
        // 255 characters copied.
        std::fill(current.begin(), current.end(), 0);
        std::copy_n(next.begin(), 255, current.begin());
    }
    return 0;
}

// The spooler's document name of the job, when it has one.
void TakeSpoolerDocumentName(const DeviceContext* dc, CSPerPrinter& printer, Devmode& dm)
{
    if (!CSIsVersionNT5())
        return;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.GetCStr(CSPerPrinterFriendlyName), &handle, nullptr))
        return;
    DWORD needed = 0;
    GetJobW(handle, dc->dwJobId, 1, nullptr, 0, &needed);
    // At least one whole structure is allocated, even when the spooler reports a smaller size.
    std::vector<BYTE> block(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
    if (needed != 0 && GetJobW(handle, dc->dwJobId, 1, block.data(), static_cast<DWORD>(block.size()), &needed)) {
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(block.data());
        if (info->pDocument != nullptr) {
            const std::u16string name = std::u16string(info->pDocument).substr(0, kDocNameChars);
            // Writes the full 256 characters, so that zeros cover what is left of the old name.
            // The name is cut to 255, which makes the last one the terminator.
            for (DWORD i = 0; i <= kDocNameChars; ++i)
                Put<WCHAR>(dm, kDocNameAt + 2 * i, i < name.size() ? name[i] : WCHAR{0});
        }
    }
    ClosePrinter(handle);
}

void CopyDocumentName(DeviceContext* dc, const Devmode& dm)
{
    const size_t chars = std::size(dc->szDocName) - 1;
    for (size_t i = 0; i < chars; ++i)
        dc->szDocName[i] = Get<WCHAR>(dm, kDocNameAt + static_cast<DWORD>(2 * i));
    dc->szDocName[chars] = 0;
}

// The order matters: a pooled printer gets its port first, because the closing lookup asks about
// the port then selected. The document name is put into the DEVMODE before it is copied to the
// device context.
int32_t PrepareNewJob(DeviceContext* dc, CSPerPrinter& printer, Devmode& dm)
{
    DDISpoolJobState* state = JobStateOf(dc);
    state->pooledPrinter = printer.IsPrinterPooled() ? 1 : 0;
    if (state->pooledPrinter != 0) {
        if (!DDIBidiSetting(&state->bidiWord))
            return kDDIFault;
        if (const int32_t status = SelectFreePort(printer); status != 0)
            return status;
    }
    TakeSpoolerDocumentName(dc, printer, dm);
    CopyDocumentName(dc, dm);
    VirtualPrinter* vp = nullptr;
    // Finding a virtual printer means that a job of this process already holds the port, so a new
    // job is refused. For a printer that is not pooled this is the one check of that kind.
    return VPFindPointer(&printer, &vp) == 0 ? kDDIPortsBusy : 0;
}

// Values that a restart carries across DCCreate, which runs on the same device context and would
// otherwise leave the new DEVMODE's values in them.
struct RestartKeeps {
    DWORD options;
    DWORD largest[2];
    WORD duplex;
    DWORD spoolMode;
};

// The job's page and the two pointers in the device context must change together, or later code
// would work on the data of a page that has been deleted.
void MakeCurrentPage(DeviceContext* dc, DDIJobData& job, DDIPage* page)
{
    job.currentPage = page;
    dc->pCurrentPage = page;
    dc->pPageData = page != nullptr ? &page->pageData : nullptr;
}

} // namespace

// With a null result this just tells whether the machine settings can be opened.
BOOL DDIBidiSetting(WORD* result)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return FALSE;
    if (result != nullptr)
        *result = store.RetrieveWord(u"Bidi");
    return TRUE;
}

// The hook starts out empty, with no module and no routines. The job data must exist by then, so
// NewJob calls this after DDICreateDC.
int32_t DDIAllocImageHook(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr)
        return kDDIFault;
    job->codecHook = new (std::nothrow) ImageCodecHook{};
    return job->codecHook != nullptr ? 0 : kDDINoMemory;
}

// Serves both a new job and a restart in mid-document. A new job first binds a port, then gets its
// job data and a first page; a restart keeps those and has just the context and the page data
// rebuilt. The DEVMODE is changed in place, and its remapped paper is what the job fields carry.
int32_t DDICreateDC(DeviceContext* dc, Devmode& dm, WORD mode, CSPerPrinter& printer)
{
    PUBLICPAGEDATA local{};
    RemapPaper(dm);
    const DCJOBFIELDS fields = JobFields(dm);
    const bool restart = (mode & kModeRestart) != 0;
    if (!restart) {
        if (const int32_t status = PrepareNewJob(dc, printer, dm); status != 0)
            return status;
    }
    if ((Get<WORD>(dm, kMediaAt) & 0xFF) == 5)
        Put(dm, kOptionFlagsAt, static_cast<WORD>(Get<WORD>(dm, kOptionFlagsAt) | kOptionMirror));
    // Must be read before DCCreate, which works on this same context.
    const RestartKeeps keeps{dc->dwOptions, {dc->adwBackEnd1583[0], dc->adwBackEnd1583[1]}, dc->wDuplex, dc->dwSpoolMode};
    int32_t status = DCCreate(mode | kDCCreateDirectCapabilities, kDCFinishReturn, dc, &printer, dm.data() + 239,
                              &fields, dm.data() + 224);
    if (status < 0)
        return status;
    if (restart) {
        dc->dwOptions = keeps.options;
        dc->adwBackEnd1583[0] = keeps.largest[0];
        dc->adwBackEnd1583[1] = keeps.largest[1];
        dc->wDuplex = keeps.duplex;
        dc->dwSpoolMode = keeps.spoolMode;
    }
    status = InitPageData(dc, dm.data() + 224, &fields, &local);
    if (status < 0)
        return status;
    if (!restart) {
        dc->pJobData = new (std::nothrow) DDIJobData();
        if (dc->pJobData == nullptr)
            return kDDINoMemory;
        int32_t created = 0;
        DDIPage* first = new (std::nothrow) DDIPage(dc, 0, nullptr, &created);
        if (first == nullptr)
            return kDDINoMemory;
        // The page is handed to the job before its status is looked at, so a page whose
        // constructor failed still has an owner.
        dc->pJobData->currentPage = first;
        status = created;
    }
    DDIJobData& job = *dc->pJobData;
    if (job.currentPage == nullptr)
        return kDDIFault;
    // The assignment below replaces the whole structure, so the page's existing scan info pointer
    // is carried over first or it would be lost.
    if (restart)
        local.pPageScanInfo = job.currentPage->pageData.pPageScanInfo;
    job.currentPage->pageData = local;
    MakeCurrentPage(dc, job, job.currentPage);
    return status;
}

namespace {

// A fresh page replaces the current one.
int32_t SwapCurrentPage(DeviceContext* dc, WORD number)
{
    DDIJobData& job = *dc->pJobData;
    int32_t status = 0;
    // The new page is built from the current one, so the old page can be closed and deleted only
    // afterwards. If memory runs out, the old page stays current.
    DDIPage* page = new (std::nothrow) DDIPage(dc, number, job.currentPage, &status);
    if (page == nullptr)
        return kDDINoMemory;
    if (DDIPage* old = job.currentPage) {
        old->ClosePage(dc, 0);
        delete old;
    }
    MakeCurrentPage(dc, job, page);
    // The new page is already current here even when its constructor reported a failure.
    return status;
}

// Applies a new DEVMODE to a running job. Under the layouts tested here, once pages have been
// counted, the paper size is held to that of the job and only a change of orientation leads to a
// rebuild.
int32_t Restart(DeviceContext* dc, Devmode& dm, CSPerPrinter& printer)
{
    if (dc->pJobData == nullptr || dc->pPageData == nullptr)
        return kDDIFault;
    WORD sheets = 1;
    const WORD layout = LayoutWord(*dc);
    if ((layout & 0x34) != 0 && dc->wPageCount > 0) {
        if ((layout & kLayoutPagesPerSheet) != 0)
            sheets = SheetPages(dc);
        if (Get<WORD>(dm, kPaperSizeAt) != dc->wPaperSize)
            Put(dm, kPaperSizeAt, dc->wPaperSize);
        // Nothing that matters to the sheet has changed, so the current context and page stay as
        // they are.
        if (Get<WORD>(dm, kOrientationAt) == dc->pPageData->wOrientation)
            return 0;
        // The sheet begun under the old orientation is finished before the context changes.
        if (layout == kLayoutPagesPerSheet)
            DDIEndLayoutSheet(dc, 0);
    }
    if ((AppFix(*dc) & kFixKeepCopies) != 0)
        Put(dm, kCopiesAt, dc->wCopies);
    if ((dc->dwOptions & kDCOptionPrintDialog) != 0 && (dc->dwOptions & 0x4000000) != 0) {
        const WORD colourMode = dc->pPageData->abPrivate.wColorMode;
        // Bit 8 wins over bit 2: a colour mode of 10 gives 8, 3 gives 2, and 1 gives 0.
        Put<WORD>(dm, kColourModeAt, (colourMode & 8) != 0 ? 8 : (colourMode & 2) != 0 ? 2 : 0);
        Put(dm, kQualityAt, dc->pPageData->abPrivate.wQuality);
        Put(dm, kMediaAt, dc->pPageData->abPrivate.wMediaId);
        Put(dm, kCopiesAt, dc->wCopies);
    }
    int32_t status = DDICreateDC(dc, dm, kModeRestart, printer);
    if (status < 0)
        return status;
    // Pages are counted in sheets here: with 4 to a sheet and 5 pages so far, the new page is
    // number 5 / 4 + 1 = 2. Without that layout, 5 pages give number 6.
    status = SwapCurrentPage(dc, static_cast<WORD>(dc->wPageCount / sheets + 1));
    return status < 0 ? status : DDIResetPageState(dc);
}

// The device context comes first because the later steps need its job data, which DDICreateDC
// allocates. The page made there is numbered 0 and is replaced by page 1 near the end.
int32_t NewJob(DeviceContext* dc, Devmode& dm, CSPerPrinter& printer)
{
    int32_t status = DDICreateDC(dc, dm, kModeNewJob, printer);
    if (status >= 0)
        status = DCGetVP(dc);
    if (status >= 0) {
        dc->wPageCount = 0;
        status = DDIResetJobState(dc);
    }
    if (status >= 0)
        status = DDIAllocImageHook(dc);
    if (status < 0)
        return status;
    DDIJobData& job = *dc->pJobData;
    if (job.ime == nullptr) {
        job.ime = new (std::nothrow) ImeModule();
        // The result is ignored, since a job without the module goes on unenhanced.
        if (job.ime != nullptr)
            job.ime->Load();
    }
    DDISpoolJobState& state = *JobStateOf(dc);
    if (state.brushList == nullptr)
        state.brushList = new (std::nothrow) List();
    if (state.brushList == nullptr)
        return kDDINoMemory;
    status = SwapCurrentPage(dc, 1);
    // Other failures go on to the busy mark and are returned after it; DDIStartDoc then clears the
    // mark again.
    if (status == kDDINoMemory)
        return status;
    VPSetVPBusy(dc->pPrinter);
    return status;
}

} // namespace

// Reads the packet, opens the printer by name and either starts a job or restarts the current one.
// Failures end up in lLastError with a FALSE result.
BOOL DDIStartDoc(DeviceContext* dc)
{
    LowerPriorityWhenAsked();
    const std::span<const BYTE> packet = PacketBytesLeft(dc);
    Devmode dm{};
    DWORD restartFlag = 0;
    // The DEVMODE and flag are copied out before KMReadPacket is called. A shorter packet leaves
    // both zero, and its fate rests on the status of that call.
    if (packet.size() >= kStartDocPacketSize) {
        std::memcpy(dm.data(), packet.data() + 4, kDevmodeSize);
        std::memcpy(&restartFlag, packet.data() + 4 + kDevmodeSize, sizeof restartFlag);
    }
    int32_t status = KMReadPacket(dc, kStartDocPacketSize);
    if (status >= 0) {
        const std::u16string name = PrinterName(JobStateOf(dc)->hPrinter, dm);
        PerPrinterErr error = PerPrinterOK;
        CSPerPrinter printer(error, u"", name.c_str(), JobStateOf(dc)->hPrinter);
        if (error != PerPrinterOK || !printer.IsCSPerPrinter())
            status = kDDIFault;
        else
            status = restartFlag != 0 ? Restart(dc, dm, printer) : NewJob(dc, dm, printer);
    }
    if (status >= 0)
        return TRUE;
    // When the ports are busy the mark belongs to another job, and clearing it would offer that
    // job's port as free.
    if (status != kDDIPortsBusy && dc->pPrinter != nullptr)
        VPSetVPNotBusy(dc->pPrinter);
    dc->lLastError = status;
    return FALSE;
}

// Takes the packet's single DWORD and does no page work.
BOOL DDIStartPage(DeviceContext* dc)
{
    return KMReadPacket(dc, sizeof(DWORD)) >= 0 ? TRUE : FALSE;
}

BOOL StartDocLocked(DeviceContext* dc)
{
    DDIProfiler::ReadSettings();
    // Finding a free port and marking it busy must happen as one step, or two jobs starting
    // together could choose the same port.
    CSMutex mutex(u"QELTAStartDoc");
    if (mutex.Aquire() != 0)
        return FALSE;
    BOOL result = FALSE;
    try {
        result = DDIStartDoc(dc);
    } catch (...) {
        // The mutex is released before the exception goes on, so a failed start does not keep
        // later jobs waiting.
        mutex.Release();
        throw;
    }
    mutex.Release();
    return result;
}

} // namespace ddi
