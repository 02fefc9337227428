/*
 * Puts a note on the error stream when a job has to wait for something. While a WaitNotes lives,
 * its callback is registered for long waits; each one reported is put into words by NoteOf and
 * written unless its like was told before. The stream is held by reference, so it must outlive the
 * object. TellOfFolderWaitSetting stands apart from this and speaks of a setting that could not be
 * read as a number.
 */
#include "tools/qxprint/telling/wait_notes.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/win/long_wait.h"
#include "platform/win/shared_folder.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

std::string Counted(long long count, const char* unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

// "10 seconds", "24 hours", "250 milliseconds": in the largest unit that counts it whole.
std::string InWords(std::chrono::milliseconds wait)
{
    using namespace std::chrono;
    // Zero would divide evenly by an hour, so it is kept from the two larger units and reads "0
    // seconds". 90000 ms is a whole number of neither hours nor minutes and reads "90 seconds".
    if (wait.count() != 0 && wait % hours(1) == milliseconds(0))
        return Counted(duration_cast<hours>(wait).count(), "hour");
    if (wait.count() != 0 && wait % minutes(1) == milliseconds(0))
        return Counted(duration_cast<minutes>(wait).count(), "minute");
    if (wait % seconds(1) == milliseconds(0))
        return Counted(duration_cast<seconds>(wait).count(), "second");
    return Counted(wait.count(), "millisecond");
}

std::string NoteOf(const qx::LongWait& wait)
{
    // The waits for a reader and for the printer are told without a limit, so they return before
    // the longest wait is worded.
    if (wait.what == qx::LongWait::For::Reader)
        return "no program reads the FIFO " + Quoted(wait.path) + " yet: the job waits until one opens it";
    if (wait.what == qx::LongWait::For::Printer)
        return "the job is sent, but the printer (or the program at the other end) has not yet closed the connection "
               "to say it took the job whole: the job waits until it does";
    const std::string most = "waiting at most " + InWords(wait.most);
    if (wait.what == qx::LongWait::For::File)
        return "another program holds the port file " + Quoted(wait.path) + ": " + most + " for it to let go";
    if (wait.what == qx::LongWait::For::Device)
        return "another program holds the port " + Quoted(wait.path) + ": " + most + " for it to let go";
    if (wait.heldByJob)
        return "another job is writing in the folder " + Quoted(wait.path) + ": " + most + " for it to finish";
    // Reached by a folder wait whose holder is not known to be a job.
    return "another program holds the folder " + Quoted(wait.path) + ": " + most + " for it to let go";
}

} // namespace

// Several threads may wait on one folder (each of a job's pictures): it is told once.
WaitNotes::WaitNotes(std::ostream& err)
{
    // The set belongs to the callback and lasts as long as it does; the lambda is mutable so that
    // the set can grow.
    qx::TellLongWaitsTo([&err, told = std::set<std::pair<qx::LongWait::For, std::filesystem::path>>()](
                            const qx::LongWait& wait) mutable {
        // The key is the kind and the path alone: a folder held first by a job and later by
        // another program gets one note, worded for the first.
        if (told.emplace(wait.what, wait.path).second)
            err << "qxprint: note: " << NoteOf(wait) << std::endl;
    });
}

WaitNotes::~WaitNotes()
{
    // Replaces the callback with an empty one, because the old one refers to a stream that may be
    // gone after this.
    qx::TellLongWaitsTo({});
}

void TellOfFolderWaitSetting(std::ostream& err)
{
    // The text is quoted as it was given, and beside it stands the wait that really applies, in
    // the same words as the notes use.
    if (const std::optional<std::string> given = qx::FolderWaitNotACount())
        err << "qxprint: note: QX_FOLDER_WAIT_MS is \"" << *given
            << "\", which is not a count of milliseconds: a job waits at most " << InWords(qx::FolderWait())
            << " for a folder another program holds" << std::endl;
}

} // namespace qx::print
