// Documents, pages and bands of a job.
#include "platform/host/job.h"

#include "platform/host/band.h"
#include "platform/host/draw_ops.h"
#include "platform/host/host_error.h"
#include "platform/host/pdev.h"

namespace qx::host {
namespace {

// More passes than any layout of a page asks for: a driver that never ends the page.
constexpr unsigned kMaxBands = 10000;

// DrvNextBand leaves this value in the origin when no band remains. Both coordinates must be -1,
// so an origin such as (0, -1) still counts as a band.
bool EndOfPage(const POINTL& origin)
{
    return origin.x == -1 && origin.y == -1;
}

} // namespace

// Members are built in declaration order, so pdev_ reads settings_ only after the argument has
// been moved into it. If EnableSurface throws, pdev_ is already complete and its destructor
// disables the device.
Job::Job(const Driver& driver, JobSettings settings)
    : driver_(driver), settings_(std::move(settings)),
      pdev_(std::make_unique<Pdev>(driver.Hooks(), settings_, settings_.devmode))
{
    pdev_->EnableSurface();
}

// A page still open is dropped unplayed. The abort has to run in the body because Surface() needs
// pdev_, which is destroyed after it.
Job::~Job()
{
    if (documentOpen_) {
        if (const auto end = driver_.Hooks().Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc))
            end(Surface(), ED_ABORTDOC);
    }
}

// Read from the current device, which a successful ResetDC replaces, so a reference must not be
// kept across that call.
const GDIINFO& Job::GdiInfo() const
{
    return pdev_->GdiInfo();
}

const DEVINFO& Job::DevInfo() const
{
    return pdev_->DevInfo();
}

DHPDEV Job::PdevHandle() const
{
    return pdev_->Handle();
}

SURFOBJ* Job::Surface() const
{
    return &pdev_->Target();
}

bool Job::StartDoc()
{
    if (documentOpen_)
        throw HostError("document already open");
    const auto start = driver_.Hooks().Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    // A driver without the hook counts as agreeing. On refusal documentOpen_ stays false, so the
    // destructor sends no DrvEndDoc.
    if (start && !start(Surface(), settings_.documentName.data(), settings_.jobId))
        return false;
    documentOpen_ = true;
    return true;
}

bool Job::EndDoc(FLONG flags)
{
    if (!documentOpen_)
        throw HostError("no document open");
    bool pageOk = true;
    if (pageOpen_)
        pageOk = EndPage().completed;
    // Cleared before the hook runs, so the destructor does not send a second DrvEndDoc when this
    // one fails.
    documentOpen_ = false;
    const auto end = driver_.Hooks().Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    // The hook is tested first so that the driver hears the end of the document even when the last
    // page failed.
    return (!end || end(Surface(), flags)) && pageOk;
}

bool Job::StartPage()
{
    if (!documentOpen_ || pageOpen_)
        throw HostError("a page starts only inside a document and outside a page");
    const auto start = driver_.Hooks().Get<PFN_DrvStartPage>(INDEX_DrvStartPage);
    if (start && !start(Surface()))
        return false;
    // Drops operations left behind by a page whose playing threw, since EndPage then did not reach
    // its own clear.
    page_.clear();
    pageOpen_ = true;
    return true;
}

PageOutcome Job::EndPage()
{
    if (!pageOpen_)
        throw HostError("no page open");
    // The page counts as closed whatever PlayBands returns or throws, so it cannot be played a
    // second time.
    pageOpen_ = false;
    PageOutcome outcome = PlayBands();
    page_.clear();
    return outcome;
}

// A failed operation does not stop the pass; the later ones still run, in the order they were
// recorded.
unsigned Job::PlayOn(const Band& band) const
{
    unsigned failed = 0;
    for (const Operation& operation : page_) {
        if (!operation(band))
            ++failed;
    }
    return failed;
}

// Every pass replays the whole page. With three bands the driver sees start, then play and next
// three times; the third next sets the origin to (-1, -1), giving bands = 3 and completed = true.
// One operation that fails in every pass adds 3 to failedCalls.
PageOutcome Job::PlayBands()
{
    PageOutcome outcome;
    const HookTable& hooks = driver_.Hooks();
    gdi::Surface& target = pdev_->Target();
    Band band{hooks, target, pdev_->Cache(), {0, 0}};
    if (!target.banding) {
        outcome.failedCalls = PlayOn(band);
        outcome.bands = 1;
        const auto send = hooks.Get<PFN_DrvSendPage>(INDEX_DrvSendPage);
        outcome.completed = !send || send(&target);
        return outcome;
    }
    const auto start = hooks.Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    const auto next = hooks.Get<PFN_DrvNextBand>(INDEX_DrvNextBand);
    // start writes the first band's origin, so it must succeed before anything is played.
    // Otherwise the outcome goes back with bands 0 and completed false.
    if (!start || !next || !start(&target, &band.origin))
        return outcome;
    while (outcome.bands < kMaxBands) {
        outcome.failedCalls += PlayOn(band);
        ++outcome.bands;
        // The band just played stays counted when the driver refuses here, but completed remains
        // false.
        if (!next(&target, &band.origin))
            return outcome;
        if (EndOfPage(band.origin)) {
            outcome.completed = true;
            return outcome;
        }
    }
    return outcome;
}

