#pragma once
// Where the render buffer meets the render engine. The list store hands every band record
// to the engine's band player; the engine band of a target bitmap draws through the engine
// at once. The render engine implements the RE* functions below; the list store and the
// recorder implement the RL* services and RESetupLine.
#include <cstdint>

#include "inc/cpp_bitmap.h"
#include "render/rpl_format.h"

struct DeviceContext;
struct RenderEngine;        // the engine's own
struct RenderPrimitiveList; // the list store's; the back end holds it

// ---- Line segments (run-slice form), shared by the recorder and the line drawer -------------
struct RELineSegment {
    SHORT x1, y1;           // first pixel
    SHORT x2, y2;           // last pixel
    SHORT stepX, stepY;     // move after each pixel inside a run
    SHORT sliceX, sliceY;   // extra move at the end of each run
    SHORT initialError;
    SHORT errorDown;        // added when the error term is not negative (run + 1 pixel)
    SHORT errorUp;          // added when the error term is negative
    SHORT firstRun;
    SHORT lastRun;
    SHORT runs;             // whole runs between the first and the last
    SHORT runLength;
};

// Fills `line` for the pixels from (x1, y1) to (x2, y2) with pen style `penStyle`.
void RESetupLine(SHORT x1, SHORT y1, SHORT x2, SHORT y2, RELineSegment& line, BYTE penStyle);

// ---- Implemented by the render engine ---------------------------------------------------------
extern "C" {
// mode: 0, 1, 4, 10, 15, or (above 17) the address of an external renderer's wide module name.
// With a list the engine goes into the list's engine holder (RLEngineHolder); without one
// into *engineOut.
int32_t REOpenPage(RenderPrimitiveList* list, RenderEngine** engineOut, uintptr_t mode, const void* palette,
                   DeviceContext* dc, const PAGESTUFFtag* page, BYTE paletteCount);
// Closes the engine in *holder, if any, and clears it. Always 0.
int32_t REClosePage(RenderEngine** holder);
}

// Frees everything the engine holds, the engine included.
void RECloseEngine(RenderEngine* engine);

// Plays one locked band record into `target`; `rows` are the page rows to draw (right and
// bottom exclusive). The record holds at least the length its header states (at least 22);
// its op-byte count is not checked, so ops are bounded by that length. A non-zero result
// closes the engine and clears the list's holder (RLEngineHolder).
int32_t REPlayBand(RenderEngine* engine, BITMAP_DESC* target, const KVRECT& rows, const BYTE* bandRecord);

// Direct drawing for the engine band of a target bitmap: objects are passed as records in
// memory, not list ids, and the engine's state persists from call to call.
// Binds the bitmap: band rectangle (0, 0, width, height), clip 0, no brush, bitmap or dash
// array, direct mode on.
int32_t REDirectBegin(RenderEngine* engine, BITMAP_DESC* target, SHORT width, SHORT height);
void REDirectSetRop(RenderEngine* engine, BYTE rop3);
// A brush record (type 2); for pattern brushes `pattern` is its type-12 record, else null.
int32_t REDirectSelectBrush(RenderEngine* engine, const RPLBrushRecord* brush, const BYTE* pattern);
// Colours and background mode, with their pixel values as op 27 computes them.
void REDirectSetColours(RenderEngine* engine, BYTE backgroundMode, DWORD foreground, DWORD background);
void REDirectSetPenStyle(RenderEngine* engine, BYTE penStyle);
void REDirectSetStylePosition(RenderEngine* engine, WORD position);
// Registers; FillRect draws width × height pixels with its top-left pixel at (x, y).
void REDirectSetPosition(RenderEngine* engine, SHORT y, SHORT x, SHORT spanEnd);
int32_t REDirectFillRect(RenderEngine* engine, WORD width, WORD height);
// Draws a ready-made segment (registers at its start point).
int32_t REDirectDrawLine(RenderEngine* engine, const RELineSegment& line);
// A bitmap record (type 3) or an image record (type 11) at the current position.
int32_t REDirectBltBitmap(RenderEngine* engine, const BYTE* bitmapRecord);
int32_t REDirectDrawImage(RenderEngine* engine, const BYTE* imageRecord);

// ---- Services of the list store for the band player ---------------------------------------
// The field in which REOpenPage leaves the page's engine.
RenderEngine** RLEngineHolder(RenderPrimitiveList* list);
// The record of id `id`, loaded when swapped out and locked; null when absent or unreadable.
// Bitmap and image records are checked to hold their palette and pixels.
BYTE* RLLockObject(RenderPrimitiveList* list, DWORD id);
// Unlocks; a bitmap or image whose use count runs out is dropped (or swapped out when the
// page keeps its objects).
void RLUnlockObject(RenderPrimitiveList* list, DWORD id);
// Playback moved into the band's first continuation record: the band's own record may go.
void RLReleaseBand(RenderPrimitiveList* list);
// The device context of the list (memory and swap file).
DeviceContext* RLDeviceContext(RenderPrimitiveList* list);
