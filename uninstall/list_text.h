#pragma once
// Texts 7 and 9: a text with one place, "%s", for a list of names.
#include <string>
#include <string_view>
#include <vector>

namespace vaskorin {

// "\n- " before the first name, "- " before each further one, "\n" after each.
std::string NameList(const std::vector<std::string>& names);

// The text with the list put in place of its first "%s", as text: every other character of
// the text, "%" included, stands as it is. A text without a place gets the list at its end.
std::string WithList(std::string_view text, const std::vector<std::string>& names);

} // namespace vaskorin
