#pragma once
// Two-sided printing as the driver offers it: on the media types that take it, and not for the
// layouts that print on one side (a poster, an oversize page's halves) or order their sides
// themselves (a booklet, which takes the same media). The host has no settings sheet to hide
// the choice, so it refuses it in words.
#include <cstddef>
#include <optional>
#include <string>

#include "inc/privdevmode.h"
#include "tools/qxprint/job/model_choices.h"

namespace qx::print {

// Why the driver would not print the prepared record on both sides, as one line for a person;
// nothing for a one-sided job or one the driver prints on both sides.
std::optional<std::string> TwoSidedRefusal(const PRIVDEVMODE& record, const ModelChoices& model,
                                           const std::string& modelName);

// Why the driver would not print a booklet of `pages` pages on the record's media, as one line:
// its folded sheets print on both sides, as --duplex does, and take the same media. Nothing for
// another layout, for a booklet of one page (one side of its sheet) or on media that take both
// sides.
std::optional<std::string> BookletRefusal(const PRIVDEVMODE& record, size_t pages, const ModelChoices& model,
                                          const std::string& modelName);

} // namespace qx::print
