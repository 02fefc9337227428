#pragma once
// The sample document that `./dev print` prints: a photograph, a page of text in the three
// Liberation faces at several sizes and styles, and a page of vector drawing (lines, dashed
// lines, filled shapes, colour and grey patches).
#include "tools/qxprint/document.h"

namespace qx::print {

inline constexpr char16_t kSampleDocumentName[] = u"QX sample document";

Document SampleDocument(const PageArea& area);

} // namespace qx::print
