#pragma once
// The back end's document: the print job engine's Document, whose one own behaviour is the
// print preview before the held pages print.
#include "engine/doc/document.h"

class DDIDocument final : public Document {
public:
    DDIDocument(DeviceContext* dc, LONG* status, WORD presentation, WORD output)
        : Document(dc, status, presentation, output)
    {
    }
    // -6 when the user cancels the preview, else 0.
    int32_t PreviewDoc(DeviceContext* dc) override;
};

namespace ddi {

// The constructor's status, or -3 when the document cannot be had (*out is null then).
int32_t DDICreateDocument(Document** out, DeviceContext* dc, WORD presentation, WORD output);

} // namespace ddi
