/*
 * Hands a job's first image to its page from a reading begun on another thread at construction.
 * The constructor starts that reading only under conditions that let it run beside other work, and
 * Take collects its result or reads the file on the spot.
 */
#include "tools/qxprint/image_read_ahead.h"

#include <system_error>

#include "common/usable_processors.h"
#include "tools/qxprint/bitmap_file.h"
#include "tools/qxprint/file_kind.h"

namespace qx::print {
namespace {

bool IsImage(const std::filesystem::path& path)
{
    try {
        return KindOfFile(path) != FileKind::Text;
    } catch (const InputError&) {
        return false;
    }
}

} // namespace

ImageReadAhead::ImageReadAhead(const std::vector<std::filesystem::path>& files)
{
    if (files.empty() || qx::UsableProcessors() < 2 || !IsImage(files.front()))
        return;
    const std::filesystem::path& path = files.front();
    try {
        pixels_ = std::async(std::launch::async, [path] { return ReadBitmapFile(path); });
        path_ = path;
    } catch (const std::system_error&) {
        // Without a thread the page reads its image when it is drawn, as it would anyway.
    }
}

std::shared_ptr<const qx::host::Image> ImageReadAhead::Take(const std::filesystem::path& path)
{
    if (!pixels_.valid() || path != path_)
        return std::make_shared<const qx::host::Image>(ReadBitmapFile(path));
    // get() empties the future even when it throws, so a second Take of this path reads the file
    // again.
    return std::make_shared<const qx::host::Image>(pixels_.get());
}

} // namespace qx::print
