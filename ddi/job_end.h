#pragma once
// The end of a job: the trailer of the front-end spool file and its replay, and the release of
// everything the back end holds for the job.
#include <array>
#include <vector>

#include "ddi/ddi_job.h"

class CSPerPrinter;
class SpoolFile;

namespace ddi {

// The trailer after the last page: the device context image, the page count, one record per
// page and the trailer's position.
inline constexpr DWORD kPageRecordSize = 14;
inline constexpr DWORD kTrailerFixedSize = kDeviceContextSize + 2 + 4;

struct SpoolTrailer {
    DWORD position = 0; // where the trailer starts
    WORD pages = 0;
    std::array<BYTE, kDeviceContextSize> image{};
    std::vector<SpoolPageRecord> records;
};

// The trailer of a spool file, read whole and checked: it must end the file exactly, and
// every page must lie before it. 0 or -1602.
int32_t ReadSpoolTrailer(SpoolFile* file, SpoolTrailer& trailer);

// Appends the trailer after the job's last page; write failures land in the device context's
// error status.
void WriteSpoolTrailer(DeviceContext* dc, SpoolFile* file);

// Writes the trailer and replays the document (spool mode), or completes the N-up sheet.
void DDIEndDocBackEnd(DeviceContext* dc);
// Prints the document of a finished spool file through a device context rebuilt from its
// trailer, into the spooler job of `spoolerJob` (when given). Takes the file object over (it is destroyed, and the file deleted, at the end).
int32_t ReplaySpoolFile(SpoolFile* file, CSPerPrinter* printer, SpoolJobState* spoolerJob);
int32_t DDIDisableJob(DeviceContext* dc);

} // namespace ddi
