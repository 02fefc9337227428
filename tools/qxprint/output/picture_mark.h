#pragma once
// The mark each page picture of this program carries, a PNG text chunk before its rows: a job
// removes or replaces only pictures that carry it, never a person's own file that merely has
// a picture's name (scans named page1.png, as converters name them).
#include <string>

#include "platform/window/png_file.h"

namespace qx::print {

// The text chunk every page picture is written with: "Software", "qxprint page picture".
const qx::window::PngText& PagePictureMark();

// Whether the entry `name` of the folder `folder` (a descriptor) is a regular file of this
// process's user that carries the mark. Only such a file is opened, never through a link, and
// only its first kilobyte is read, where the mark stands: a FIFO, a device, a damaged or a huge
// file is no picture of this program's, and none of them holds the reading up.
bool CarriesPagePictureMark(int folder, const std::string& name);

} // namespace qx::print
