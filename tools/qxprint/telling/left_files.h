#pragma once
// The files a job made for a while only (its file under a temporary name, swap files, the
// files that try a folder) that it could not remove again: each told, never left unsaid.
#include <string>
#include <vector>

#include "platform/win/process_temporaries.h"

namespace qx::print {

// One line for each file: that it stays, why it could not be removed, and what to do.
std::vector<std::string> LeftFilesInWords(const std::vector<qx::LeftTemporary>& left);

} // namespace qx::print
