#pragma once
// The file-size limit a shell may set (ulimit -f): a write that would pass it fails, as a full
// disk's does, rather than ending the process with its temporaries left, and the job that
// stops there names the limit rather than the failure it caused.
#include <optional>
#include <string>

namespace qx::print {

// From now on a write past the file-size limit fails (EFBIG) and is noted; a handler of the
// signal it raises set before the program started (a debugging helper's) is kept, and the limit
// is then not told of. Call before any thread is started.
void NoteWritesPastFileSizeLimit();

// Once a write has met the limit: why the job stopped, naming the limit, and what to do.
std::optional<std::string> FileSizeLimitMet();

} // namespace qx::print
