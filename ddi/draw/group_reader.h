#pragma once
// Reading a dispatched drawing group: the main packet, then its sub-packets (clip regions,
// path data, line attributes, surfaces), each checked against its own length field and the
// chunk that carries it before anything inside it is used.
#include <memory>

#include "ddi/ddi_job.h"
#include "ddi/draw/records.h"
#include "ddi/packet_reader.h"

namespace ddi::draw {

// A surface read from the group with the palette (and, when asked, the bits) it owns.
struct SurfaceHolder {
    KMSurface surface{};
    std::vector<DWORD> palette;
    std::vector<BYTE> bits;
};

class GroupReader {
public:
    explicit GroupReader(DDISpoolJobState& state) : state_(state) {}

    // Steps over `bytes`: kReadInGroup while the group goes on, kReadGroupEnd after its last
    // byte, kReadOverrun when the current chunk holds fewer.
    int32_t Read(DWORD bytes);
    // The bytes of the current chunk from the reader on (none past the group's end).
    DWORD Left() const;
    const BYTE* Here() const { return state_.readPos; }
    BYTE* HereMutable() const;
    // The sub-packet type at the reader (bit 31 ignored), or 0 when fewer than 4 bytes remain.
    DWORD PeekType() const;
    bool Ended() const { return ended_; }

    bool ReadClip(ClipRecord& clip);
    bool ReadPathData(PathRecord& path);
    bool ReadLineAttrs(LineAttrs& attrs);
    // `copy` copies the bits into the holder (the group's block is freed after the call).
    bool ReadSurface(SurfaceHolder& out, bool copy);

private:
    struct Mark {
        WORD index;
        const BYTE* pos;
        bool ended;
    };
    Mark Save() const { return {state_.readIndex, state_.readPos, ended_}; }
    void Restore(const Mark& mark);
    template <class Step>
    bool WalkRuns(DWORD type, std::vector<const BYTE*>& runs, DWORD& total, Step step);

    DDISpoolJobState& state_;
    bool ended_ = false;
};

} // namespace ddi::draw
