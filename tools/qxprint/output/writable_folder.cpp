#include "tools/qxprint/output/writable_folder.h"

#include <cerrno>

#include "tools/qxprint/output/file_attributes.h"
#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/refused_path.h"
#include "tools/qxprint/output/write_probe.h"

namespace qx::print {
namespace {

std::string Cannot(const std::filesystem::path& directory, const FolderUse& use)
{
    return "cannot write " + use.what + " in " + Quoted(directory) + ": ";
}

// Refuses the folder (a descriptor) where an attribute it shows keeps files from being made,
// renamed or removed there; its attributes otherwise.
FileAttributes RefuseByAttributes(int folder, const std::filesystem::path& directory, const FolderUse& use)
{
    const FileAttributes attributes = AttributesOf(folder, "");
    if (attributes.immutable)
        throw OutputError(Cannot(directory, use) + "the folder is immutable (chattr +i), so no file may be made in it, "
                                                   "by root neither: " +
                          ClearingTheAttribute('i', directory) + ", or " + use.elsewhere);
    if (attributes.appendOnly)
        throw OutputError(Cannot(directory, use) + "the folder is append-only (chattr +a), so a file made there can "
                                                   "be neither renamed nor removed, and " + use.needs + ": " +
                          ClearingTheAttribute('a', directory) + ", or " + use.elsewhere);
    return attributes;
}

// Refuses the folder where the file made to try it could not be removed again, and stays.
void RefuseWhereTheProbeStays(const Probed& probed, const std::filesystem::path& directory, const FolderUse& use,
                              const FileAttributes& attributes)
{
    if (!probed.stays)
        return;
    throw OutputError(Cannot(directory, use) + "a file made there to try it could not be removed again, as from a "
                                               "folder that is append-only (chattr +a)" +
                      (attributes.shown ? "" : ", which its file system does not show") + ", and " + use.needs +
                      ": " + use.elsewhere);
}

} // namespace

OpenedFolder Opened(int descriptor)
{
    const int error = descriptor < 0 ? errno : 0;
    return {qx::OwnedDescriptor(descriptor), error};
}

std::shared_ptr<const qx::OwnedDescriptor> WritableFolder(OpenedFolder opened, const std::filesystem::path& directory,
                                                          const FolderUse& use)
{
    Probed probed{opened.error};
    if (opened.error == 0) {
        // Looked at before the probe, whose file would stay in such a folder where it has a name.
        const int folder = opened.folder.Get();
        const FileAttributes attributes = RefuseByAttributes(folder, directory, use);
        // Where the attributes are not shown, only a file removed by its name tells whether one may be.
        probed = attributes.shown ? WriteProbe(folder) : NamedWriteProbe(folder);
        RefuseWhereTheProbeStays(probed, directory, use, attributes);
    }
    if (probed.error == EINVAL)
        throw OutputError(Cannot(directory, use) + "its file system is one of the system's own that keeps no files' "
                                                   "bytes (as a message-queue mount is): " + use.elsewhere);
    if (probed.error != 0)
        throw OutputError(Cannot(directory, use) + WhyNotWritten(probed.error, directory, use.elsewhere));
    return std::make_shared<const qx::OwnedDescriptor>(std::move(opened.folder));
}

void RefuseKeepingFolder(int folder, const std::filesystem::path& directory, const FolderUse& use)
{
    const FileAttributes attributes = RefuseByAttributes(folder, directory, use);
    if (!attributes.shown)
        RefuseWhereTheProbeStays(NamedWriteProbe(folder), directory, use, attributes);
}

} // namespace qx::print
