#include "tools/qxprint/output/write_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/owned_descriptor.h"
#include "platform/win/process_temporaries.h"
#include "platform/win/put_in_place.h"
#include "platform/win/shared_folder.h"

namespace qx::print {
namespace {

std::function<void()> probeHook;

void WhileMade()
{
    if (probeHook)
        probeHook();
}

// 0, or why a byte could not be written into the file made: some file systems make files but
// take no bytes into them (a message-queue mount makes a queue of the name).
int ByteWritten(int fd)
{
    const char byte = 0;
    return ::write(fd, &byte, 1) == 1 ? 0 : errno;
}

} // namespace

void SetWriteProbeHookForTests(std::function<void()> hook)
{
    probeHook = std::move(hook);
}

Probed WriteProbe(int folder)
{
    // Unlinkable too (O_EXCL): nothing can give it a name.
    const int fd = qx::OpenNamelessFile(folder, O_WRONLY | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WhileMade();
        const int error = ByteWritten(fd);
        ::close(fd);
        return {error};
    }
    // A file system that has no files without a name, or a system older than them.
    if (errno == EOPNOTSUPP || errno == EISDIR)
        return NamedWriteProbe(folder);
    return {errno};
}

// The named probes are made and removed while no interrupt removes the temporaries, so that a
// job stopped meanwhile leaves none of them.
Probed NamedWriteProbe(int folder)
{
    Probed probed;
    qx::WithTemporariesHeld([&] {
        std::string name = ".qx-job0-XXXXXX.tmp";
        const int fd = qx::CreateUniqueFile(folder, name, 4, 0600);
        if (fd < 0) {
            probed.error = errno;
            return;
        }
        WhileMade();
        probed.error = ByteWritten(fd);
        ::close(fd);
        const int removal = qx::RemoveOrNoteLeft(folder, name);
        probed.stays = removal != 0;
        if (probed.error == 0)
            probed.error = removal;
    });
    return probed;
}

int PlacingProbe(int folder, const std::string& name, size_t kept)
{
    int error = 0;
    qx::WithTemporariesHeld([&] {
        std::string made = name;
        const int fd = qx::CreateUniqueFile(folder, made, kept, 0600);
        if (fd < 0) {
            error = errno;
            return;
        }
        ::close(fd);
        error = qx::ProbePutInPlace(folder, made, name, kept);
        const int removal = qx::RemoveOrNoteLeft(folder, made);
        if (error == 0)
            error = removal;
    });
    return error;
}

} // namespace qx::print
