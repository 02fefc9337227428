#pragma once
// What the print host prints: files checked before the job starts, then laid out on the
// job's pages. Text is read whole; an image's pixels are read when its page is drawn and
// let go when the page has been printed, so a job of many photos holds one at a time.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tools/qxprint/job/page_drawing.h"

namespace qx::print {

// An image whose header has been checked.
struct ImageFile {
    uint32_t width = 0;
    uint32_t height = 0;
};

// One file to print: an image (PNG, PPM or PGM), or UTF-8 text.
struct InputFile {
    std::filesystem::path path;
    std::variant<ImageFile, std::u16string> content;
};

// Reads and checks a file by its bytes (KindOfFile): an image's header, or all of a text.
// Throws InputError, ImageError or TextError.
InputFile ReadInput(const std::filesystem::path& path);

// Draws one page on the job.
using PageDrawing = std::function<void(qx::host::Job&)>;

struct Document {
    std::vector<PageDrawing> pages;
};

// The spooler's name of a job printing these files.
std::u16string DocumentName(const std::vector<InputFile>& files);

// Each image on a page of its own, fitted to it; each text file wrapped and paginated.
Document LayOutFiles(const std::vector<InputFile>& files, const PageArea& area);

} // namespace qx::print
