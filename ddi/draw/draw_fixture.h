/*
 * Provides a test job whose drawing ends in a recorder instead of a render engine, and builders
 * for packet bytes. DrawFixture wires a device context, job data, spool state and one page
 * together, and installs RecordingPlanes as the plane recorder for the test's lifetime. A test can
 * lay out packets with Bytes, ClipPacket and SurfaceHeader, hand them to the reader through Group,
 * and then inspect planes_.calls. The device pointer in a recorded call is compared with Black()
 * or Colour() to tell which plane was drawn on.
 */
#pragma once
// A job with one page of two render planes whose recording calls are captured, and a writer
// of KM packet groups for the unpackers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ddi/ddi_job.h"
#include "ddi/ddi_page.h"
#include "ddi/draw/plane_recorder.h"
#include "ddi/page_backend.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace ddi::draw::test {

// One flat record serves the three kinds of call; fields that a kind does not supply keep their
// defaults.
struct RecordedCall {
    enum Kind { kOutput, kImage, kText } kind = kOutput;
    void* device = nullptr;
    WORD style = 0;
    std::vector<KVPOINT> points;
    DRAWMODE mode{};
    // Tells a call without a draw mode from one whose mode is all zeros.
    bool hasMode = false;
    bool white = false; // the engine object was made white
    DWORD rop3 = 0;
    WORD srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    SHORT destX = 0, destY = 0;
    WORD destWidth = 0, destHeight = 0;
    std::vector<BYTE> bits; // the first bytes of an image
    std::vector<BYTE> header;
};

// Engine objects are their logical records; the white variant is recognised by its colour.
class RecordingPlanes final : public PlaneRecorder {
public:
    WORD Output(void* device, DeviceContext*, WORD style, WORD count, const KVPOINT* points, void* pen, void* brush,
                const DRAWMODE* drawMode, const KVRECT*, const _tagKVPENSTYLE*, const void*, void*) override
    {
        RecordedCall call;
        call.kind = RecordedCall::kOutput;
        call.device = device;
        call.style = style;
        if (points != nullptr)
            call.points.assign(points, points + (style == 4 ? count : count));
        if (drawMode != nullptr) {
            call.mode = *drawMode;
            call.hasMode = true;
        }
        // The brush decides when there is one, otherwise the pen. With neither, ColourOf gives
        // 0xFFFFFFFF, which does not equal 0xFFFFFF, so the call does not count as white.
        call.white = ColourOf(brush != nullptr ? brush : pen, brush != nullptr) == 0xFFFFFF;
        calls.push_back(call);
        return 1;
    }
    WORD StretchDIBits(void* device, DeviceContext*, INT, SHORT destX, SHORT destY, WORD destWidth, WORD destHeight,
                       WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight, const void* bits, const BITMAPINFO* info,
                       INT*, DWORD rop3, void*, const DRAWMODE* drawMode, const KVRECT*, void*, INT) override
    {
        RecordedCall call;
        call.kind = RecordedCall::kImage;
        call.device = device;
        call.rop3 = rop3;
        call.srcX = srcX;
        call.srcY = srcY;
        call.srcWidth = srcWidth;
        call.srcHeight = srcHeight;
        call.destX = destX;
        call.destY = destY;
        call.destWidth = destWidth;
        call.destHeight = destHeight;
        if (drawMode != nullptr) {
            call.mode = *drawMode;
            call.hasMode = true;
        }
        const auto* b = static_cast<const BYTE*>(bits);
        // biSizeImage may be 0 for uncompressed bitmaps, and then 64 bytes are copied, so the
        // caller's buffer must hold at least that many. The copy is capped at 1 MiB.
        if (b != nullptr && info != nullptr)
            call.bits.assign(b, b + std::min<size_t>(info->bmiHeader.biSizeImage != 0 ? info->bmiHeader.biSizeImage : 64, size_t{1} << 20));
        if (info != nullptr) {
            const auto* h = reinterpret_cast<const BYTE*>(info);
            // The colour table follows biClrUsed: two colours give 40 + 8 = 48 bytes, and a count
            // of 0 records the header alone.
            call.header.assign(h, h + sizeof(BITMAPINFOHEADER) + 4 * std::min<DWORD>(info->bmiHeader.biClrUsed, 256));
        }
        // Recorded before the refusal below, so a failed image still shows up in calls.
        calls.push_back(call);
        if (failImages)
            return 0;
        // 0 means failure, so a source height of 0 is reported as 1.
        return srcHeight != 0 ? srcHeight : 1;
    }
    DWORD RealizeObject(void*, DeviceContext*, SHORT style, void* logical, void* physical) override
    {
        // A negative style is a delete request and touches neither record.
        if (style < 0) {
            ++deleted;
            return 1;
        }
        // Without a target this is a size query: it answers 20 bytes and does not count as an
        // object made.
        if (physical == nullptr)
            return 20;
        ++made;
        // The first 16 bytes of the logical record are kept so that ColourOf can find the colour
        // later; the style goes behind them at bytes 16 and 17. The logical record must therefore
        // be at least 16 bytes long.
        std::memcpy(physical, logical, 16);
        std::memcpy(static_cast<BYTE*>(physical) + 16, &style, 2);
        return 20;
    }
    int32_t NTTextOut(void* device, DeviceContext*, const BYTE* packet, Res_2d, const WCHAR*, const KVRECT*) override
    {
        RecordedCall call;
        call.kind = RecordedCall::kText;
        call.device = device;
        DWORD text;
        // The text colour is read at offset 100, so a packet needs at least 104 bytes. It is
        // stored in mode while hasMode stays false.
        std::memcpy(&text, packet + 100, 4);
        call.mode.TextColor = text;
        calls.push_back(call);
        return 1;
    }

