#pragma once
// Sending printer jobs as raw spooler jobs: a stored job of the module's resources
// (type 2830, by job id) or bytes from memory.
#include "common/csversion.h"
#include "platform/win/types.h"

inline constexpr UINT kServiceJobType = 2830;

extern "C" {
// Nonzero when every byte reached the spooler and the page and the document ended. A job
// that cannot be sent whole is aborted, so no part of it prints. A missing stored job
// gives 0 without the printer being opened.
int SendJobResource(const char* printer, UINT jobId);
int SendJobBuffer(const char* printer, const void* bytes, DWORD count);
}

#include <span>

namespace qx::services {

// The bytes of a stored job of the services' resources; empty when it is missing.
std::span<const BYTE> StoredJobBytes(UINT jobId);

// The data type a document is started with: "RAW" on the NT family, none otherwise.
const char16_t* DocumentDataType(CSOSVersion version);

} // namespace qx::services
