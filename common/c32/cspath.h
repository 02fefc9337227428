#pragma once
// Joining paths and cutting strings. Paths are joined by one separator ('/'); a directory
// that already ends in '/' or '\' gets none added.
#include "platform/win/types.h"

extern "C" {
// `out` (of `characters`) = directory joined with name. FALSE, with an empty `out`, when
// an argument is null or the result does not fit.
BOOL CSPathBuild(LPWSTR out, LPCWSTR directory, LPCWSTR name, DWORD characters);
// Appends `name` to `directory` (a buffer of `characters`) in the same way; FALSE, with the
// directory unchanged, when the result does not fit.
BOOL CSPathCat(LPWSTR directory, LPCWSTR name, DWORD characters);
// Copies at most `count` characters of `source` and a terminator to `target`, which holds
// count + 1 characters. Returns `target`.
LPWSTR CSTruncateString(DWORD count, LPCWSTR source, LPWSTR target);
}
