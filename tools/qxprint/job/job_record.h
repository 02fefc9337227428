#pragma once
// The job record as the spooler prepares it when an application creates its device context:
// the printer's own settings, the application's choices written into them, merged and laid
// out by the driver's user interface (its CREATEDCPRE document event).
#include <functional>
#include <optional>
#include <string>

#include "inc/privdevmode.h"

namespace qx::print {

using RecordChoices = std::function<void(PRIVDEVMODE&)>;

// Nullopt when the printer cannot be opened or its driver refuses the record.
std::optional<PRIVDEVMODE> PrepareJobRecord(const std::u16string& printer, const RecordChoices& choose);

} // namespace qx::print
