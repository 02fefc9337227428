#pragma once
// What the print host tells a person of what it does without being asked: a machine root
// that lasts one run, the earlier pictures it removes, the copies it collates, the sheets a
// job takes.
#include <cstddef>
#include <ostream>
#include <string>

#include "tools/qxprint/job/job_sheets.h"
#include "tools/qxprint/output/page_pictures.h"
#include "tools/qxprint/print_options.h"

namespace qx::print {

// A note when the machine root was made for this run alone: a new one each run, left behind.
void TellOfRunRoot(std::ostream& err);

// A note of how many pictures of an earlier job RemoveEarlierPictures removed, if any.
void TellOfRemovedPictures(const PictureFolder& folder, std::ostream& err);

// A note when --no-collate is given for more than one copy of a job of `pages` pages printed
// on both sides, whose copies the driver collates; none for one page, whose copies come out
// the same either way.
void TellOfCollation(const JobOptions& job, size_t pages, std::ostream& err);

// " (6 sheets)", " (2 sheets, both sides)": the sheets a job prints on, where the line that
// says it printed names another number, `said` (its pages, or a poster's sheets), or where
// they print on both sides; empty otherwise.
std::string SheetsUnlessSaid(const JobSheets& printed, size_t said);

} // namespace qx::print
