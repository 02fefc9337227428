/*
 * Exports the shared string templates as the 8-bit CS functions.
 */
#include "common/csstring.h"

#include "common/csstringexports.h"

extern "C" {
QX_CS_STRING_EXPORTS(CS, char)
}
