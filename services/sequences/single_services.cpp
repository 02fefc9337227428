// The services of one step: colour calibration, test page, ink gauge, the information
// dialogs, opening an address, and the two entries that do nothing here.
#include "services/dialogs/service_dialogs.h"
#include "services/jobs/job_sender.h"
#include "services/model/service_record.h"
#include "services/model/toolbox_cap.h"
#include "services/module/svb_module.h"
#include "services/sequences/service_exports.h"

#include <array>
#include <cstring>

#include "platform/module/module.h"
#include "platform/shell/url_opener.h"

namespace qx::services {
namespace {

constexpr UINT kCalibrationJob = 132;
constexpr UINT kInkGaugeJob = 133;
constexpr UINT kTestPageJob = 139;
constexpr UINT kInfoCaption = 804;
constexpr UINT kHardwareText = 1669;
constexpr UINT kCommTestCaption = 1698;
constexpr WORD kTextFormBitmap = 2752;
constexpr WORD kHardwareFormBitmap = 18;
// Longest text of the communication test the dialog reads; the caller gives no length.
constexpr size_t kCommTestTextBound = 1024;

// The in-memory test page of kind 10: 600 zero bytes, the status request, two zero bytes.
std::array<BYTE, 612> StatusRequestJob()
{
    // The request fills bytes 600 to 609; the braces zero the whole array, so 610 and 611 need no
    // code of their own.
    std::array<BYTE, 612> job{};
    constexpr BYTE kRequest[] = {0x1B, '&', 'i', '5', 'W', 0x04, 0x9C, 0x00, 0x00, 0x00};
    std::memcpy(job.data() + 600, kRequest, sizeof kRequest);
    return job;
}

// The defaults are the bitmaps shown when the printer's record cannot be read.
struct HardwareBitmaps {
    WORD textForm = kTextFormBitmap;
    WORD hardwareForm = kHardwareFormBitmap;
};

HardwareBitmaps ReadHardwareBitmaps(const char* printer)
{
    // The record holds the text form's id first and the hardware form's second. The size goes in
    // as the room available, 8 bytes, and each id is cut to the 16 bits of a resource id.
    DWORD ids[2] = {};
    DWORD size = sizeof ids;
    if (!GetDataFromSPC(LookUpModel(printer).modelName.c_str(), kModelHardwareRecordId, ids, &size))
        return {};
    return {static_cast<WORD>(ids[0]), static_cast<WORD>(ids[1])};
}

int ShowInfo(HWND owner, DialogSlot slot, WORD picture, const std::string& text, UINT captionId)
{
    const HMODULE tre = LoadTreModule();
    if (!tre)
        return 0;
    // The caption is copied into a string of its own, so the module can be freed before the dialog
    // opens.
    const std::string caption = TreString(tre, captionId, kTreCaptionBytes);
    FreeLibrary(tre);
    // The object has to be in its slot before the dialog runs: RunServiceDialog is given only the
    // slot, and the picture travels in the object.
    ReplaceDialogObject(slot, std::make_unique<CToolboxInfoDlg>(picture));
    // Holds bare pointers into text and caption, which both stay alive until the dialog has
    // closed.
    const InfoText info{text.c_str(), caption.c_str()};
    RunServiceDialog(owner, kInfoDialog, slot, &info);
    return 1;
}

} // namespace
} // namespace qx::services

using namespace qx::services;

int CalibrateColor(LPCSTR printer, LPCSTR port, int, HWND owner)
{
    const ServiceTurn turn;
    if (!turn.Taken())
        return 0;
    LookUpModel(printer);
    // Any answer but the calibrate command skips the printing and the colour dialog, and the
    // function still returns 1. The result of sending the job is not checked, so the colour dialog
    // opens even when the job failed.
    if (Answer(RunServiceDialog(owner, kCalibrateIntroDialog, DialogSlot::CalibrateIntro, nullptr)) == kCalibrateCommand) {
        SendJobResource(printer, kCalibrationJob);
        const PrinterNames names{printer, port};
        RunServiceDialog(owner, kColorPairDialog, DialogSlot::ColorPair, &names);
    }
    return 1;
}

