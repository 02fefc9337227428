/*
 * Builds message texts by plain joining, so neither the text nor a name is ever read as a format.
 */
#include "uninstall/list_text.h"

namespace vaskorin {

std::string NameList(const std::vector<std::string>& names)
{
    std::string list = names.empty() ? "" : "\n";
    for (const std::string& name : names)
        list += "- " + name + "\n";
    return list;
}

std::string WithList(std::string_view text, const std::vector<std::string>& names)
{
    const size_t place = text.find("%s");
    if (place == std::string_view::npos)
        return std::string(text) + NameList(names);
    // The 2 skips the mark itself; a "%s" inside a name stays as written.
    return std::string(text.substr(0, place)) + NameList(names) + std::string(text.substr(place + 2));
}

} // namespace vaskorin
