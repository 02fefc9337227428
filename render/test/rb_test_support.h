#pragma once
// Fixtures of the render buffer tests: a job's device context with its memory collections,
// a page that holds the two render lists, page descriptions, and a fake render engine that
// plays bands back by walking their ops and collecting every record it reaches.
#include <map>
#include <memory>
#include <vector>

#include "common/csmemcollection.h"
#include "inc/device_context.h"
#include "inc/page.h"
#include "inc/rb_page_services.h"
#include "render/buffer/render_buffer.h"
#include "render/list/rpl_store.h"

class SpoolFile;

namespace qx::render::test {

using Bytes = std::vector<BYTE>;

// A page description: `bands` bands of `bandHeight` rows, the last `lastHeight` rows.
PAGESTUFFtag Page(WORD bands, WORD bandHeight, WORD lastHeight, SHORT width = 2400, BYTE flags = 0);

class FakePage final : public Page, public RBPageServices {
public:
    int32_t Init(DeviceContext*, SHORT, Page*) override { return 0; }
    int32_t RenderPage(DeviceContext*, LONG, LONG, LONG, LONG) override { return 0; }
    int32_t ClosePage(DeviceContext*, LONG) override { return 0; }
    DWORD GetPageData() override { return 0; }
    RenderPrimitiveList* RenderList(BYTE selector) override { return selector == 1 || selector == 2 ? lists[selector - 1] : nullptr; }
    void AddSpooledBytes(DWORD bytes) override { spooled += bytes; }
    int32_t ImageCodecSize(DeviceContext*, const void*, DWORD* size) override
    {
        *size = codecSize;
        return codecSize != 0 ? 0 : -1;
    }

    RenderPrimitiveList* lists[2] = {};
    DWORD spooled = 0;
    DWORD codecSize = 0;
};

// The device context of one job, in list or spool mode, with a swap file.
class RenderJob {
public:
    explicit RenderJob(DWORD recordCeiling = 1000000, bool spool = false);
    ~RenderJob();
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    DeviceContext dc{};
    FakePage page;
    SpoolFile* spoolFile = nullptr;
};

// A page buffer and its list (list mode) on a job.
class RecordedPage {
public:
    RecordedPage(RenderJob& job, const PAGESTUFFtag& description, uintptr_t mode = 0);
    ~RecordedPage();

    RenderBuffer& Buffer() { return *handle.page; }
    // Closes the buffer (bands write their last records); the list stays.
    LONG Close();

    RenderJob& job;
    PAGESTUFFtag page;
    RBDEVICE handle{};
    RenderPrimitiveList list{};
    bool closed = false;
};

// The ops of a band's records, continuation links included, and the objects they select.
struct PlayedBand {
    Bytes records; // every band record reached, header and ops, in order
    std::map<DWORD, Bytes> objects;
    bool operator==(const PlayedBand&) const = default;
};

// Plays every band of `list` through the fake engine.
std::vector<PlayedBand> PlayAll(RenderPrimitiveList& list);
// The ops after the header of band record `band` (0-based) as stored in the list.
Bytes BandOps(RenderPrimitiveList& list, WORD band);

// The op codes of a band's op bytes, in order (operands skipped).
Bytes OpCodes(const Bytes& ops);

// Op bytes of every op up to and including op 20, following continuation records; empty
// (and `error` −1622) at an op the player does not know.
int32_t WalkOps(RenderPrimitiveList& list, const BYTE* record, PlayedBand& played);

} // namespace qx::render::test
