#pragma once
// The questions a job may put to the user when its first band arrives (print-time options,
// black-pen warning) and at its end (the print preview). A question that is not shown leaves
// the job as it stands.
#include "inc/device_context.h"

class Document;

namespace ddi {

enum class DialogAnswer { NotShown, Confirmed, Cancelled };

class JobDialogs {
public:
    virtual ~JobDialogs() = default;
    virtual DialogAnswer PrintTimeOptions(DeviceContext* dc) = 0;
    virtual DialogAnswer BlackPenWarning(DeviceContext* dc) = 0;
    // The complete document's pages before they print; Cancelled keeps them from printing.
    virtual DialogAnswer Preview(DeviceContext* dc, Document* document) = 0;
};

JobDialogs& CurrentJobDialogs();
// A test may answer in place of the user; null restores the built-in answers.
void SetJobDialogs(JobDialogs* dialogs);

} // namespace ddi
