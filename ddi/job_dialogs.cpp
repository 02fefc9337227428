#include "ddi/job_dialogs.h"

#include <atomic>

namespace ddi {
namespace {

class NoDialogs final : public JobDialogs {
public:
    DialogAnswer PrintTimeOptions(DeviceContext*) override { return DialogAnswer::NotShown; }
    DialogAnswer BlackPenWarning(DeviceContext*) override { return DialogAnswer::NotShown; }
    DialogAnswer Preview(DeviceContext*) override { return DialogAnswer::NotShown; }
};

NoDialogs noDialogs;
std::atomic<JobDialogs*> current{nullptr};

} // namespace

JobDialogs& CurrentJobDialogs()
{
    JobDialogs* dialogs = current.load();
    return dialogs != nullptr ? *dialogs : noDialogs;
}

void SetJobDialogs(JobDialogs* dialogs)
{
    current.store(dialogs);
}

} // namespace ddi
