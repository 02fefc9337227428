#pragma once
// The temporaries a job makes while it prints (the job file before it is renamed, the render
// buffer's swap files, page pictures before they are renamed): those of this process removed
// when it is interrupted, those of processes no longer running removed at the next start.
#include <filesystem>
#include <shared_mutex>
#include <vector>

namespace qx::print {

// Where leftovers are looked for: the spool's job and temporary directories, and the given
// directories (the pictures').
void SweepLeftovers(const std::vector<std::filesystem::path>& moreDirectories);

// From the first call on, an interrupt (SIGINT, SIGTERM) removes the temporaries this process
// has open and then ends it as the signal would. Call before any thread is started.
void RemoveTemporariesWhenInterrupted();

// Called as the process is about to end on its own: returns at once, unless an interrupt is
// being handled, which then ends the process; an interrupt after this call is ignored.
void EndUnlessInterrupted();

// Held by each writer of page pictures while it writes them: an interrupt waits for the
// writers to stop (each at its next row, its partial files removed as it unwinds) and lets
// none start again before it removes what is left.
class PictureWriting {
public:
    PictureWriting();
    // Whether the writer is to stop now.
    static bool Interrupted();

private:
    std::shared_lock<std::shared_mutex> lock_;
};

} // namespace qx::print
