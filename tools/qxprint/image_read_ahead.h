#pragma once
// The first file of a job read, when it is an image, on a thread of its own while the driver
// and the printer are set up: that setting up keeps one processor busy, and the reading, which
// costs by fresh memory more than by arithmetic, has the others to itself meanwhile.
#include <filesystem>
#include <future>
#include <memory>
#include <vector>

#include "platform/host/drawing.h"

namespace qx::print {

class ImageReadAhead {
public:
    // Reads nothing ahead.
    ImageReadAhead() = default;
    // Starts reading the first of `files` when it is an image and the process may run on more
    // than one processor; a file that is not, or cannot be told, is left for the inputs' checks.
    explicit ImageReadAhead(const std::vector<std::filesystem::path>& files);
    // Waits for a reading still running.
    ~ImageReadAhead() = default;
    ImageReadAhead(const ImageReadAhead&) = delete;
    ImageReadAhead& operator=(const ImageReadAhead&) = delete;

    // The pixels of the image at `path` (ReadBitmapFile): those read ahead the first time they
    // are asked for, read now otherwise. Throws ImageError as ReadBitmapFile does.
    std::shared_ptr<const qx::host::Image> Take(const std::filesystem::path& path);

private:
    std::filesystem::path path_;
    std::future<qx::host::Image> pixels_;
};

} // namespace qx::print
