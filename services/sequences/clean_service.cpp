// Cleaning the printheads: up to three levels, each printing its cleaning job (with a
// nozzle-check page) and asking whether the next level is needed.
#include "services/dialogs/service_dialogs.h"
#include "services/jobs/job_sender.h"
#include "services/model/service_record.h"
#include "services/module/svb_module.h"
#include "services/sequences/service_exports.h"

#include <vector>


namespace qx::services {
namespace {

// Indexed by level, so the order is the order of printing. CleanOnceWithLeadIn also takes its job
// from here, by position: entry 1, job 130.
constexpr UINT kCleanJobs[] = {129, 130, 131};
constexpr UINT kCleanFinishJob = 144;
constexpr DWORD kLeadingZeros = 600;

struct CCleanService {
    const char* printerName;
    const char* portName;
    HWND owner;

    int Ask(WORD dialog, DialogSlot slot) const { return Answer(RunServiceDialog(owner, dialog, slot)); }

    // A failed job shows nothing and does not stop the cleaning.
    void Print(UINT job) const { SendJobResource(printerName, job); }
};

struct CleanStep {
    WORD dialog;
    DialogSlot slot;
    int answer;
};

constexpr CleanStep kSteps[] = {
    {kCleanFirstDialog, DialogSlot::CleanFirst, kLevel1Clean},
    {kCleanSecondDialog, DialogSlot::CleanSecond, kLevel2Clean},
    {kCleanThirdDialog, DialogSlot::CleanThird, kLevel3Clean},
};
// Must stay in the order of kSteps, since one level index picks from both. Only the dialog
// differs; the slot and the expected answer still come from kSteps.
constexpr WORD kAltDialogs[] = {kCleanFirstDialogAlt, kCleanSecondDialogAlt, kCleanThirdDialogAlt};

int CleanByLevels(const CCleanService& run, bool finishEachLevel, bool alternateDialogs)
{
    for (size_t level = 0; level < 3; ++level) {
        const CleanStep& step = kSteps[level];
        // Any other answer ends the cleaning before this level's job is sent. Accepting level 1
        // and declining level 2 prints job 129 alone and still returns 1.
        if (run.Ask(alternateDialogs ? kAltDialogs[level] : step.dialog, step.slot) != step.answer)
            return 1;
        run.Print(kCleanJobs[level]);
        // With this flag set, three accepted levels send 129, 144, 130, 144, 131, 144.
        if (finishEachLevel)
            run.Print(kCleanFinishJob);
    }
    // Reached only when all three levels were accepted; the answer is not used.
    run.Ask(alternateDialogs ? kCleanLastDialogAlt : kCleanLastDialog, DialogSlot::CleanLast);
    return 1;
}

// Job 130 after 600 zero bytes, sent as one job.
int CleanOnceWithLeadIn(const CCleanService& run)
{
    if (run.Ask(kCleanFirstDialogAlt, DialogSlot::CleanFirst) != kLevel1Clean)
        return 0;
    const std::span<const BYTE> job = StoredJobBytes(kCleanJobs[1]);
    // With no stored job nothing is sent, not even the zero bytes, but the closing dialog still
    // appears.
    if (!job.empty()) {
        std::vector<BYTE> bytes(kLeadingZeros, 0);
        bytes.insert(bytes.end(), job.begin(), job.end());
        SendJobBuffer(run.printerName, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    run.Ask(kCleanLastDialogAlt, DialogSlot::CleanLast);
    return 0;
}

} // namespace
} // namespace qx::services

using namespace qx::services;

int CleanPenService(LPCSTR printer, LPCSTR port, int, HWND owner)
{
    // Lives until the function returns, so the turn is held through every dialog and job below. A
    // service started from one of those dialogs finds it taken and returns 0.
    const ServiceTurn turn;
    if (!turn.Taken())
        return 0;
    const ModelLookup model = LookUpModel(printer);
    const CCleanService run{printer, port, owner};
    // The return value depends on the kind: kind 7 gives 0 even after its job is sent, the others
    // give 1 even when the user declines.
    switch (model.record.CleaningKind()) {
    case 6: return CleanByLevels(run, true, true);
    case 7: return CleanOnceWithLeadIn(run);
    default: return CleanByLevels(run, false, false);
    }
}
