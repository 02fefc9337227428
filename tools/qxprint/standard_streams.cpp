/*
 * Reads the descriptor's access mode without writing anything; a closed descriptor and a read-only
 * one both give false.
 */
#include "tools/qxprint/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace qx::print {

bool StandardOutputWritable()
{
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

} // namespace qx::print
