#pragma once
// A document printed the way an application prints it: a spooler job on the printer, the
// driver loaded from the driver directory and driven page by page with drawing calls, the
// printer's bytes in a job file (or on the port the job names).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "inc/privdevmode.h"
#include "platform/spool/port_target.h"
#include "platform/spool/written_file.h"
#include "platform/win/types.h"
#include "tools/qxprint/document/document.h"

namespace qx::print {

// A job that failed; nothing of it is left that looks printed.
struct JobError : std::runtime_error {
    explicit JobError(const std::string& what, DWORD lastError = 0) : JobError(what, lastError, lastError) {}
    JobError(const std::string& what, DWORD lastError, DWORD cause)
        : std::runtime_error(what), lastError(lastError), cause(cause)
    {
    }
    // The last error the driver left when a page failed, 0 otherwise.
    DWORD lastError;
    // The code the job failed with, a page's, a step's or the spooler's refusal; 0 where none
    // is known.
    DWORD cause;
};

struct JobTarget {
    std::u16string printer;
    // A file, a directory or a device node for the job's bytes; the spooler's job directory
    // when empty.
    std::optional<std::filesystem::path> port;
    // Where the port's name was judged, handed to the spooler to write there and nowhere else.
    std::shared_ptr<const qx::spool::PortTarget> judged = nullptr;
    // Made in the spool only to be copied out (to standard output): its file there stays among
    // this process's temporaries, by its temporary name, until it is removed (WrittenFile).
    bool copiedOut = false;
};

// Lays the document out on pages of the job's printable area.
using LayOut = std::function<Document(const PageArea&)>;
// Called before each page is drawn: its number from 1 and the document's page count.
using PageProgress = std::function<void(size_t page, size_t pages)>;

struct PrintedJob {
    std::filesystem::path file; // where the bytes went
    size_t pages = 0;           // the document's pages as drawn
    // The file the spooler wrote them to, to be read and removed as written; nothing for a job
    // sent to a device or a FIFO.
    std::optional<qx::spool::WrittenFile> written;
};

// Throws JobError when the spooler or the driver refuses the job or a page.
PrintedJob PrintDocument(const JobTarget& target, const PRIVDEVMODE& record, const std::u16string& documentName,
                         const LayOut& layOut, const PageProgress& progress = {});

} // namespace qx::print
