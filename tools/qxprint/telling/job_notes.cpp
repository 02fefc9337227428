#include "tools/qxprint/telling/job_notes.h"

#include <filesystem>

#include "platform/win/machine_root.h"

namespace qx::print {

// A root made for this run alone keeps nothing for the next, and is left behind: the person
// is told once, with the way to keep one.
void TellOfRunRoot(std::ostream& err)
{
    if (!qx::MachineRootIsThisProcessOnly())
        return;
    const std::filesystem::path root = qx::MachineRoot();
    err << "qxprint: note: without a home directory to keep the machine's files in, this run keeps them in "
        << root.string() << ", a new folder each run: the printers and settings kept there will not be found "
        << "by the next run, and the folder stays in " << root.parent_path().string()
        << " (remove it when done); set QX_ROOT to a folder of your own to keep them" << std::endl;
}

// The earlier pictures the folder held go without the person's asking: they learn how many.
void TellOfRemovedPictures(const PictureFolder& folder, std::ostream& err)
{
    const size_t removed = folder.RemovedPictures();
    if (removed == 0)
        return;
    err << "qxprint: note: removed " << removed << " page " << (removed == 1 ? "picture" : "pictures")
        << " of an earlier job from " << folder.Path().string() << " (files named page<N>.png and page<N>-<ink>.png)"
        << std::endl;
}

// The driver collates the copies of every job printed on both sides, a booklet's too: a
// person who asked otherwise for more than one copy is told.
void TellOfCollation(const JobOptions& job, size_t pages, std::ostream& err)
{
    if (!job.collate || *job.collate || job.copies.value_or(1) < 2 || pages < 2 || (!job.duplex && !job.booklet))
        return;
    err << "qxprint: note: --no-collate does not apply to "
        << (job.booklet ? "a booklet, which prints on both sides" : "two-sided printing (--duplex)")
        << ": the copies print collated, as with --collate" << std::endl;
}

// Copies, pages several to a sheet and both sides of a sheet make the sheets another number
// than the pages; a second side is always said.
std::string SheetsUnlessSaid(const JobSheets& printed, size_t said)
{
    if (printed.sheets == 0 || (printed.sheets == said && !printed.bothSides))
        return {};
    return " (" + std::to_string(printed.sheets) + (printed.sheets == 1 ? " sheet" : " sheets") +
           (printed.bothSides ? ", both sides" : "") + ")";
}

} // namespace qx::print
