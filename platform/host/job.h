#pragma once
// A print job on a loaded driver, driven the way the graphics engine drives a printer
// driver: a device (PDEV and surface), a document of pages, each page recorded as the
// application draws it and played to the driver band by band when it ends.
#include "platform/host/driver.h"
#include "platform/host/drawing.h"
#include "platform/host/job_settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace qx::host {

struct Band;
class Pdev;

struct PageOutcome {
    // Banding ran to the end of the page (or the page was sent).
    bool completed = false;
    // Passes over the page's drawing.
    unsigned bands = 0;
    // Drawing calls the driver failed, counted per band.
    unsigned failedCalls = 0;
};

class Job {
public:
    // Enables a device (DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface); throws
    // HostError when the driver refuses. The driver must outlive the job.
    Job(const Driver& driver, JobSettings settings);
    // Aborts an open document (DrvEndDoc with ED_ABORTDOC), then disables the device.
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool StartDoc();
    // Ends an open page first.
    bool EndDoc(FLONG flags = 0);
    bool StartPage();
    // Plays the page: band by band on a banding surface, else once and DrvSendPage.
    PageOutcome EndPage();
    // A new device for a new job record inside the document: the new PDEV is enabled,
    // DrvResetPDEV(old, new) moves the job over, the old device is disabled and the
    // document goes on (DrvStartDoc on the new device). Not while a page is open.
    bool ResetDC(std::vector<BYTE> devmode);
    ULONG Escape(ULONG escape, std::span<const BYTE> input, std::span<BYTE> output);

    // Drawing, in page coordinates; only while a page is open.
    void LineTo(POINTL from, POINTL to, const Brush& brush, const ClipSpec& clip = {}, MIX mix = kCopyMix);
    void StrokePath(const PathSpec& path, const Brush& brush, const LineStyle& style = {}, const ClipSpec& clip = {},
                    MIX mix = kCopyMix);
    void FillPath(const PathSpec& path, const Brush& brush, const ClipSpec& clip = {},
                  FLONG options = FP_ALTERNATEMODE, MIX mix = kCopyMix);
    void StrokeAndFillPath(const PathSpec& path, const Brush& stroke, const LineStyle& style, const Brush& fill,
                           const ClipSpec& clip = {}, FLONG options = FP_ALTERNATEMODE, MIX mix = kCopyMix);
    void Paint(const ClipSpec& region, const Brush& brush, MIX mix = kCopyMix);
    void FillRect(const RECTL& rect, const Brush& brush, const ClipSpec& clip = {});
    void BitBlt(const Image& image, POINTL dest, const ClipSpec& clip = {}, ROP4 rop4 = ROP4_SRCCOPY);
    void CopyBits(const Image& image, POINTL dest, const ClipSpec& clip = {});
    void StretchBlt(const Image& image, const RECTL& dest, const ClipSpec& clip = {}, ULONG mode = COLORONCOLOR);
    // The same without copying the image: the page keeps a reference until it has been played.
    void StretchBlt(std::shared_ptr<const Image> image, const RECTL& dest, const ClipSpec& clip = {},
                    ULONG mode = COLORONCOLOR);
    void TextOut(const FontSpec& font, std::u16string_view text, POINTL origin, COLORREF colour,
                 const ClipSpec& clip = {}, std::optional<COLORREF> background = std::nullopt);

    const GDIINFO& GdiInfo() const;
    const DEVINFO& DevInfo() const;
    DHPDEV PdevHandle() const;
    SURFOBJ* Surface() const;
    bool DocumentOpen() const { return documentOpen_; }

private:
    using Operation = std::function<bool(const Band&)>;
    void Record(Operation operation);
    unsigned PlayOn(const Band& band) const;
    PageOutcome PlayBands();

    const Driver& driver_;
    JobSettings settings_;
    std::unique_ptr<Pdev> pdev_;
    bool documentOpen_ = false;
    bool pageOpen_ = false;
    std::vector<Operation> page_;
};

} // namespace qx::host
