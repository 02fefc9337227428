#pragma once
// The matching form of a name in the machine database: upper-cased as the system's own
// comparisons fold case, then kept as lossless UTF-8 like the name beside it. Two names
// match without regard to case exactly when their folded forms are equal.
#include <string>
#include <string_view>

namespace qx::store {

std::string FoldedUtf8(std::u16string_view name);

} // namespace qx::store
