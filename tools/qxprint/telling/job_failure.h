#pragma once
// What a failed page means to the person printing, from the last error the driver left:
// one line in words, with the code kept in the machine's event log.
#include <cstddef>
#include <string>

#include "platform/win/types.h"

namespace qx::print {

// The cause in words: the page does not fit the paper, the media cannot print at this
// quality, the disk is full, the job was cancelled, ... or the system's text for the code.
std::string FailureInWords(DWORD lastError);

// "<step>: <cause>" for a step of the job that failed, the code logged as a page's is.
std::string StepFailure(const std::string& step, DWORD lastError);

// "page N did not print: <cause>", the code logged under the print host's event source.
std::string PageFailure(size_t page, DWORD lastError);

} // namespace qx::print