    static DWORD ColourOf(const void* object, bool brush)
    {
        if (object == nullptr)
            return 0xFFFFFFFF;
        DWORD colour;
        // The colour sits at byte 2 of a brush record and at byte 12 of a pen record, both within
        // the 16 bytes RealizeObject copies. The caller must say which it is, as the stored style
        // is not consulted.
        std::memcpy(&colour, static_cast<const BYTE*>(object) + (brush ? 2 : 12), 4);
        return colour & 0xFFFFFF;
    }

    std::vector<RecordedCall> calls;
    bool failImages = false; // every image is refused, as by a full swap file
    int made = 0;
    int deleted = 0;
};

class DrawFixture : public ::testing::Test {
protected:
    DrawFixture()
    {
        dc_.wValid = 1;
        dc_.wSize = kDeviceContextSize;
        dc_.pSpoolJobState = state_.get();
        dc_.pJobData = &job_;
        dc_.dwPageScanMode = kScanBandsFromPrintMode;
        state_->brushList = &brushes_;
        PUBLICPAGEDATA pd{};
        pd.pfSheet.dwWidth = 2400;
        pd.pfSheet.dwHeight = 3200;
        pd.pfPage = pd.pfSheet;
        pd.xGdiRes = pd.yGdiRes = 300;
        pd.xDeviceRes = pd.yDeviceRes = 300;
        pd.xResB = pd.yResB = 300;
        page_ = std::make_unique<DDIPage>(nullptr, 0, nullptr, nullptr);
        // The page data must be in place before PSICreate, which builds the map from it.
        page_->pageData = pd;
        PSICreate(&dc_, &page_->pageData, &page_->pageScan);
        UsePlanes(true, true);
        job_.currentPage = page_.get();
        job_.passCounter = 1;
        job_.paletteCollection = 1;
        job_.paletteCount = 3;
        dc_.pCurrentPage = page_.get();
        dc_.pPageData = &page_->pageData;
        // The recorder is shared beyond this object, so the destructor has to take it out again
        // before planes_ goes away.
        SetPlaneRecorder(&planes_);
    }
    ~DrawFixture() override
    {
        // Drawing state goes first, while the recorder, page and context still exist. Left to
        // member destruction it would outlive planes_ and page_, which are declared after job_.
        job_.drawing.reset();
        SetPlaneRecorder(nullptr);
        PSIDestroy(&dc_, page_->pageScan);
        // Brushes on the list are released with free, so whatever adds one must have allocated it
        // with malloc.
        while (void* brush = brushes_.GetHead())
            std::free(brush);
    }

