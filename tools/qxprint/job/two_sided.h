#pragma once
// Two-sided printing as the driver offers it: on the media types that take it, and not for the
// layouts that print on one side (a poster, a booklet, an oversize page's halves). The host
// has no settings sheet to hide the choice, so it refuses it in words.
#include <optional>
#include <string>

#include "inc/privdevmode.h"
#include "tools/qxprint/job/model_choices.h"

namespace qx::print {

// Why the driver would not print the prepared record on both sides, as one line for a person;
// nothing for a one-sided job or one the driver prints on both sides.
std::optional<std::string> TwoSidedRefusal(const PRIVDEVMODE& record, const ModelChoices& model,
                                           const std::string& modelName);

} // namespace qx::print
