#include "ddi/job_dialogs.h"

#include "ddi/dialogs/pen_warning_dialog.h"
#include "ddi/dialogs/print_time_dialog.h"
#include "ddi/dialogs/user_presence.h"
#include "ddi/preview/preview_window.h"

#include <atomic>

namespace ddi {
namespace {

// Only a process with a user is asked anything: a dialog nobody answers would cancel the job.
class BuiltInDialogs final : public JobDialogs {
public:
    // A dialog that could not be shown counts as confirmed: the job prints as it stands.
    DialogAnswer PrintTimeOptions(DeviceContext* dc) override
    {
        if (!ProcessHasUser())
            return DialogAnswer::NotShown;
        return ShowPrintTimeDialog(dc) != 0 ? DialogAnswer::Confirmed : DialogAnswer::Cancelled;
    }
    DialogAnswer BlackPenWarning(DeviceContext* dc) override
    {
        if (!ProcessHasUser())
            return DialogAnswer::NotShown;
        return ShowPenWarningDialog(dc) != 0 ? DialogAnswer::Confirmed : DialogAnswer::Cancelled;
    }
    DialogAnswer Preview(DeviceContext* dc, Document* document) override
    {
        switch (qx::preview::ShowPrintPreview(dc, document)) {
        case qx::preview::PreviewAnswer::Print:
            return DialogAnswer::Confirmed;
        case qx::preview::PreviewAnswer::Cancel:
            return DialogAnswer::Cancelled;
        default:
            return DialogAnswer::NotShown;
        }
    }
};

BuiltInDialogs builtInDialogs;
std::atomic<JobDialogs*> installedJobDialogs{nullptr};

} // namespace

JobDialogs& CurrentJobDialogs()
{
    JobDialogs* dialogs = installedJobDialogs.load();
    return dialogs != nullptr ? *dialogs : builtInDialogs;
}

void SetJobDialogs(JobDialogs* dialogs)
{
    installedJobDialogs.store(dialogs);
}

} // namespace ddi
