#pragma once
// Text fields of the packed records, some at odd offsets: copied as bytes, always terminated
// within their field.
#include <cstddef>
#include <string>

#include "platform/win/types.h"

namespace qx::settings {

// Puts as much of `text` as fits in `chars` characters with the terminator; the rest of the
// field is cleared. A null text clears the field.
void CopyText(void* field, size_t chars, const WCHAR* text);
// The text of a field of `chars` characters, up to its terminator or the field's end.
std::u16string ReadText(const void* field, size_t chars);

} // namespace qx::settings
