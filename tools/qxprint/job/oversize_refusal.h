#pragma once
// The choices an oversize page (A2, 17 x 22 inches) cannot keep. Such a page prints in halves
// on two sheets of the paper below it, unless laid out as a poster or pages per sheet: the
// driver then drops the watermark, the booklet and the scale it was asked for. The host has no
// settings sheet to grey them, so it refuses them in words rather than print without them.
#include <optional>
#include <string>

#include "inc/privdevmode.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/print_options.h"

namespace qx::print {

// Why the prepared record cannot carry what the options ask for, as one line for a person;
// nothing when it carries all of it.
std::optional<std::string> OversizeRefusal(const JobOptions& options, const PRIVDEVMODE& record,
                                           const ModelChoices& model);

} // namespace qx::print