    void UsePlanes(bool black, bool colour)
    {
        page_->black.kind = black ? 0 : kPlaneAbsent;
        page_->colour.kind = colour ? 1 : kPlaneAbsent;
        // One byte is enough because the recorder uses the device only as an identity. An existing
        // device is kept, so its address stays the same across calls.
        if (black && page_->black.device == nullptr)
            page_->black.device = std::make_unique<BYTE[]>(1);
        if (colour && page_->colour.device == nullptr)
            page_->colour.device = std::make_unique<BYTE[]>(1);
        // The plane codes are set even for an absent plane; a test needing another code must
        // change it after this call.
        job_.blackPlaneCode = 1;
        job_.colourPlaneCode = 2;
    }
    void SetTreatBlack(bool on)
    {
        ChangeBackEnd(page_->pageData, [on](PageBackEnd& part) { part.treatBlack = on ? 1 : 0; });
    }
    void* Black() const { return page_->black.device.get(); }
    void* Colour() const { return page_->colour.device.get(); }

    // The group's chunks for the reader, the reader at its start.
    void Group(std::vector<std::vector<BYTE>> chunks)
    {
        // The fixture takes the chunks over because the spool state keeps raw pointers into them;
        // the next Group call invalidates those pointers. The number of chunks must fit the
        // state's arrays.
        chunks_ = std::move(chunks);
        state_->chunkCount = static_cast<WORD>(chunks_.size());
        for (size_t i = 0; i < chunks_.size(); ++i) {
            state_->chunks[i] = chunks_[i].data();
            state_->chunkSizes[i] = static_cast<DWORD>(chunks_[i].size());
        }
        state_->readIndex = 0;
        // An empty group leaves the reader without a position.
        state_->readPos = chunks_.empty() ? nullptr : chunks_[0].data();
    }

    DeviceContext dc_{};
    std::unique_ptr<DDISpoolJobState> state_ = std::make_unique<DDISpoolJobState>();
    DDIJobData job_;
    List brushes_;
    std::unique_ptr<DDIPage> page_;
    RecordingPlanes planes_;
    std::vector<std::vector<BYTE>> chunks_;
};

// Little-endian packet bytes.
class Bytes {
public:
    // The type decides how many bytes are written, so packet builders name it explicitly:
    // Put<WORD>(1) adds two bytes, Put<DWORD>(1) four.
    template <class T>
    Bytes& Put(T value)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&value);
        data.insert(data.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& Append(const Bytes& other)
    {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    // Overwrites in place and grows the buffer with zeros only when needed: At<DWORD>(100, v) on
    // an empty buffer makes it 104 bytes long. A later Put continues at the end, not after the
    // value.
    template <class T>
    Bytes& At(size_t offset, T value)
    {
        if (data.size() < offset + sizeof value)
            data.resize(offset + sizeof value);
        std::memcpy(data.data() + offset, &value, sizeof value);
        return *this;
    }
    std::vector<BYTE> data;
};

// A clip sub-packet of the given rectangles.
inline Bytes ClipPacket(const std::vector<std::array<LONG, 4>>& rects)
{
    Bytes b;
    // The length field covers the whole packet: 4 + 4 + 1 + 4 + 4 = 17 bytes of head and 16 for
    // each rectangle, so two rectangles give 49.
    b.Put<DWORD>(0x10).Put<DWORD>(7).Put<BYTE>(0).Put<DWORD>(static_cast<DWORD>(17 + 16 * rects.size()))
        .Put<DWORD>(static_cast<DWORD>(rects.size()));
    for (const auto& r : rects)
        for (LONG v : r)
            b.Put<LONG>(v);
    return b;
}

// A surface header; the bits follow as the next chunk.
inline Bytes SurfaceHeader(LONG width, LONG height, DWORD size, LONG stride, DWORD format, WORD layout = 1,
                           WORD flags = 0, const std::vector<DWORD>& palette = {})
{
    Bytes b;
    // The fixed fields take 42 bytes, and palette entries start right behind them.
    b.Put<DWORD>(0x80).Put<LONG>(width).Put<LONG>(height).Put<DWORD>(size).Put<LONG>(stride).Put<DWORD>(1)
        .Put<DWORD>(format).Put<WORD>(layout).Put<WORD>(flags).Put<DWORD>(0)
        .Put<WORD>(static_cast<WORD>(palette.size())).Put<DWORD>(1);
    for (DWORD entry : palette)
        b.Put<DWORD>(entry);
    // The header is at least 50 bytes long: without a palette 8 zeros are added, with one entry 4,
    // and from two entries on none.
    if (b.data.size() < 50)
        b.Zeros(50 - b.data.size());
    return b;
}

} // namespace ddi::draw::test