int PrintSelfTest(LPCSTR printer, LPCSTR, int, HWND owner)
{
    const ServiceTurn turn;
    if (!turn.Taken())
        return 0;
    const DWORD kind = LookUpModel(printer).record.TestPageKind();
    // Other kinds return before a dialog object is replaced or a dialog shown.
    if (kind != 8 && kind != 9 && kind != 10)
        return 0;
    const bool kind8 = kind == 8;
    // Kind 8 has its own texts and dialog; kinds 9 and 10 share the other pair and differ only in
    // the job they send.
    ReplaceDialogObject(DialogSlot::TestPage, kind8 ? std::make_unique<CTestPageDlg>(1542, 1537, 1541)
                                                    : std::make_unique<CTestPageDlg>(1576, 1577, 1541));
    const INT_PTR answer = RunServiceDialog(owner, kind8 ? kTestPageDialog : kTestPageDialogAlt, DialogSlot::TestPage, nullptr);
    // Kind 8 ends here whatever the answer, so it shows its dialog, sends nothing and returns 0.
    // For kinds 9 and 10 only OK goes on.
    if (Answer(answer) != kOkCommand || kind8)
        return 0;
    if (kind == 9)
        return SendJobResource(printer, kTestPageJob);
    const auto job = StatusRequestJob();
    return SendJobBuffer(printer, job.data(), static_cast<DWORD>(job.size()));
}

int PrintInkGauge(LPCSTR printer, LPCSTR, int, HWND)
{
    const ServiceTurn turn;
    if (!turn.Taken())
        return 0;
    return SendJobResource(printer, kInkGaugeJob) ? 1 : 0;
}

int DisplayHardwareInfo(LPCSTR printer, LPCSTR text, int length, HWND owner)
{
    const ServiceTurn turn;
    if (!turn.Taken())
        return 0;
    const HardwareBitmaps bitmaps = ReadHardwareBitmaps(printer);
    if (length > 0) {
        // The length is an upper bound, and a zero byte ends the text sooner: "abcdef" with length
        // 3 shows "abc". A null text opens the dialog with an empty one.
        const std::string given = text ? std::string(text, strnlen(text, static_cast<size_t>(length))) : "";
        ShowInfo(owner, DialogSlot::InfoCallerText, bitmaps.textForm, given, kInfoCaption);
        return 1;
    }
    // The module is loaded here for the hardware text alone and freed before ShowInfo, which loads
    // it again for the caption. The text survives because it is held in a string.
    const HMODULE tre = LoadTreModule();
    const std::string hardware = TreString(tre, kHardwareText, kTreStringBytes);
    if (tre) {
        FreeLibrary(tre);
        ShowInfo(owner, DialogSlot::InfoHardwareText, bitmaps.hardwareForm, hardware, kInfoCaption);
    }
    return 1;
}

int DisplayCommTestResult(LPCSTR printer, LPCSTR text, int flag, HWND owner)
{
    // No ServiceTurn is taken here, unlike in the other services that open a dialog, so the result
    // can be shown while one of them is still running.
    const HardwareBitmaps bitmaps = ReadHardwareBitmaps(printer);
    const std::string given = text ? std::string(text, strnlen(text, kCommTestTextBound)) : "";
    ShowInfo(owner, DialogSlot::InfoCallerText, flag ? bitmaps.textForm : bitmaps.hardwareForm, given,
             kCommTestCaption);
    return 1;
}

int LaunchUrlBrowser(LPCSTR address)
{
    // A null address is passed on as an empty one, which is refused, so the caller gets 0.
    return qx::shell::OpenUrl(address ? address : "") ? 1 : 0;
}

int DoCableTest(LPCSTR, LPCSTR, int, int, HWND) { return 1; }

void LaunchToolbox(HWND, HINSTANCE, LPSTR, int) {}
