#pragma once
// The machine root's folders a job writes its files in, judged before it prints as a port's
// folder is: one that would keep them, or take none, is refused in words, and nothing is made
// or left there.
#include "tools/qxprint/output/output_places.h"

namespace qx::print {

// The folder of the road's temporary files (the render buffer's swap files), which every job
// makes and removes. Throws OutputError.
void CheckTemporaryFolder();

// The spool's folder of jobs, for a job made there: one without a port, or for standard
// output. Throws OutputError.
void CheckSpoolJobsFolder(const Port& port);

} // namespace qx::print