bool Job::ResetDC(std::vector<BYTE> devmode)
{
    if (pageOpen_)
        throw HostError("ResetDC inside a page");
    const HookTable& hooks = driver_.Hooks();
    // Works on a copy, so that settings_ still matches the old device if the new one cannot be
    // made or DrvResetPDEV refuses.
    JobSettings settings = settings_;
    settings.devmode = std::move(devmode);
    auto fresh = std::make_unique<Pdev>(hooks, settings, settings.devmode);
    const auto reset = hooks.Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    // Both devices must be alive for this call, so pdev_ is replaced only afterwards; that
    // assignment destroys the old Pdev. On refusal the new one is destroyed instead.
    if (reset && !reset(pdev_->Handle(), fresh->Handle()))
        return false;
    fresh->EnableSurface();
    pdev_ = std::move(fresh);
    settings_ = std::move(settings);
    if (!documentOpen_)
        return true;
    // StartDoc throws while this flag is set. If it then returns false, the new device stays in
    // place but the document is closed.
    documentOpen_ = false;
    return StartDoc();
}

ULONG Job::Escape(ULONG escape, std::span<const BYTE> input, std::span<BYTE> output)
{
    const auto hook = driver_.Hooks().Get<PFN_DrvEscape>(INDEX_DrvEscape);
    if (!hook)
        return 0;
    // An empty span reaches the hook as a null pointer with size 0. The cast is there because the
    // hook's input parameter is not const.
    auto* in = input.empty() ? nullptr : const_cast<BYTE*>(input.data());
    auto* out = output.empty() ? nullptr : output.data();
    return hook(Surface(), escape, static_cast<ULONG>(input.size()), in, static_cast<ULONG>(output.size()), out);
}

void Job::Record(Operation operation)
{
    if (!pageOpen_)
        throw HostError("drawing outside a page");
    page_.push_back(std::move(operation));
}

void Job::LineTo(POINTL from, POINTL to, const Brush& brush, const ClipSpec& clip, MIX mix)
{
    // The operation runs only in EndPage, perhaps several times, so it captures copies; the
    // caller's arguments may be gone by then.
    Record([=](const Band& band) { return draw::LineTo(band, from, to, brush, clip, mix); });
}

void Job::StrokePath(const PathSpec& path, const Brush& brush, const LineStyle& style, const ClipSpec& clip,
                     MIX mix)
{
    Record([=](const Band& band) { return draw::StrokePath(band, path, brush, style, clip, mix); });
}

void Job::FillPath(const PathSpec& path, const Brush& brush, const ClipSpec& clip, FLONG options, MIX mix)
{
    Record([=](const Band& band) { return draw::FillPath(band, path, brush, clip, options, mix); });
}

void Job::StrokeAndFillPath(const PathSpec& path, const Brush& stroke, const LineStyle& style, const Brush& fill,
                            const ClipSpec& clip, FLONG options, MIX mix)
{
    Record([=](const Band& band) {
        return draw::StrokeAndFillPath(band, path, stroke, style, fill, clip, options, mix);
    });
}

void Job::Paint(const ClipSpec& region, const Brush& brush, MIX mix)
{
    Record([=](const Band& band) { return draw::Paint(band, region, brush, mix); });
}

void Job::FillRect(const RECTL& rect, const Brush& brush, const ClipSpec& clip)
{
    Record([=](const Band& band) { return draw::FillRect(band, rect, brush, clip); });
}

void Job::BitBlt(const Image& image, POINTL dest, const ClipSpec& clip, ROP4 rop4)
{
    // Converted to the device palette once, here, and shared by all passes. The palette cannot
    // change before playing because ResetDC refuses an open page.
    auto source = MakeSourceSurface(image, pdev_->Cache().DevicePalette());
    Record([=](const Band& band) { return draw::BitBlt(band, *source, dest, clip, rop4); });
}

void Job::CopyBits(const Image& image, POINTL dest, const ClipSpec& clip)
{
    auto source = MakeSourceSurface(image, pdev_->Cache().DevicePalette());
    Record([=](const Band& band) { return draw::CopyBits(band, *source, dest, clip); });
}

void Job::StretchBlt(const Image& image, const RECTL& dest, const ClipSpec& clip, ULONG mode)
{
    // Copies the pixels into shared ownership, so the caller may change or free its image before
    // the page ends.
    StretchBlt(std::make_shared<const Image>(image), dest, clip, mode);
}

void Job::StretchBlt(std::shared_ptr<const Image> image, const RECTL& dest, const ClipSpec& clip, ULONG mode)
{
    auto source = MakeSourceSurface(std::move(image), pdev_->Cache().DevicePalette());
    Record([=](const Band& band) { return draw::StretchBlt(band, *source, dest, clip, mode); });
}

void Job::TextOut(const FontSpec& font, std::u16string_view text, POINTL origin, COLORREF colour,
                  const ClipSpec& clip, std::optional<COLORREF> background)
{
    // The view's characters belong to the caller, so the request takes its own string to last
    // until the page is played.
    draw::TextRequest request{font, std::u16string(text), origin, colour, clip, background};
    Record([request](const Band& band) { return draw::TextOut(band, request); });
}

} // namespace qx::host
