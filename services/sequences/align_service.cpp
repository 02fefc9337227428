// Aligning the printheads: an introduction, the alignment page, the user's choice of the
// best pattern per set, the PML request that sets the values, and a page to check them.
#include "services/dialogs/service_dialogs.h"
#include "services/jobs/job_sender.h"
#include "services/model/service_record.h"
#include "services/module/svb_module.h"
#include "services/sequences/service_exports.h"

#include <array>
#include <cstring>

namespace qx::services {
namespace {

constexpr UINT kAlignPageJob = 140;
constexpr UINT kAlignCheckJob = 141;
constexpr UINT kAlignPageJobAlt = 134;
constexpr DWORD kAlignPmlJobBytes = 2048;

// One alignment run.
struct CAlignService {
    char printerName[kNameBytes] = {};
    char portName[kNameBytes] = {};
    AlignValues values;
    int step = 0;
    HWND owner = nullptr;
};

INT_PTR Run(CAlignService& run, WORD dialog, DialogSlot slot, void* data = nullptr)
{
    ++run.step;
    return RunServiceDialog(run.owner, dialog, slot, data);
}

// The buffer is sent at its full 2048 bytes however few the requests fill, so it has to start as
// zeros. When the requests cannot be built, nothing is sent.
void SendAlignmentValues(const CAlignService& run)
{
    std::array<BYTE, kAlignPmlJobBytes> job{};
    if (BuildAlignPmlJob(job.data(), kAlignPmlJobBytes, run.values))
        SendJobBuffer(run.printerName, job.data(), kAlignPmlJobBytes);
}

// A step runs only after the expected answer or a successful send, so an early return prints
// nothing more. The chosen values go out before the check page, which is there to show their
// effect.
void AlignWithSets(CAlignService& run)
{
    if (Answer(Run(run, kAlignIntroDialog, DialogSlot::AlignIntro)) != kAlignCommand)
        return;
    if (!SendJobResource(run.printerName, kAlignPageJob))
        return;
    if (Answer(Run(run, kAlignSetsDialog, DialogSlot::AlignSets, &run.values)) != kContinueCommand)
        return;
    SendAlignmentValues(run);
    if (!SendJobResource(run.printerName, kAlignCheckJob))
        return;
    Run(run, kAlignResultDialog, DialogSlot::AlignResult);
}

// This sequence has no dialog for the sets, so run.values is neither filled nor sent.
void AlignWithoutSets(CAlignService& run)
{
    if (Answer(Run(run, kAlignIntroDialogAlt, DialogSlot::AlignIntro)) != kAlignCommand)
        return;
    if (!SendJobResource(run.printerName, kAlignPageJobAlt))
        return;
    Run(run, kAlignResultDialogAlt, DialogSlot::AlignResult);
}

void CopyName(char (&target)[kNameBytes], LPCSTR source)
{
    // The target starts as zeros and its last byte is never written, so a name that is too long is
    // cut but still ends.
    if (source)
        std::strncpy(target, source, kNameBytes - 1);
}

} // namespace
} // namespace qx::services

using namespace qx::services;

int AlignPenService(LPCSTR printer, LPCSTR port, int, HWND owner)
{
    // Held until the function returns, dialogs included, so a call made while one of them is up
    // gets 0.
    const ServiceTurn turn;
    if (!turn.Taken())
        return 0;
    const ModelLookup model = LookUpModel(printer);
    auto run = std::make_unique<CAlignService>();
    CopyName(run->printerName, printer);
    CopyName(run->portName, port);
    run->owner = owner;
    // A model without a record has kind 0 and ends in the default case, before any dialog.
    switch (model.record.AlignmentKind()) {
    case 1:
    case 3:
    case 4: AlignWithSets(*run); break;
    case 2: AlignWithoutSets(*run); break;
    default: return 0;
    }
    // Tells whether the printer's own driver record was read, not how the dialogs ended:
    // cancelling still gives 1, and a run on the fallback model gives 0.
    return model.printerRead ? 1 : 0;
}
