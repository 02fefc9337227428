#pragma once
// Standard output as the host finds it.

namespace qx::print {

// Whether standard output is open for writing.
bool StandardOutputWritable();

} // namespace qx::print
