/*
 * Paints the names of a choice list as wrapped grey text, collecting them anew on every draw into
 * one fixed member buffer, so a changed list shows at the next paint.
 */
#include "ui/sheet/pictures/text_panel.h"

#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"

namespace {

constexpr int kNameChars = 256;
// Grey text on a grey face is darkened by this much per channel.
constexpr COLORREF kDarkenStep = 0x40;

} // namespace

void CTextPanel::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CChoiceList* list)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    list_ = list;
}

const WCHAR* CTextPanel::BuildText()
{
    size_t used = 0;
    const auto append = [&](const WCHAR* part) {
        // One place is kept for the terminator: of the 2000 characters at most 1999 are text, and
        // whatever follows is dropped.
        for (; *part != 0 && used + 1 < text_.size(); ++part)
            text_[used++] = *part;
    };
    // Without a list, an owner or a monitor client the loop does not run and the text is empty.
    for (short i = 0; list_ && owner_ && owner_->GetMonitorClient() && i < list_->GetCount(); ++i) {
        short stringId = 0, value = 0;
        list_->GetPair(&stringId, &value, i);
        WCHAR name[kNameChars] = {};
        owner_->GetMonitorClient()->LoadString(static_cast<WORD>(stringId), name, kNameChars);
        append(name);
        append(u"\r");
    }
    text_[used] = 0;
    return text_.data();
}

void CTextPanel::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !GetHwnd())
        return;
    COLORREF colour = GetSysColor(COLOR_GRAYTEXT);
    // Text in the colour of the face would be invisible. Each channel loses 0x40 but stops at
    // zero: 0xC0 becomes 0x80, 0x30 becomes 0.
    if (colour == GetSysColor(COLOR_BTNFACE)) {
        COLORREF darker = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const COLORREF channel = (colour >> shift) & 0xFF;
            darker |= (channel > kDarkenStep ? channel - kDarkenStep : 0) << shift;
        }
        colour = darker;
    }
    SetTextColor(item->hDC, colour);
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    DrawTextW(item->hDC, BuildText(), -1, &client, DT_WORDBREAK | DT_NOCLIP);
}
