#pragma once
// The global atom table: strings shared between processes by a 16-bit number. Here the
// table belongs to the process; atoms count from 0xC000 as on Windows.
#include "platform/win/types.h"

using ATOM = WORD;

extern "C" {
// The string's atom (ignoring case), with its reference count raised; 0 for a null or empty
// string, a string of 255 or more characters, or a full table.
ATOM GlobalAddAtomW(LPCWSTR name);
// Lowers the count and drops the atom at 0. Always 0.
ATOM GlobalDeleteAtom(ATOM atom);
// Characters copied without the terminator, 0 for an unknown atom.
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int characters);
}
