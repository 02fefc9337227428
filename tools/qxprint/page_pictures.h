#pragma once
// Pictures of a printed job for a person to look at: each page read back from the printer's
// bytes as the printer reads them (its own raster configuration, ink levels, Gray coding
// undone), one picture of the whole sheet in colour and one per ink, at the colour resolution.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "inc/privdevmode.h"

namespace qx::print {

// A job that does not read back, or a picture that cannot be written whole.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Told of each picture once it is whole under its name.
using PictureWritten = std::function<void(const std::filesystem::path&)>;

// Whether a file of this name is a page picture ("page3.png", "page3-cyan.png").
bool IsPagePictureName(const std::string& name);

// Writes DIR/page<N>.png and DIR/page<N>-<ink>.png, after removing the pictures an earlier
// job left there. `record` is the job's record: its sheet and margins place the rows. A job
// that prints on another paper than its pages' (a booklet, a poster of an oversize page or
// such pages several to a sheet) is pictured on that sheet, `bookletSheet` (portrait, in
// tenths of a millimetre); a booklet's with both halves of a side in one, each where the
// printer was sent for it. Throws PictureError.
void WritePagePictures(const std::filesystem::path& jobFile, const PRIVDEVMODE& record,
                       const std::optional<POINT>& bookletSheet, const std::filesystem::path& directory,
                       const PictureWritten& written);

} // namespace qx::print
