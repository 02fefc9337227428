#pragma once
// Standard input, output and error as the host finds them.

namespace qx::print {

// Each of descriptors 0 to 2 that is closed is opened on /dev/null, read-only, before anything
// else opens a file: a file opened later (a lock, a job) never takes its number and so never
// receives what is meant for the stream, and a write to a closed stream still fails.
void KeepStandardDescriptorsTaken();

// Whether standard output is open for writing.
bool StandardOutputWritable();

} // namespace qx::print
