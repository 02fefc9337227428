#pragma once
// Pure builders of the PCL3GUI page commands: the tables that map page values to commands
// and the byte blocks that carry resolutions. Nothing here writes to a printer.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/encap/raster_mode.h"

namespace qx::encap {

using Bytes = std::vector<BYTE>;

inline constexpr WORD kEscapeRowCount = 112;
inline constexpr LONG kEncapBadRasterMode = -1203;

// The PCL page size code of a DEVMODE paper code; none for a paper not in the table.
std::optional<int> PaperSizeCode(WORD paperCode, bool useCode101);
// The escape row of the media command; `jobFlags` is the job record's flags word.
WORD MediaEscapeRow(SHORT mediaId, WORD quality, bool draftMediaRows, WORD jobFlags);
// The escape row of the paper source command.
WORD PaperSourceEscapeRow(WORD source, bool banner);
bool IsWidthSensedPaper(WORD paperCode);

// The six commands of a dry-time block with these five values.
Bytes DryTimeBlock(const BYTE (&values)[5]);

// A Configure Raster Data block for black and colour at the given resolutions.
Bytes ConfigureRasterBlock(bool black, bool colour, WORD bx, WORD by, WORD cx, WORD cy);
// The Configure Raster Data block of a raster mode, or kEncapBadRasterMode.
LONG BuildCRD(Bytes& out, const RASTERMODE& mode, bool extendedHeader, bool doubled);

} // namespace qx::encap
