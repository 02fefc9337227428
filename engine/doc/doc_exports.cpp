/*
 * Offers the Document class as plain C functions that take the object as their first argument. A
 * caller creates a document, sets options, registers pages, then completes or aborts the job and
 * finally destroys the object. A null document gives -4, or 0 where the function returns options
 * or aborts. The calls that create, render or end go through one wrapper that turns exceptions
 * into status codes.
 */
#include <new>

#include "engine/doc/document.h"

namespace {

// Every export keeps exceptions inside the module.
template <typename Call>
int32_t Guarded(Call call)
{
    // A failed allocation keeps a code of its own, -3; other exceptions become -16.
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return -3;
    } catch (...) {
        return -16;
    }
}

} // namespace

extern "C" {

// A negative status does not mean that there is no object: when the constructor refuses its
// arguments, *out is still set and the caller has to pass it to DocDestroy.
int32_t DocCreate(Document** out, DeviceContext* dc, WORD presentation, WORD output)
{
    if (out == nullptr)
        return -4;
    *out = nullptr;
    return Guarded([&] {
        LONG status = 0;
        *out = new (std::nothrow) Document(dc, &status, presentation, output);
        return *out == nullptr ? -3 : status;
    });
}

int32_t DocDestroy(Document* doc)
{
    return Guarded([&] {
        // Deleting null does nothing, so a null document also returns 0.
        delete doc;
        return 0;
    });
}

int32_t DocSetCopyCount(Document* doc, WORD n)
{
    return doc == nullptr ? -4 : doc->SetCopyCount(n);
}

int32_t DocSetOutputOptions(Document* doc, WORD options)
{
    return doc == nullptr ? -4 : doc->SetOutputOptions(options);
}

WORD DocGetOutputOptions(Document* doc)
{
    return doc == nullptr ? 0 : doc->GetOutputOptions();
}

int32_t DocSetPresentationOptions(Document* doc, WORD options)
{
    return doc == nullptr ? -4 : doc->SetPresentationOptions(options);
}

WORD DocGetPresentationOptions(Document* doc)
{
    return doc == nullptr ? 0 : doc->GetPresentationOptions();
}

int32_t DocRenderRegisteredPages(Document* doc, DeviceContext* dc)
{
    return doc == nullptr ? -4 : Guarded([&] { return doc->RenderRegisteredPages(dc); });
}

int32_t DocRegisterPage(Document* doc, DeviceContext* dc, Page* page)
{
    return doc == nullptr ? -4 : Guarded([&] { return doc->RegisterPage(dc, page); });
}

int32_t DocDocumentComplete(Document* doc, DeviceContext* dc)
{
    return doc == nullptr ? -4 : Guarded([&] { return doc->DocumentComplete(dc); });
}

int32_t DocAbortDocument(Document* doc, DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode)
{
    return doc == nullptr ? 0 : Guarded([&] { return doc->AbortDocument(dc, cancelState, driverMode); });
}
}
