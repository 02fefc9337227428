#include "ddi/drawing_sink.h"

#include <atomic>

namespace ddi {
namespace {

// No drawing call is mapped yet: every drawing packet is taken and dropped, and no font is a
// device font.
class UnmappedDrawing final : public DrawingSink {
public:
    BOOL Draw(DeviceContext*, DWORD) override { return TRUE; }
    BOOL QueryDeviceFont(DeviceContext*) override { return FALSE; }
};

UnmappedDrawing unmapped;
std::atomic<DrawingSink*> current{nullptr};

} // namespace

DrawingSink& CurrentDrawingSink()
{
    DrawingSink* sink = current.load();
    return sink != nullptr ? *sink : unmapped;
}

void SetDrawingSink(DrawingSink* sink)
{
    current.store(sink);
}

} // namespace ddi
