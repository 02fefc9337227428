#pragma once
// What a finished job file holds, read back as the printer reads it, from the file the spooler
// wrote whatever its path leads to by then.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "inc/privdevmode.h"
#include "platform/spool/written_file.h"

namespace qx::print {

// Reads the job file as written from its start, whatever its descriptor's offset.
class JobFileReader {
public:
    explicit JobFileReader(const qx::spool::WrittenFile& jobFile) : file_(jobFile.Descriptor()) {}

    // The next bytes into `into`, as many as there are: fewer only at the file's end or on a
    // read error.
    size_t Read(std::span<uint8_t> into);
    bool Failed() const { return failed_; }

private:
    int file_;
    off_t offset_ = 0;
    bool failed_ = false;
};

// The job file's bytes, read whole; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> JobFileBytes(const qx::spool::WrittenFile& jobFile);

// The sheets a job prints on, as the printer feeds them.
struct JobSheets {
    size_t sides = 0;  // the sheet sides the job's bytes hold; 0 for a job with set-up but no page
    size_t sheets = 0;
    bool bothSides = false; // the job prints a second side on its sheets
};

// Throws JobError when the job does not read back.
JobSheets SheetsInJob(const qx::spool::WrittenFile& jobFile, const PRIVDEVMODE& record);

} // namespace qx::print
