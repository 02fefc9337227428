#pragma once
// Pictures of a printed job for a person to look at: each page read back from the printer's
// bytes as the printer reads them (ink levels, Gray coding undone), one picture of the page in
// colour and one per ink, at the colour resolution.
#include <filesystem>
#include <vector>

#include "inc/privdevmode.h"

namespace qx::print {

// Writes DIR/page<N>.png and DIR/page<N>-<ink>.png; returns the files written. `record` is
// the job's record (its sheet bounds the rows). Throws on a job that does not decode or a
// file that cannot be written.
std::vector<std::filesystem::path> WritePagePictures(const std::filesystem::path& jobFile, const PRIVDEVMODE& record,
                                                     const std::filesystem::path& directory);

} // namespace qx::print
