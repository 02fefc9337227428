#pragma once
// The sheet a job prints on as the model's capability data gives it, for the pictures of the
// job: the pages' own paper, or the one the driver put in the record for a layout that prints
// on another (a booklet's, the sheet below an oversize page).
#include <optional>
#include <string>

#include "inc/capability_records.h"
#include "inc/privdevmode.h"

namespace qx::print {

// Paper `paper` (a DEVMODE code) as a plain job of `record`'s choices has it: in the record's
// dots, as the printer feeds it, with the margins the printer starts its raster at. The same
// for a page of either orientation: the driver turns a landscape page's raster, and the
// printer, told the same paper and sent to the same place, prints it where it prints a
// portrait page's. Nothing when the capability data cannot be reached or has no such paper.
std::optional<PAPERFORMAT> PrintedSheet(const std::u16string& printer, const PRIVDEVMODE& record, WORD paper);

} // namespace qx::print
