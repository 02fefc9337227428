// A stand-in for the preview library, loaded by the sheets of the sheet tests from their own
// directory: it draws nothing and remembers every call.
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

namespace {
std::vector<RecordedPreviewCall>& Calls()
{
    static std::vector<RecordedPreviewCall> calls;
    return calls;
}
} // namespace

extern "C" __attribute__((visibility("default"))) LONG DrawCPreviewDM(HWND window, SHORT baseItemId, SHORT flags,
                                                                        const PREVIEWTARGETS* targets, const void*)
{
    Calls().push_back({window, baseItemId, flags, targets ? targets->background : 0,
                       targets && targets->documentPicture != nullptr});
    return 0;
}

extern "C" __attribute__((visibility("default"))) const std::vector<RecordedPreviewCall>* RecordedPreviewCalls()
{
    return &Calls();
}
