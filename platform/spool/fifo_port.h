#pragma once
// A port that is a FIFO takes a job only once a program opens it to read.
#include <filesystem>
#include <string>

namespace qx::spool {

// Opens the FIFO `name` of the folder `folder` with `flags` (to write), waiting until a program
// opens it to read, and telling the wait (LongWait, for the FIFO `fifo`) once it has lasted
// past a second; the descriptor, blocking as a plain open's, or -1 with errno set. A FIFO
// swapped meanwhile for something else is opened as that is, at once.
int OpenFifoWhenRead(int folder, const std::string& name, const std::filesystem::path& fifo, int flags);

} // namespace qx::spool
