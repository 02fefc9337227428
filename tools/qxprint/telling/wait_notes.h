#pragma once
// What a job waits for, said on standard error: a wait that lasts past a second (for a program
// to read a FIFO port, for another to let go of a folder, for a printer to close the
// connection the job went into), and a folder wait set in words the host cannot count.
#include <ostream>

namespace qx::print {

// While it lives, each long wait is told once to `err`, as a note.
class WaitNotes {
public:
    explicit WaitNotes(std::ostream& err);
    ~WaitNotes();
    WaitNotes(const WaitNotes&) = delete;
    WaitNotes& operator=(const WaitNotes&) = delete;
};

// A note when QX_FOLDER_WAIT_MS is set to something other than a count of milliseconds.
void TellOfFolderWaitSetting(std::ostream& err);

} // namespace qx::print
