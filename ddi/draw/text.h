#pragma once
// Text runs of the KM text packet: bitmap text (glyphs already rasterised into one 1-bit
// bitmap, drawn as a mask and then the colour) and device text, handed to the render buffer
// for every plane that must receive it.
#include "ddi/ddi_page.h"
#include "ddi/draw/records.h"
#include "inc/page_scan.h"

namespace ddi::draw {

inline constexpr DWORD kTextBitmapAt = 140;

// The packet's length, face name, glyph string and positions lie inside it.
bool TextPacketValid(const BYTE* packet, DWORD length, DWORD available);

// 1 for success, 0 for failure. The packet is changed for the call and put back.
BOOL MapTextOut(DeviceContext* dc, BYTE* packet, const ClipRecord* clip);
BOOL MapTextOutGlyphs(DeviceContext* dc, const BYTE* packet);
WORD MapTextOutDevice(DDIPage& page, DeviceContext* dc, BYTE* packet, const KVRECT* clip);
BOOL DDIClassifyText(DDIPage& page, DeviceContext* dc, const BYTE* packet, PSIAREA* area, const KVRECT* clip);

} // namespace ddi::draw
