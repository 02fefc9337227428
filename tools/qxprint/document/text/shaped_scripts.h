#pragma once
// Text of scripts whose written form is not their stored order of characters (vowel signs
// placed before or around their letter, letters joined, marks stacked), which the host prints
// letter by letter as stored.
#include <string_view>
#include <vector>

namespace qx::print {

// The scripts the text has such signs of ("Devanagari", "Thai", ...), each once, in the order
// met.
std::vector<const char*> UnshapedScripts(std::u16string_view text);

} // namespace qx::print
