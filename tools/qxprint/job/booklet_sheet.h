#pragma once
// The paper a booklet prints on, which is not the paper of its pages: Letter pages on
// Tabloid, A4 on A3, papers without a larger sheet on the model's first booklet sheet.
#include <optional>
#include <string>

#include "platform/win/types.h"
#include "tools/qxprint/job/job_record.h"

namespace qx::print {

// The DEVMODE paper code of the sheet a booklet of pages of `pageCode` prints on, as the
// driver picks it from the model's capability data: the sheet listed beside the page's paper
// in the booklet lists, the first sheet when the page's paper is not listed, the page's own
// paper when the model has no such sheet. Nothing when the data cannot be reached.
std::optional<WORD> BookletSheet(const std::u16string& printer, WORD pageCode);

// The choices, with a booklet's pages laid out on half of the sheet it prints on. The driver
// knows the sheet of the papers that have one of their own; the others it would lay out on
// half of their own paper, larger than half the sheet, and what lies past it is lost.
RecordChoices OnBookletSheet(const std::u16string& printer, RecordChoices choose);

} // namespace qx::print
