#include "tools/qxprint/output/writable_folder.h"

#include <cerrno>

#include "tools/qxprint/output/file_attributes.h"
#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/refused_path.h"
#include "tools/qxprint/output/write_probe.h"

namespace qx::print {

OpenedFolder Opened(int descriptor)
{
    const int error = descriptor < 0 ? errno : 0;
    return {qx::OwnedDescriptor(descriptor), error};
}

std::shared_ptr<const qx::OwnedDescriptor> WritableFolder(OpenedFolder opened, const std::filesystem::path& directory,
                                                          const FolderUse& use)
{
    const std::string cannot = "cannot write " + use.what + " in " + Quoted(directory) + ": ";
    // Looked at before the probe, whose file would stay in such a folder where it has a name.
    const FileAttributes attributes = opened.error == 0 ? AttributesOf(opened.folder.Get(), "") : FileAttributes{};
    if (attributes.immutable)
        throw OutputError(cannot + "the folder is immutable (chattr +i), so no file may be made in it, by root neither: " +
                          ClearingTheAttribute('i', directory) + ", or " + use.elsewhere);
    if (attributes.appendOnly)
        throw OutputError(cannot + "the folder is append-only (chattr +a), so a file made there can be neither renamed "
                                   "nor removed, and " + use.needs + ": " + ClearingTheAttribute('a', directory) +
                          ", or " + use.elsewhere);
    // Where the attributes are not shown, only a file removed by its name tells whether one may be.
    Probed probed{opened.error};
    if (opened.error == 0)
        probed = attributes.shown ? WriteProbe(opened.folder.Get()) : NamedWriteProbe(opened.folder.Get());
    if (probed.stays)
        throw OutputError(cannot + "a file made there to try it could not be removed again, as from a folder that is "
                                   "append-only (chattr +a)" +
                          (attributes.shown ? "" : ", which its file system does not show") + ", and " + use.needs +
                          ": " + use.elsewhere);
    if (probed.error == EINVAL)
        throw OutputError(cannot + "its file system is one of the system's own that keeps no files' bytes (as a "
                                   "message-queue mount is): " + use.elsewhere);
    if (probed.error != 0)
        throw OutputError(cannot + WhyNotWritten(probed.error, directory, use.elsewhere));
    return std::make_shared<const qx::OwnedDescriptor>(std::move(opened.folder));
}

} // namespace qx::print
