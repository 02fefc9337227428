// Files given to the print host (PNG, PPM, PGM or text, told apart by their first bytes): each
// is checked (an image's header, a text whole) and its pixels read, or refused with its own
// error, never a crash, a leak or a stray exception.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/qxprint/document/document.h"
#include "tools/qxprint/document/file_kind.h"
#include "tools/qxprint/document/images/bitmap_file.h"
#include "tools/qxprint/document/text/text_file.h"

namespace {

// One in-memory file, rewritten for each input.
int InputFile()
{
    static const int fd = ::memfd_create("print-input", 0);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = InputFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    try {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (std::holds_alternative<qx::print::ImageFile>(qx::print::ReadInput(path).content))
            qx::print::ReadBitmapFile(path, 1);
    } catch (const qx::print::InputError&) {
    } catch (const qx::print::ImageError&) {
    } catch (const qx::print::TextError&) {
    }
    return 0;
}
