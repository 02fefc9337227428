// Device text: the characters, their positions and the font description, for the printer
// to draw with its own font.
#include <cstring>
#include <memory>
#include <new>

#include "kmd/km_brush.h"
#include "kmd/km_senders.h"
#include "kmd/km_text.h"
#include "kmd/km_writer.h"

namespace {

size_t NameLength(const WCHAR* name)
{
    size_t length = 0;
    while (name[length] != u'\0')
        ++length;
    return length;
}

DWORD SolidColour(const BRUSHOBJ* brush)
{
    return brush != nullptr ? KMSwapRedBlue(brush->iSolidColor) : 0;
}

bool HasArea(const RECTL* rect)
{
    // Only a null pointer or four zero edges mean that there is no opaque rectangle.
    return rect != nullptr && (rect->left != 0 || rect->top != 0 || rect->right != 0 || rect->bottom != 0);
}

// Every dp offset counts bytes from the start of the packet: head, family name with its NUL,
// string with its NUL, then one 8-byte POINTL per glyph. For the name Arial and 3 glyphs the parts
// after the head take 12, 8 and 24 bytes, which is the 44 that KMTextOutDevice adds to the head's
// size.
KM_TEXTOUT_PACKET HeadOf(KMPDEV* pdev, const KMTextCall& call, const IFIMETRICS* metrics, DWORD nameBytes,
                         DWORD size)
{
    const STROBJ* string = call.string;
    KM_TEXTOUT_PACKET head{};
    head.dwType = KM_TEXTOUT;
    head.cjSize = size;
    head.dwKind = kKMTextDevice;
    // bClip also announces a second chunk, since KMTextOutDevice sends the clip after this packet
    // when it is 1.
    head.bClip = call.clip != nullptr && call.clip->iDComplexity == DC_RECT ? 1 : 0;
    head.bOpaque = HasArea(call.opaqueRect) ? 1 : 0;
    head.rclText = string->rclBkGround;
    if (call.opaqueRect != nullptr)
        head.rclOpaque = *call.opaqueRect;
    head.fwdUnitsPerEm = metrics->fwdUnitsPerEm;
    head.jWinCharSet = metrics->jWinCharSet;
    head.jWinPitchAndFamily = metrics->jWinPitchAndFamily;
    head.fsSelection = metrics->fsSelection;
    head.cGlyphs = string->cGlyphs;
    head.flAccel = string->flAccel;
    head.crForeground = SolidColour(call.foreground);
    head.crOpaque = SolidColour(call.opaque);
    head.mix = call.mix;
    head.flSimItalic = call.font->flFontType & FO_SIM_ITALIC;
    head.flSimBold = call.font->flFontType & FO_SIM_BOLD;
    head.dwSequence = pdev->band.dwTextSequence;
    head.dpFamilyName = sizeof head;
    head.dpString = head.dpFamilyName + nameBytes;
    head.dpGlyphPositions = head.dpString + (string->cGlyphs + 1) * sizeof(WCHAR);
    return head;
}

} // namespace

BOOL KMTextOutDevice(KMPDEV* pdev, const KMTextCall& call)
{
    STROBJ* string = call.string;
    const IFIMETRICS* metrics = FONTOBJ_pifi(call.font);
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(call.font);
    if (string->cGlyphs == 0 || metrics == nullptr || xform == nullptr)
        return FALSE;
    const WCHAR* family = KMFamilyName(metrics);
    const uint64_t nameBytes = (NameLength(family) + 1) * sizeof(WCHAR);
    // Computed in 64 bits because the product can pass 32: 429496730 glyphs times 10 would wrap to
    // 4. Each glyph takes 2 bytes of text and 8 of position; the lone WCHAR is the string's NUL.
    const uint64_t size = sizeof(KM_TEXTOUT_PACKET) + nameBytes + sizeof(WCHAR) + uint64_t{10} * string->cGlyphs;
    if (size > UINT32_MAX)
        return FALSE;
    std::unique_ptr<BYTE[]> packet(new (std::nothrow) BYTE[size]());
    if (!packet)
        return FALSE;
    KM_TEXTOUT_PACKET head = HeadOf(pdev, call, metrics, static_cast<DWORD>(nameBytes), static_cast<DWORD>(size));
    XFORML matrix{};
    XFORMOBJ_iGetXform(xform, &matrix);
    std::memcpy(head.xform, &matrix, sizeof head.xform);
    std::memcpy(packet.get(), &head, sizeof head);
    std::memcpy(packet.get() + head.dpFamilyName, family, nameBytes);
    KMCopyString(string, reinterpret_cast<WCHAR*>(packet.get() + head.dpString));
    KMGetGlyphPositions(string, packet.get() + head.dpGlyphPositions);
    // bClip doubles as the count of chunks still to come: 1 keeps the group open for the clip, 0
    // completes it here. The writer copies or sends the bytes before it returns, so the packet may
    // be freed afterwards.
    int32_t status = KMWritePacket(pdev, packet.get(), head.cjSize, head.bClip, TRUE);
    if (status == 0 && head.bClip != 0)
        status = KMSendClip(pdev, call.clip, 0);
    // This also covers a failure in KMSendClip; after a failed KMWritePacket it only repeats what
    // the writer did.
    if (status != 0)
        KMFailGroup(pdev);
    return status == 0 ? TRUE : FALSE;
}

void KMCopyString(const STROBJ* string, WCHAR* destination)
{
    const size_t glyphs = string->cGlyphs;
    if (string->pwszOrg != nullptr && glyphs > 0)
        std::memcpy(destination, string->pwszOrg, glyphs * sizeof(WCHAR));
    else
        std::memset(destination, 0, glyphs * sizeof(WCHAR));
    destination[glyphs] = u'\0';
}

void KMGetGlyphPositions(STROBJ* string, void* destination)
{
    auto* bytes = static_cast<BYTE*>(destination);
    const ULONG glyphs = string->cGlyphs;
    if (string->pgp != nullptr) {
        // memcpy copes with any alignment: a 12-byte name and a 6-byte string put the positions 18
        // bytes past the head, which is no multiple of 4.
        for (ULONG i = 0; i < glyphs; ++i)
            std::memcpy(bytes + i * sizeof(POINTL), &string->pgp[i].ptl, sizeof(POINTL));
        return;
    }
    STROBJ_vEnumStart(string);
    ULONG filled = 0;
    BOOL more = TRUE;
    while (more && filled < glyphs) {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        more = STROBJ_bEnum(string, &count, &batch);
        // The batch is copied before `more` is tested again, so glyphs delivered along with the
        // final FALSE are kept. Glyphs the engine does not deliver leave the destination as it
        // was, which is zeros in KMTextOutDevice's packet.
        for (ULONG i = 0; i < count && batch != nullptr && filled < glyphs; ++i)
            std::memcpy(bytes + filled++ * sizeof(POINTL), &batch[i].ptl, sizeof(POINTL));
    }
}
