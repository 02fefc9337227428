#pragma once
// What a program was given as it started, noted before it opened any file of its own: linked
// into each program (standard_descriptors.cpp), and into the libraries that ask.

namespace qx {

// Whether the descriptor was open when the program started, given by whoever started it; one
// the program opened itself (a lock, a module, a standard stream that came closed and was
// taken on /dev/null) was not.
bool OpenAtStart(int descriptor);

} // namespace qx
