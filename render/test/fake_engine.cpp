// The render engine's interface, implemented for the tests.
#include <cstring>

#include "render/test/fake_engine.h"

#include "render/rb_status.h"
#include "render/rpl_playback.h"

// One engine as the entry points below see it. `fake` is whichever FakeEngine was current when the
// engine was opened and may be null; `list` is null for an engine opened for direct drawing only.
struct RenderEngine {
    qx::render::test::FakeEngine* fake;
    RenderPrimitiveList* list;
};

namespace qx::render::test {

void Log(RenderEngine* engine, std::string call);

namespace {

// Holds one fake at a time: constructing another replaces the pointer, and destroying either sets
// it to null without restoring the earlier one, so fakes must not be nested.
FakeEngine* g_current = nullptr;

} // namespace

// Without a fake behind the engine the call is dropped silently, so drawing still works but leaves
// no trace.
void Log(RenderEngine* engine, std::string call)
{
    if (engine != nullptr && engine->fake != nullptr)
        engine->fake->calls.push_back(std::move(call));
}

FakeEngine::FakeEngine(RenderPrimitiveList& list) : list_(&list)
{
    // Must be set before REOpenPage, which asks Current() for the fake to tie to the new engine.
    // The other way round the engine would get a null fake and REPlayBand would refuse each band.
    g_current = this;
    REOpenPage(&list, nullptr, 0, nullptr, list.dc, nullptr, 0);
}

FakeEngine::FakeEngine()
{
    g_current = this;
}

FakeEngine::~FakeEngine()
{
    // Goes through the list's holder rather than a kept engine pointer: after a failed band
    // REPlayBand has already deleted the engine and cleared the holder, and REClosePage then does
    // nothing.
    if (list_ != nullptr)
        REClosePage(RLEngineHolder(list_));
    g_current = nullptr;
}

FakeEngine* FakeEngine::Current()
{
    return g_current;
}

std::vector<PlayedBand> PlayAll(RenderPrimitiveList& list)
{
    std::vector<PlayedBand> bands;
    FakeEngine engine(list);
    for (WORD band = 1; band <= list.bandCount; ++band) {
        // WalkOps appends to `played`, so each band has to start from an empty one.
        engine.played = PlayedBand{};
        const int32_t status = RLRenderRPL(&list, band, nullptr, 0, 0xFFFF);
        // A failed band still gets an entry, an empty one, so band n is at index n − 1.
        bands.push_back(status == 0 ? engine.played : PlayedBand{});
    }
    return bands;
}

} // namespace qx::render::test

using qx::render::test::FakeEngine;
using qx::render::test::Log;

extern "C" int32_t REOpenPage(RenderPrimitiveList* list, RenderEngine** engineOut, uintptr_t /*mode*/,
                              const void* /*palette*/, DeviceContext* /*dc*/, const PAGESTUFFtag* /*page*/,
                              BYTE /*paletteCount*/)
{
    FakeEngine* fake = FakeEngine::Current();
    // Affects only opens made after a test has set openStatus. The constructor that takes a list
    // opens at once, while the status is still 0.
    if (fake != nullptr && fake->openStatus < 0)
        return fake->openStatus;
    auto* engine = new RenderEngine{fake, list};
    if (list != nullptr)
        *RLEngineHolder(list) = engine;
    else if (engineOut != nullptr)
        *engineOut = engine;
    return 0;
}

extern "C" int32_t REClosePage(RenderEngine** holder)
{
    if (holder != nullptr && *holder != nullptr) {
        RECloseEngine(*holder);
        *holder = nullptr;
    }
    return 0;
}

void RECloseEngine(RenderEngine* engine)
{
    delete engine;
}

int32_t REPlayBand(RenderEngine* engine, BITMAP_DESC* /*target*/, const KVRECT& /*rows*/, const BYTE* bandRecord)
{
    if (engine->fake == nullptr)
        return qx::render::kREBadOp;
    const int32_t status = qx::render::test::WalkOps(*engine->list, bandRecord, engine->fake->played);
    // Keeps the contract of REPlayBand: failure closes the engine and clears the holder. The
    // holder is reached through engine->list, so it must be cleared before the engine is deleted.
    if (status != 0) {
        *RLEngineHolder(engine->list) = nullptr;
        RECloseEngine(engine);
    }
    return status;
}

int32_t REDirectBegin(RenderEngine* engine, BITMAP_DESC*, SHORT width, SHORT height)
{
    Log(engine, "begin " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
}
void REDirectSetRop(RenderEngine* engine, BYTE rop3)
{
    Log(engine, "rop " + std::to_string(rop3));
}
int32_t REDirectSelectBrush(RenderEngine* engine, const RPLBrushRecord* brush, const BYTE* pattern)
{
    // The pattern's contents are not logged, only whether there was one.
    Log(engine, "brush " + std::to_string(brush->brush.wStyle) + (pattern != nullptr ? " pattern" : ""));
    return 0;
}
void REDirectSetColours(RenderEngine* engine, BYTE mode, DWORD foreground, DWORD background)
{
    Log(engine, "colours " + std::to_string(mode) + " " + std::to_string(foreground) + " " + std::to_string(background));
}
void REDirectSetPenStyle(RenderEngine* engine, BYTE penStyle)
{
    Log(engine, "pen " + std::to_string(penStyle));
}
void REDirectSetStylePosition(RenderEngine* engine, WORD position)
{
    Log(engine, "style " + std::to_string(position));
}
void REDirectSetPosition(RenderEngine* engine, SHORT y, SHORT x, SHORT spanEnd)
{
    // Logged as x,y although y is the first parameter: y 5, x 3, spanEnd 9 gives "at 3,5 9".
    Log(engine, "at " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(spanEnd));
}
int32_t REDirectFillRect(RenderEngine* engine, WORD width, WORD height)
{
    Log(engine, "fill " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
}
int32_t REDirectDrawLine(RenderEngine* engine, const RELineSegment& line)
{
    Log(engine, "line " + std::to_string(line.x1) + "," + std::to_string(line.y1) + " " + std::to_string(line.x2) +
                    "," + std::to_string(line.y2));
    return 0;
}
int32_t REDirectBltBitmap(RenderEngine* engine, const BYTE* bitmapRecord)
{
    RPLBitmapHeader header;
    // Copied out because a record is a plain byte pointer with no promise of alignment.
    std::memcpy(&header, bitmapRecord, sizeof header);
    Log(engine, "blt " + std::to_string(header.wWidth) + "x" + std::to_string(header.wHeight));
    return 0;
}
int32_t REDirectDrawImage(RenderEngine* engine, const BYTE* imageRecord)
{
    RPLImageHeader header;
    std::memcpy(&header, imageRecord, sizeof header);
    Log(engine, "image " + std::to_string(header.wWidth) + "x" + std::to_string(header.wRows));
    return 0;
}
