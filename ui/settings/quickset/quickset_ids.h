#pragma once
// Quick Set identifiers. A document keeps the identifier of the set it was made with, so an
// identifier is given once on the machine: never again after its set is deleted, and never to
// two sets of different users, printers or applications.
#include "platform/win/types.h"

namespace qx::settings::quicksets {

// The identifier after the highest one given on this machine and `highestKnown`; the machine
// remembers it. 0 when the machine's record of identifiers cannot be read or written. The
// caller holds the Quick Set store lock.
DWORD AllocateId(DWORD highestKnown);

} // namespace qx::settings::quicksets
