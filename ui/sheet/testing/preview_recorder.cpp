// A stand-in for the preview library, loaded by the sheets of the sheet tests from their own
// directory: it remembers every call, and hands it on to the real library when given one.
#include <vector>

#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"
#include "ui/sheet/pictures/setting_pictures.h"

struct RecordedPreviewCall {
    HWND window;
    SHORT baseItemId;
    SHORT flags;
    COLORREF background;
    bool withItem;
};

using PreviewFunction = LONG (*)(HWND window, SHORT baseItemId, SHORT flags, const PREVIEWTARGETS* targets,
                                 const void* settings);

namespace {
std::vector<RecordedPreviewCall>& Calls()
{
    static std::vector<RecordedPreviewCall> calls;
    return calls;
}

PreviewFunction& Forwarded()
{
    static PreviewFunction forwarded = nullptr;
    return forwarded;
}
} // namespace

extern "C" __attribute__((visibility("default"))) LONG DrawCPreviewDM(HWND window, SHORT baseItemId, SHORT flags,
                                                                        const PREVIEWTARGETS* targets, const void* settings)
{
    Calls().push_back({window, baseItemId, flags, targets ? targets->background : 0,
                       targets && targets->documentPicture != nullptr});
    return Forwarded() ? Forwarded()(window, baseItemId, flags, targets, settings) : 0;
}

extern "C" __attribute__((visibility("default"))) void ForwardPreviewCalls(PreviewFunction real)
{
    Forwarded() = real;
}

extern "C" __attribute__((visibility("default"))) const std::vector<RecordedPreviewCall>* RecordedPreviewCalls()
{
    return &Calls();
}
