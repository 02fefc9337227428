#pragma once
// Waits a person may wonder about (for a program to read a FIFO, for another to let go of a
// folder, of a port file, or of a FIFO or device port, for a printer at the other end of a
// connection to close it once it took the job): told to the program once one has lasted past
// a second, for it to say in words what the job waits for.
#include <chrono>
#include <filesystem>
#include <functional>

namespace qx {

struct LongWait {
    enum class For { Reader, Folder, File, Device, Printer };
    For what = For::Reader;
    // The FIFO no program reads, or the folder, file, FIFO or device another holds; none for
    // a printer's connection.
    std::filesystem::path path;
    // A folder's: held by another job of this program rather than another program, and the
    // longest the wait lasts.
    bool heldByJob = false;
    std::chrono::milliseconds most{0};
};

using LongWaitTeller = std::function<void(const LongWait&)>;

// From now on long waits are told to `teller`, from whichever thread waits, one at a time;
// an empty teller tells no one (as at the start).
void TellLongWaitsTo(LongWaitTeller teller);

// One wait, from its construction, that lasts `most` at the longest: Check it each time round
// the wait.
class WaitWatch {
public:
    explicit WaitWatch(std::chrono::milliseconds most = std::chrono::milliseconds::max()) : most_(most) {}

    // Tells the wait `what` describes, once, when it has lasted a second and may last that
    // long; whether it has lasted `most`. A wait that ends there is told first, however late
    // this look comes: one that may last a second is always told, one that may not never is.
    bool Check(const std::function<LongWait()>& what);

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds most_;
    bool told_ = false;
};

} // namespace qx
