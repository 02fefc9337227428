#pragma once
// The document open on a printer handle.
#include "platform/spool/spool_call.h"

namespace qx::spool {

// Ends the handle's document without its bytes landing: the job row and the bytes go.
void DropJob(PrinterHandle& printer);

} // namespace qx::spool
