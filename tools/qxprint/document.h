#pragma once
// What the print host prints: files read and checked before the job starts, then laid out
// on the job's pages.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tools/qxprint/page_drawing.h"

namespace qx::print {

// One file to print: an image (PNG or binary PPM), or UTF-8 text.
struct InputFile {
    std::filesystem::path path;
    std::variant<std::shared_ptr<const qx::host::Image>, std::u16string> content;
};

// Reads and checks a file: PNG or PPM by their signatures, text otherwise. Throws ImageError
// or TextError.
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
