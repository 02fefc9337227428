/*
 * Realizes pens and brushes in two stages. RealizeObject builds the driver's DDIPen or DDIBrush,
 * with normalized style and colour classes; GraphObjPrepare and GraphObjPrepareFill later make the
 * engine's object for one plane kind and variant, on first use, and store it in the object's cell.
 * Releasing an object moves it with its cells into the job's cache, from which the next equal
 * request takes it back. Engine objects are thus destroyed through the recorder only on eviction,
 * on Clear, or when the cache refuses a valid object, as it does pattern brushes.
 */
#include "ddi/draw/objects.h"

#include <algorithm>
#include <cstring>

#include "ddi/ddi_page.h"
#include "ddi/draw/classify.h"
#include "ddi/draw/draw_job.h"
#include "ddi/draw/image_accumulator.h"
#include "ddi/draw/plane_recorder.h"

namespace ddi::draw {
namespace {

constexpr DWORD kNearBlack = 0x010101;
constexpr DWORD kNoNearBlackSubstitution = 0x10000000;

// The pattern is not compared, which is why RealizeBrush never looks up a pattern brush and Keep
// refuses to store one.
bool SameLogical(const DDIBrush& a, const DDIBrush& b)
{
    return a.style == b.style && a.colour == b.colour && a.hatch == b.hatch && a.second == b.second;
}

// Moves the cells, leaving the source without bytes, so that one engine object is never owned, and
// deleted, by two pens or brushes.
void MoveEngine(EngineObject* from, EngineObject* to, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = std::move(from[i]);
}

void TakeInto(DDIPen& from, DDIPen& to)
{
    to.pen = from.pen;
    to.classes = from.classes;
    // The table is walked as one flat run of cells, three columns to a row.
    MoveEngine(&from.engine[0][0], &to.engine[0][0], std::size(from.engine) * 3);
}

void TakeInto(DDIBrush& from, DDIBrush& to)
{
    to.style = from.style;
    to.colour = from.colour;
    to.hatch = from.hatch;
    to.second = from.second;
    to.pattern = std::move(from.pattern);
    to.classes = from.classes;
    MoveEngine(&from.engine[0][0], &to.engine[0][0], std::size(from.engine) * 3);
}

bool KeepsPalette(DeviceContext* dc)
{
    return (DDIOptionByte(dc) & kOptionIndexedColours) != 0;
}

// A pattern accepted as given: 1×1, 3×1, 1×8, 3×8 or 1×16 (planes × bits).
bool AcceptedPattern(const BITMAP_DESC* p)
{
    if (p == nullptr || p->bmBits == nullptr || p->bmWidth == 0 || p->bmHeight == 0)
        return false;
    // Planes and bits are joined into one number: 3 planes of 8 bits give 308.
    const int kind = p->bmPlanes * 100 + p->bmBitsPixel;
    return kind == 101 || kind == 301 || kind == 108 || kind == 308 || kind == 116;
}

// The brush's own copy of its pattern as 1×1 or 3×8.
std::unique_ptr<PatternCopy> CopyPattern(const BITMAP_DESC& p, DWORD& second)
{
    auto copy = std::make_unique<PatternCopy>();
    const WORD w = p.bmWidth;
    const WORD h = p.bmHeight;
    copy->desc = p;
    if (p.bmPlanes == 1 && (p.bmBitsPixel == 8 || p.bmBitsPixel == 16)) {
        // One-bit rows are padded to 16 bits: a width of 8 takes 2 bytes, a width of 17 takes 4.
        const WORD rowBytes = static_cast<WORD>(((w + 15) / 16) * 2);
        copy->bits.assign(size_t{rowBytes} * h, 0);
        for (WORD y = 0; y < h; ++y)
            for (WORD x = 0; x < w; ++x) {
                const BYTE* pixel = p.bmBits + size_t{y} * p.bmWidthBytes + size_t{x} * (p.bmBitsPixel / 8);
                // Only the top bit of a pixel counts, so 0x80 and above sets the bit. A 16-bit
                // pixel keeps its high byte second.
                const BYTE top = p.bmBitsPixel == 16 ? pixel[1] : pixel[0];
                if ((top & 0x80) != 0)
                    copy->bits[size_t{y} * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        copy->desc.bmBitsPixel = 1;
        copy->desc.bmWidthBytes = rowBytes;
        second = 0xFFFFFF;
    } else if (p.bmPlanes == 3 && p.bmBitsPixel == 1) {
        // One byte per pixel, rounded up to an even row: a width of 7 takes 8 bytes.
        const WORD rowBytes = static_cast<WORD>((w + 1) & ~1);
        copy->bits.assign(size_t{rowBytes} * h * 3, 0);
        for (WORD y = 0; y < h; ++y)
            for (int plane = 0; plane < 3; ++plane)
                for (WORD x = 0; x < w; ++x) {
                    // Planes alternate row by row: plane k of line y is row 3y + k, in the source
                    // as in the copy. Each source bit becomes a whole byte, 0xFF or 0.
                    const BYTE* row = p.bmBits + (size_t{y} * 3 + plane) * p.bmWidthBytes;
                    const bool set = (row[x / 8] & (0x80 >> (x % 8))) != 0;
                    copy->bits[(size_t{y} * 3 + plane) * rowBytes + x] = set ? 0xFF : 0x00;
                }
        copy->desc.bmBitsPixel = 8;
        copy->desc.bmWidthBytes = rowBytes;
    } else {
        copy->bits.assign(p.bmBits, p.bmBits + size_t{p.bmWidthBytes} * h * p.bmPlanes);
    }
    // desc was copied from the caller's descriptor and still points at the caller's bits; it must
    // point at this copy before the caller's memory goes away.
    copy->desc.bmBits = copy->bits.data();
    copy->desc.dwPlaneSize = DWORD{copy->desc.bmWidthBytes} * h;
    return copy;
}

// 3×8 patterns: the classes of every pixel, and the palette entries they need.
void ClassifyPattern(DeviceContext* dc, const PatternCopy& p, ColourClasses& classes)
{
    const BITMAP_DESC& d = p.desc;
    for (WORD y = 0; y < d.bmHeight; ++y)
        for (WORD x = 0; x < d.bmWidth; ++x) {
            const BYTE* row = p.bits.data() + size_t{y} * 3 * d.bmWidthBytes + x;
            const DWORD colour = row[0] | (row[d.bmWidthBytes] << 8) | (row[2 * d.bmWidthBytes] << 16);
            ClassifyColour(colour, classes);
            if (CollectsPalette(dc))
                DDIColorToPhysical(dc, colour);
        }
}

DWORD RealizePen(DeviceContext* dc, DrawJob& job, const LogPen& logical, DDIPen& pen)
{
    // A hit brings back the pen with its classes and engine objects, so nothing below needs to be
    // redone.
    if (job.cache.TakePen(logical, pen))
        return sizeof(DDIPen);
    pen.classes = {};
    if (CollectsPalette(dc))
        DDIColorToPhysical(dc, logical.colour);
    ClassifyColour(logical.colour, pen.classes);
    pen.pen = logical;
    // A frame at most one unit wide has no thickness to move inward, so it becomes a solid pen.
    // The width test below comes second and wins: an inside frame of width -1 ends up as a null
    // pen.
    if (pen.pen.style == kPenInsideFrame && pen.pen.width <= 1)
        pen.pen.style = kPenSolid;
    if (pen.pen.width < 0) {
        pen.pen.style = kPenNull;
        pen.pen.width = 0;
    }
    // Clears whatever the caller's structure held, so GraphObjPrepare cannot take an old cell for
    // a finished object.
    for (auto& row : pen.engine)
        for (auto& cell : row)
            cell = {};
    return sizeof(DDIPen);
}

// Builds the brush in a local key and moves it out only when it is complete, so a refused pattern
// leaves the caller's brush untouched. The result is a set of flags: kBrushRealized, plus 1 for a
// solid brush, plus 2 for a black or white colour. Solid red adds 1, solid white adds 3. 0 means
// failure.
DWORD RealizeBrush(DeviceContext* dc, DrawJob& job, const LogBrush& logical, DDIBrush& brush)
{
    DDIBrush key;
    key.style = logical.style;
    key.colour = logical.colour;
    key.hatch = logical.hatch;
    key.second = logical.second;
    // Hatches run from 0 to 5; a higher number falls back to a solid brush in the foreground
    // colour.
    if (key.style == kBrushHatchedStyle && key.hatch > 5) {
        key.style = kBrushSolidStyle;
        key.hatch = 0;
        key.second = 0;
    }
    // These styles ignore the hatch, so it is cleared; otherwise a leftover value would keep equal
    // brushes from matching in the cache.
    if (key.style == kBrushSolidStyle || key.style == kBrushNullStyle)
        key.hatch = 0;
    if (key.style != kBrushPatternStyle && job.cache.TakeBrush(key, brush))
        return kBrushRealized | (brush.style == kBrushSolidStyle ? 1 : 0) |
               (brush.colour == 0 || brush.colour == 0xFFFFFF ? 2 : 0);
    key.classes = {};
    if (key.style == kBrushSolidStyle || key.style == kBrushHatchedStyle) {
        if (CollectsPalette(dc)) {
            DDIColorToPhysical(dc, key.colour);
            DDIColorToPhysical(dc, key.second);
        }
    } else if (key.style == kBrushPatternStyle) {
        if (!AcceptedPattern(logical.pattern))
            return 0;
        key.pattern = CopyPattern(*logical.pattern, key.second);
        if (key.pattern->desc.bmPlanes == 3)
            ClassifyPattern(dc, *key.pattern, key.classes);
        // A pattern brush has no colour of its own, and with 0 here its result carries the flag 2
        // as well.
        key.colour = 0;
    }
    TakeInto(key, brush);
    for (auto& row : brush.engine)
        for (auto& cell : row)
            cell = {};
    return kBrushRealized | (brush.style == kBrushSolidStyle ? 1 : 0) |
           (brush.colour == 0 || brush.colour == 0xFFFFFF ? 2 : 0);
}

bool SubstituteNearBlack(const DeviceContext* dc)
{
    return (dc->dwOptions & kNoNearBlackSubstitution) == 0;
}

// Colour as the engine gets it for a cell. Rows 2 and 10 take palette indexes, so they are left
// out of the white variant. Black becomes 0x010101 before the index lookup, so the lookup sees the
// substituted colour; an index of 0 is not used and the colour itself goes through.
DWORD EngineColour(DeviceContext* dc, DWORD colour, WORD row, WORD column)
{
    const bool indexRow = row == 2 || row == 10;
    if (!indexRow && column == kVariantWhite)
        return 0xFFFFFF;
    if (SubstituteNearBlack(dc) && (colour & 0xFFFFFF) == 0)
        colour = kNearBlack;
    if (indexRow && KeepsPalette(dc)) {
        const DWORD index = DDIColorPlaneIndex(dc, colour);
        if (index != 0)
            colour = index;
    }
    return colour;
}

// The pattern as the engine takes it for this cell: index rows get one byte per pixel, the
// white variant all white, near black lifted off pure black.
std::unique_ptr<PatternCopy> EnginePattern(DeviceContext* dc, const PatternCopy& source, WORD row, WORD column)
{
    auto copy = std::make_unique<PatternCopy>(source);
    // The copy's descriptor has to point at its own bytes, because the loop below edits them in
    // place and source is still the brush's pattern.
    copy->desc.bmBits = copy->bits.data();
    const BITMAP_DESC& d = copy->desc;
    // One-plane patterns are returned unchanged; GraphObjPrepareFill replaces them itself for the
    // white variant.
    if (d.bmPlanes != 3)
        return copy;
    const bool indexRow = row == 2 || row == 10;
    const size_t rowBytes = d.bmWidthBytes;
    for (WORD y = 0; y < d.bmHeight; ++y)
        for (WORD x = 0; x < d.bmWidth; ++x) {
            BYTE* p0 = copy->bits.data() + size_t{y} * 3 * rowBytes + x;
            BYTE* p[3] = {p0, p0 + rowBytes, p0 + 2 * rowBytes};
            if (!indexRow && column == kVariantWhite) {
                *p[0] = *p[1] = *p[2] = 0xFF;
                continue;
            }
            if (SubstituteNearBlack(dc) && *p[0] == 0 && *p[1] == 0 && *p[2] == 0)
                *p[0] = *p[1] = *p[2] = 1;
            // All three planes get the same byte, so an index row can be read from whichever
            // plane. Without a kept palette that byte is the first plane's value.
            if (indexRow) {
                BYTE value = *p[0];
                if (KeepsPalette(dc))
                    value = static_cast<BYTE>(DDIColorPlaneIndex(dc, *p[0] | (*p[1] << 8) | (*p[2] << 16)));
                *p[0] = *p[1] = *p[2] = value;
            }
        }
    return copy;
}

// Asks the recorder for the size first, then realizes into a buffer of that size. The cell is
// written only after both calls succeed, so a failure leaves it as it was, returns null and sets
// lLastError: kDDINoMemory if the size call fails, kDDIFault if the second does. The returned
// pointer belongs to the cell.
void* MakeEngineObject(void* device, DeviceContext* dc, EngineObject& cell, SHORT style, void* logical)
{
    PlaneRecorder& recorder = CurrentPlaneRecorder();
    const DWORD size = recorder.RealizeObject(device, dc, style, logical, nullptr);
    if (size == 0 || size == kRealizeFailed) {
        dc->lLastError = kDDINoMemory;
        return nullptr;
    }
    auto bytes = std::make_unique<BYTE[]>(size);
    if (recorder.RealizeObject(device, dc, style, logical, bytes.get()) == 0) {
        dc->lLastError = kDDIFault;
        return nullptr;
    }
    cell.device = device;
    cell.bytes = std::move(bytes);
    return cell.bytes.get();
}

} // namespace

// Equal components mean neutral at 0 or 255 and grey in between: 0xFFFFFF is neutral, 0x808080
// grey, 0x0000FF colour. Flags are only set and never cleared, so ClassifyPattern can gather the
// classes of many pixels in one structure.
void ClassifyColour(DWORD colour, ColourClasses& classes)
{
    const BYTE r = colour & 0xFF;
    const BYTE g = (colour >> 8) & 0xFF;
    const BYTE b = (colour >> 16) & 0xFF;
    if (r == g && g == b)
        (r == 0 || r == 255 ? classes.neutral : classes.grey) = 1;
    else
        classes.colour = 1;
}

void DeleteEngineObjects(DeviceContext* dc, EngineObject* cells, size_t count, SHORT deleteStyle)
{
    for (size_t i = 0; i < count; ++i) {
        if (cells[i].bytes != nullptr)
            CurrentPlaneRecorder().RealizeObject(cells[i].device, dc, deleteStyle, nullptr, cells[i].bytes.get());
        // Emptying the cell makes a second call harmless, since cells without bytes are skipped.
        cells[i] = {};
    }
}

// Moves the pen out of the cache instead of sharing it, so two equal pens in use at once each have
// their own engine objects.
bool RealizedObjectCache::TakePen(const LogPen& pen, DDIPen& out)
{
    for (auto it = pens_.begin(); it != pens_.end(); ++it)
        if (std::memcmp(&(*it)->pen, &pen, sizeof pen) == 0) {
            TakeInto(**it, out);
            pens_.erase(it);
            return true;
        }
    return false;
}

bool RealizedObjectCache::TakeBrush(const DDIBrush& key, DDIBrush& out)
{
    for (auto it = brushes_.begin(); it != brushes_.end(); ++it)
        if (SameLogical(**it, key)) {
            TakeInto(**it, out);
            brushes_.erase(it);
            return true;
        }
    return false;
}

// Takes over the pen's engine objects and leaves its cells empty. At the limit the front entry
// goes first, the one released longest ago, because released pens join at the back.
bool RealizedObjectCache::Keep(DDIPen& pen)
{
    if (pens_.size() >= kPenLimit) {
        DeleteEngineObjects(dc_, &pens_.front()->engine[0][0], std::size(pen.engine) * 3, kDeletePen);
        pens_.pop_front();
    }
    auto node = std::make_unique<DDIPen>();
    TakeInto(pen, *node);
    pens_.push_back(std::move(node));
    return true;
}

bool RealizedObjectCache::Keep(DDIBrush& brush)
{
    // Refusing leaves the brush as it is, and RealizeObject then deletes its engine objects and
    // pattern.
    if (brush.style == kBrushPatternStyle)
        return false;
    if (brushes_.size() >= kBrushLimit) {
        DeleteEngineObjects(dc_, &brushes_.front()->engine[0][0], std::size(brush.engine) * 3, kDeleteBrush);
        brushes_.pop_front();
    }
    auto node = std::make_unique<DDIBrush>();
    TakeInto(brush, *node);
    brushes_.push_back(std::move(node));
    return true;
}

// The recorder must delete each engine object before the lists are emptied; dropping the nodes
// alone would free the bytes without telling it.
void RealizedObjectCache::Clear()
{
    for (auto& pen : pens_)
        DeleteEngineObjects(dc_, &pen->engine[0][0], std::size(pen->engine) * 3, kDeletePen);
    for (auto& brush : brushes_)
        DeleteEngineObjects(dc_, &brush->engine[0][0], std::size(brush->engine) * 3, kDeleteBrush);
    pens_.clear();
    brushes_.clear();
}

// Entry point for creating and releasing. For the two create types a null logical or physical asks
// for the size only. For the two delete types the object itself arrives in logical. Without a draw
// job, or for another type, the result is 0.
DWORD RealizeObject(DeviceContext* dc, SHORT type, const void* logical, void* physical)
{
    DrawJob* job = DrawJobOf(dc);
    if (job == nullptr)
        return 0;
    // Images still being accumulated are put out before the caller's objects change; the driver's
    // own realizations set internalRealize to avoid that.
    if (job->accumulator != nullptr && !job->internalRealize)
        job->accumulator->Flush();
    switch (type) {
    case kObjectPen:
        if (physical == nullptr || logical == nullptr)
            return sizeof(DDIPen);
        return RealizePen(dc, *job, *static_cast<const LogPen*>(logical), *static_cast<DDIPen*>(physical));
    case kObjectBrush:
        if (physical == nullptr || logical == nullptr)
            return sizeof(DDIBrush);
        return RealizeBrush(dc, *job, *static_cast<const LogBrush*>(logical), *static_cast<DDIBrush*>(physical));
    case kDeletePen: {
        auto* pen = static_cast<DDIPen*>(const_cast<void*>(logical));
        // The order of the tests matters: Keep moves the engine objects away when it accepts, so
        // deletion follows only when it refuses. A pen whose classes are not valid is left alone.
        if (pen != nullptr && pen->classes.Valid() && !job->cache.Keep(*pen))
            DeleteEngineObjects(dc, &pen->engine[0][0], std::size(pen->engine) * 3, kDeletePen);
        return sizeof(DDIPen);
    }
    case kDeleteBrush: {
        auto* brush = static_cast<DDIBrush*>(const_cast<void*>(logical));
        if (brush != nullptr && brush->classes.Valid() && !job->cache.Keep(*brush)) {
            DeleteEngineObjects(dc, &brush->engine[0][0], std::size(brush->engine) * 3, kDeleteBrush);
            brush->pattern.reset();
        }
        return sizeof(DDIBrush);
    }
    default:
        return 0;
    }
}

// Returns the engine's pen for a plane kind and variant, making it on the first request. The pen's
// cell keeps ownership, so the pointer must not be freed or used after the pen is released. A null
// pen or an index outside the table gives null.
void* GraphObjPrepare(void* device, DeviceContext* dc, WORD row, WORD column, DDIPen* pen)
{
    if (pen == nullptr || row >= std::size(pen->engine) || column > 2)
        return nullptr;
    EngineObject& cell = pen->engine[row][column];
    // A cell serves one device only; a request for another device makes the object again.
    if (cell.bytes != nullptr && cell.device == device)
        return cell.bytes.get();
    LogPen logical = pen->pen;
    logical.colour = EngineColour(dc, logical.colour, row, column);
    return MakeEngineObject(device, dc, cell, kObjectPen, &logical);
}

void* GraphObjPrepareFill(void* device, DeviceContext* dc, WORD row, WORD column, DDIBrush* brush)
{
    if (brush == nullptr || row >= std::size(brush->engine) || column > 2)
        return nullptr;
    EngineObject& cell = brush->engine[row][column];
    if (cell.bytes != nullptr && cell.device == device)
        return cell.bytes.get();
    RPLLogBrush logical{};
    logical.wStyle = brush->style;
    logical.wHatch = brush->hatch;
    std::unique_ptr<PatternCopy> pattern;
    if (brush->style == kBrushPatternStyle && brush->pattern != nullptr) {
        // EnginePattern does not change one-plane patterns, so the white variant uses a solid
        // white brush instead. Index rows keep the pattern.
        const bool whiteMono = column == kVariantWhite && brush->pattern->desc.bmPlanes == 1 && row != 2 && row != 10;
        if (whiteMono) {
            logical.wStyle = kBrushSolidStyle;
            logical.dwColour = 0xFFFFFF;
        } else {
            pattern = EnginePattern(dc, *brush->pattern, row, column);
            const BITMAP_DESC* desc = &pattern->desc;
            // Stores the address of the descriptor, not the descriptor itself, so pattern is
            // declared outside this block and lasts until MakeEngineObject returns.
            std::memcpy(logical.abRest, &desc, sizeof desc);
        }
    } else {
        logical.dwColour = EngineColour(dc, brush->colour, row, column);
        DWORD second = brush->second;
        // The second colour is converted only where it counts: as a hatch background, or for the
        // white variant, where it must turn white too. Otherwise it is passed on as it stands.
        if (brush->style == kBrushHatchedStyle || column == kVariantWhite)
            second = EngineColour(dc, second, row, column);
        std::memcpy(logical.abRest, &second, sizeof second);
    }
    return MakeEngineObject(device, dc, cell, kObjectBrush, &logical);
}

} // namespace ddi::draw
