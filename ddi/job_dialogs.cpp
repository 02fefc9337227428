#include "ddi/job_dialogs.h"

#include "ddi/dialogs/pen_warning_dialog.h"
#include "ddi/dialogs/user_presence.h"

#include <atomic>

namespace ddi {
namespace {

// Only a process with a user is asked anything; the print-time options and the preview are
// not shown yet.
class BuiltInDialogs final : public JobDialogs {
public:
    DialogAnswer PrintTimeOptions(DeviceContext*) override { return DialogAnswer::NotShown; }
    DialogAnswer BlackPenWarning(DeviceContext* dc) override
    {
        if (!ProcessHasUser())
            return DialogAnswer::NotShown;
        return ShowPenWarningDialog(dc) != 0 ? DialogAnswer::Confirmed : DialogAnswer::Cancelled;
    }
    DialogAnswer Preview(DeviceContext*) override { return DialogAnswer::NotShown; }
};

BuiltInDialogs builtInDialogs;
std::atomic<JobDialogs*> current{nullptr};

} // namespace

JobDialogs& CurrentJobDialogs()
{
    JobDialogs* dialogs = current.load();
    return dialogs != nullptr ? *dialogs : builtInDialogs;
}

void SetJobDialogs(JobDialogs* dialogs)
{
    current.store(dialogs);
}

} // namespace ddi
