#include "ddi/job_dialogs.h"

#include "ddi/dialogs/pen_warning_dialog.h"
#include "ddi/dialogs/user_presence.h"
#include "ddi/preview/preview_window.h"

#include <atomic>

namespace ddi {
namespace {

// Only a process with a user is asked anything; the print-time options are not shown yet.
class BuiltInDialogs final : public JobDialogs {
public:
    DialogAnswer PrintTimeOptions(DeviceContext*) override { return DialogAnswer::NotShown; }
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
