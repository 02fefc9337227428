#pragma once
// The pages of one job and the order, count and side in which they are printed: copies with
// or without collation, reverse order, booklet order and manual (two-pass) duplex.
#include "inc/device_context.h"
#include "inc/list.h"
#include "inc/page.h"
#include "inc/virtual_printer.h"

inline constexpr int32_t kDocRefusedCopyCount = -14;
inline constexpr int32_t kDocBadPresentation = -302;
inline constexpr int32_t kDocWarnVariantDropped = 301;
inline constexpr int32_t kDocWarnOptionsSet = 300;
inline constexpr WORD kDocPresentFront = 0x01;

// A List of Page*; the list owns its pages and deletes those still in it.
class PageList : public List {
public:
    PageList() = default;
    // The list owns its pages: a copy would delete them twice.
    PageList(const PageList&) = delete;
    PageList& operator=(const PageList&) = delete;
    ~PageList();

    // Closes (as discarded) and deletes every page; clears the context's current page and page data.
    int32_t DestroyPageList(DeviceContext* dc);
    // The index-th page from 1 (clamped to 1 .. count); null when empty.
    void* Peek(WORD index, BOOL backwards, BOOL byTwo);
};

class Document {
public:
    Document(DeviceContext* dc, LONG* status, WORD presentation, WORD output);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    virtual ~Document() = default;

    virtual int32_t PreviewDoc(DeviceContext* dc);

    int32_t SetCopyCount(WORD n);
    int32_t SetOutputOptions(WORD options);
    WORD GetOutputOptions() const { return outputOptions; }
    int32_t SetPresentationOptions(WORD options);
    WORD GetPresentationOptions() const { return static_cast<WORD>(presentationOptions); }
    WORD GetNumRegisteredPages() const { return registeredPages; }
    BOOL IsCollated() const { return (outputOptions & 0x10) != 0; }
    WORD GetCopyCount() const { return static_cast<WORD>(copyCount); }

    int32_t RegisterPage(DeviceContext* dc, Page* page);
    int32_t RenderRegisteredPages(DeviceContext* dc);
    int32_t DocumentComplete(DeviceContext* dc);
    int32_t AbortDocument(DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode);
    int32_t PeekNextPage(Page** page, WORD* pageNumber, WORD index, SHORT pass);

private:
    int32_t RendDoc(DeviceContext* dc, SHORT pass);
    int32_t RendDuplexDoc(DeviceContext* dc);
    int32_t Cleanup(DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode, SHORT mode);
    int32_t SendBanner(DeviceContext* dc);
    int32_t RenderPosition(DeviceContext* dc, WORD k, SHORT pass, SHORT copies);
    int32_t StartJobNow(DeviceContext* dc);
    int32_t CheckOutputOptions(WORD& options, int32_t line, int32_t warnLine);
    bool AddsToFront(const DeviceContext* dc) const;

    SHORT presentationOptions = 0;
    WORD outputOptions = 0;
    WORD registeredPages = 0;
    PageList pages;
    SHORT copyCount = 1;
    VirtualPrinter* pVirtualPrinter = nullptr;
    DWORD isBooklet = 0;
};

extern "C" {
int32_t DocCreate(Document** out, DeviceContext* dc, WORD presentation, WORD output);
int32_t DocDestroy(Document* doc);
int32_t DocSetCopyCount(Document* doc, WORD n);
int32_t DocSetOutputOptions(Document* doc, WORD options);
WORD DocGetOutputOptions(Document* doc);
int32_t DocSetPresentationOptions(Document* doc, WORD options);
WORD DocGetPresentationOptions(Document* doc);
int32_t DocRenderRegisteredPages(Document* doc, DeviceContext* dc);
int32_t DocRegisterPage(Document* doc, DeviceContext* dc, Page* page);
int32_t DocDocumentComplete(Document* doc, DeviceContext* dc);
int32_t DocAbortDocument(Document* doc, DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode);
}
