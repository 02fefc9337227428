#pragma once
// A render engine for the tests of the recording side: band playback walks the ops and
// collects what it reaches; direct drawing logs each call.
#include <string>
#include <vector>

#include "render/test/rb_test_support.h"

namespace qx::render::test {

class FakeEngine {
public:
    // Bound to `list` (playback) until it goes.
    explicit FakeEngine(RenderPrimitiveList& list);
    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    PlayedBand played;
    std::vector<std::string> calls; // direct drawing
    int32_t openStatus = 0;

    static FakeEngine* Current();

private:
    RenderPrimitiveList* list_ = nullptr;
};

} // namespace qx::render::test
