// The page buffer: geometry, ids, band recorders, record output and the spool index.
#include "render/buffer/render_buffer.h"

#include <cstring>
#include <new>

#include "render/band/engine_band.h"
#include "render/band/list_band.h"
#include "render/bitmap/bitmap_object.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"
#include "render/text/glyph_set.h"
#include "render/text/nt_text.h"

namespace qx::render {
namespace {

// Divides one page plane into bands and gathers what they record. Create checks mode and geometry
// through Init, GetBand makes a band's recorder on first demand, and records, brushes and pictures
// go out through PutRecord. With the spool flag set, PutRecord also notes where object records
// landed in a chained index, and band records in a table. The destructor closes the glyph set and
// the bands before WriteTrailer, because their last records still have to reach that index. In
// engine mode PutRecord writes nothing and reports success.
std::atomic<DWORD> g_pageSerial{0};

bool ModeSupported(uintptr_t mode)
{
    return mode > 17 || mode == 0 || mode == 1 || mode == 4 || mode == 10 || mode == 14 || mode == 15;
}

bool GeometryValid(const PAGESTUFFtag& page)
{
    // A rotated page is cut into bands along its width, so that is what must add up. Three bands
    // of 100 with a last one of 40 need exactly 100 × 2 + 40 = 240 rows. Zero bands fail too: the
    // sum would then fall below wLastBandHeight.
    const long rows = page.bRotated ? static_cast<WORD>(page.sWidth) : page.wRows;
    return page.wBandHeight != 0 && rows < 0x8000 && rows >= page.wBands && rows >= page.wBandHeight &&
           rows >= page.wLastBandHeight &&
           rows == page.wLastBandHeight + long{page.wBandHeight} * (long{page.wBands} - 1);
}

} // namespace

DWORD RBNextPageSerial()
{
    DWORD serial = ++g_pageSerial;
    // Zero is skipped on wrap because a brush with serial 0 counts as not yet written on any page.
    while (serial == 0)
        serial = ++g_pageSerial;
    return serial;
}

SHORT RBMulDivRound(SHORT a, SHORT b, SHORT c)
{
    const long product = long{a} * b;
    if (c == 0)
        return product >= 0 ? 32767 : -32767;
    // Half the divisor is added away from zero and the division truncates: 3 × 5 / 2 becomes (15 +
    // 1) / 2 = 8, and -3 × 5 / 2 becomes -8. Taking |c| keeps this right for a negative divisor.
    const long half = (c < 0 ? -long{c} : long{c}) / 2;
    return static_cast<SHORT>((product >= 0 ? product + half : product - half) / c);
}

RenderBuffer::RenderBuffer(uintptr_t mode, DeviceContext* dc, RBDEVICE* owner, bool engine)
    : serial_(RBNextPageSerial()), flags_(engine ? kRBEngineMode : 0), dc_(dc), mode_(mode), owner_(owner)
{
}

std::unique_ptr<RenderBuffer> RenderBuffer::Create(PAGESTUFFtag* page, uintptr_t mode, DeviceContext* dc,
                                                   RBDEVICE* owner, bool engine)
{
    std::unique_ptr<RenderBuffer> buffer(new (std::nothrow) RenderBuffer(mode, dc, owner, engine));
    if (buffer != nullptr)
        buffer->usable_ = buffer->Init(page);
    return buffer;
}

bool RenderBuffer::Init(PAGESTUFFtag* callerPage)
{
    if (!ModeSupported(mode_)) {
        RBSetError(dc_, kRBBadMode);
        return false;
    }
    page_ = *callerPage;
    if (!GeometryValid(page_)) {
        RBSetError(dc_, kRBBadPage);
        return false;
    }
    budget_ = RPLOpBudget(page_.wBands);
    bands_.resize(page_.wBands);
    if (EngineMode())
        page_.bList = 0;
    if (page_.bListFlags & kRPLFlagSpool) {
        callerPage->wTrailerSize = static_cast<WORD>(RPLTrailerSize(page_.wBands));
        callerPage->dwTrailerPosition = 0;
        // WriteTrailer stores the trailer position through this pointer when the buffer is
        // destroyed, so the caller's page description must outlive the buffer.
        trailerOut_ = callerPage;
        void* address = nullptr;
        if (RBAllocate(dc_, &spoolBandsBlock_, &address, kMemGeneral, sizeof(RPLSpoolBand) * page_.wBands) < 0)
            return false;
        spoolBands_ = static_cast<RPLSpoolBand*>(address);
    } else {
        callerPage->wTrailerSize = 0;
        callerPage->dwTrailerPosition = 0;
    }
    return true;
}

RenderBuffer::~RenderBuffer()
{
    RBFreeTextSurface(*this);
    if (glyphSet_ != nullptr)
        glyphSet_->Close();
    bands_.clear(); // each band writes its last record
    WriteTrailer();
    RBFree(dc_, &indexBlock_, kMemGeneral);
    RBFree(dc_, &spoolBandsBlock_, kMemGeneral);
}

RBGlyphSet& RenderBuffer::GlyphSet()
{
    if (glyphSet_ == nullptr)
        glyphSet_ = std::make_unique<RBGlyphSet>(*this);
    return *glyphSet_;
}

RBBand* RenderBuffer::GetBand(WORD index)
{
    if (!usable_ || index >= bands_.size())
        return nullptr;
    if (bands_[index] != nullptr)
        return bands_[index].get();
    std::unique_ptr<RBBand> band;
    if (EngineMode())
        band = RBEngineBand::Create(*this);
    else
        band.reset(new (std::nothrow) RBListBand(*this, index));
    if (band == nullptr) {
        RBSetError(dc_, kRBNoMemory);
        return nullptr;
    }
    // An error standing in the device context keeps the new band out of the table; it is destroyed
    // on return.
    if (RBFailed(dc_))
        return nullptr;
    bands_[index] = std::move(band);
    return bands_[index].get();
}

void RenderBuffer::NextBatch()
{
    if (++batch_ != 0)
        return;
    // Batch numbers run from 1 to 65535 and repeat after a wrap, so a band still holding an old
    // number could mistake a new batch for its open one.
    batch_ = 1;
    for (auto& band : bands_)
        if (band != nullptr)
            band->ResetBatch();
}

// Makes room for one more index entry: the first block on first need, and a full block is
// written out before the next one starts. False when no block can be had.
bool RenderBuffer::IndexRecord(const BYTE* headerBytes, DWORD position)
{
    RPLRecordHeader header;
    std::memcpy(&header, headerBytes, sizeof header);
    // Band records are found by band number, so they fill a table slot and use no index entry; a
    // later record for the same band replaces the earlier one.
    if (header.wType == kRPLBand) {
        if (header.wBand < page_.wBands)
            spoolBands_[header.wBand] = {~position, static_cast<WORD>(header.dwLength)};
        return true;
    }
    // PutRecord must have made room in the block before this call, as nothing is checked here.
    // Positions are stored bit-inverted, in the entries and in dwPrevious alike.
    RPLIndexEntry& entry = index_->entries[index_->hdr.wCount++];
    entry = {header.dwId, ~position, static_cast<WORD>(header.dwLength)};
    return true;
}

int RenderBuffer::PutRecord(bool indexed, const void* bytes, WORD length)
{
    if (length == 0 || EngineMode())
        return 1;
    if (page_.bList == 0)
        return 0;
    // IndexRecord copies a whole record header from the bytes, so a shorter piece is written
    // without being indexed.
    const bool spool = (page_.bListFlags & kRPLFlagSpool) != 0 && indexed && length >= sizeof(RPLRecordHeader);
    if (spool) {
        if (index_ == nullptr) {
            void* address = nullptr;
            if (RBAllocate(dc_, &indexBlock_, &address, kMemGeneral, sizeof(RPLIndexBlock)) < 0)
                return 1;
            index_ = static_cast<RPLIndexBlock*>(address);
            index_->hdr = {1, 0, 0};
        } else if (index_->hdr.wCount == kRPLIndexEntries) {
            DWORD written = 0;
            const WORD size = static_cast<WORD>((index_->hdr.wCount + 1) * sizeof(RPLIndexEntry));
            if (RBWriteData(page_.bList, dc_, index_, size, &written) < 0)
                return 0;
            // The same memory becomes the next block, which points back to the one just written;
            // the chain therefore runs from the last block to the first.
            index_->hdr = {index_->hdr.dwNumber + 1, ~written, 0};
        }
    }
    DWORD position = 0;
    if (RBWriteData(page_.bList, dc_, bytes, length, &position) < 0)
        return 0;
    if (spool)
        IndexRecord(static_cast<const BYTE*>(bytes), position);
    return 1;
}

void RenderBuffer::WriteTrailer()
{
    if (index_ == nullptr || RBFailed(dc_))
        return;
    DWORD position = 0;
    if (index_->hdr.wCount > 0) {
        const WORD size = static_cast<WORD>((index_->hdr.wCount + 1) * sizeof(RPLIndexEntry));
        if (RBWriteData(page_.bList, dc_, index_, size, &position) < 0)
            return;
        index_->hdr.dwPrevious = ~position; // now the last block's position
    }
    // The trailer is the id count (4 bytes), entry count (2), last block position (4) and 6 bytes
    // a band: 10 + 6 × 3 = 28 for three bands.
    if (RBWriteData(page_.bList, dc_, &ids_, sizeof ids_, &position) < 0)
        return;
    trailerOut_->dwTrailerPosition = position;
    const WORD count = index_->hdr.wCount;
    if (RBWriteData(page_.bList, dc_, &count, sizeof count, &position) < 0 ||
        RBWriteData(page_.bList, dc_, &index_->hdr.dwPrevious, sizeof(DWORD), &position) < 0)
        return;
    RBWriteData(page_.bList, dc_, spoolBands_, static_cast<WORD>(sizeof(RPLSpoolBand) * page_.wBands), &position);
}

void RenderBuffer::PutPictureRecord(const BYTE* header, WORD headerBytes, const BYTE* palette, WORD paletteBytes,
                                    WORD padding, const BYTE* pixels, WORD pixelBytes)
{
    static constexpr BYTE kZeros[4] = {};
    // Only the header is indexed, since the other pieces would be misread as headers. The padding
    // comes out of kZeros, so it may be 4 bytes at most.
    if (PutRecord(true, header, headerBytes) && PutRecord(false, palette, paletteBytes) &&
        PutRecord(false, kZeros, padding))
        PutRecord(false, pixels, pixelBytes);
}

RBRef RenderBuffer::PutBrush(RBPhysBrush& brush)
{
    if (EngineMode())
        return RBEngineBand::PutBrush(*this, brush);
    if (brush.serial == serial_ && brush.id != 0)
        return brush.id;
    // The plain-colour id holds 24 bits of colour: a palette index (0x11000000 | n) keeps its
    // index byte, all the player reads of it, and its flag byte is not carried into the id.
    if (brush.record.brush.wStyle == kBrushSolid)
        return kRPLPlainColour | (brush.record.brush.dwColour & 0xFFFFFF);
    // The pattern goes first because the brush record must carry its result in dwColour.
    if (brush.record.brush.wStyle == kBrushPattern && brush.pattern != nullptr)
        brush.record.brush.dwColour = brush.pattern->PutEmbedded(*this);
    const DWORD id = NextId();
    brush.record.hdr = {id, kRPLBrush, page_.wBands, sizeof(RPLBrushRecord)};
    if (PutRecord(true, &brush.record, sizeof brush.record)) {
        // Only a successful write is remembered; after a failure the next call tries again under a
        // new id.
        brush.serial = serial_;
        brush.id = id;
    }
    return id;
}

} // namespace qx::render
