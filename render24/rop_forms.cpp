#include "render24/rop_forms.h"

#include <array>

namespace qx::render24 {
namespace {

// Codes 0x00-0x7F: the customary forms where the system names them, elsewhere the shortest
// form whose truth table is the code's (a breadth-first search over form length, first
// found kept). Codes 0x80-0xFF: the form of 255 - code with its trailing n dropped, or with
// one appended.
constexpr std::array<std::string_view, 256> kForms = {
    "0", "DPSoon", "DSPona", "SPon", "SDPona", "DPon", "PnDSxa", "PDSaon", // 0x00
    "DSPnaa", "PDSxon", "DPna", "PSDnaon", "SPna", "PDSnaon", "PnDSoa", "Pn", // 0x08
    "PDSona", "DSon", "SnDPxa", "SDPaon", "DnSPxa", "DSPaon", "DDSaSPxox", "SSPxDSxaxn", // 0x10
    "DPxSPxa", "DSxDPaon", "PDSPaox", "SDSPxaxn", "PSDPaox", "DSPDxaxn", "PDSox", "PDSoan", // 0x18
    "DPSnaa", "SDPxon", "DSna", "SPDnaon", "DSxSPxa", "DSaDPxon", "SDSPaox", "PDSPxaxn", // 0x20
    "DSPxa", "SPDSPaoxxn", "DSPana", "DDSxDPxoxn", "SPDSoax", "PSDnox", "PSDPxox", "PSDnoan", // 0x28
    "PSna", "SDPnaon", "SnDPoa", "Sn", "SPDSaox", "DPDSxaxn", "SDPox", "SDPoan", // 0x30
    "PSDPoax", "SPDnox", "SPDSxox", "SPDnoan", "SPx", "SPDSonox", "SPDSnaox", "SPan", // 0x38
    "SPDnaa", "DSPxon", "DSxDPxa", "DSaSPxon", "SDna", "DPSnaon", "DSDPaox", "PSDPxaxn", // 0x40
    "SDPxa", "DPSDPaoxxn", "DPDSoax", "PDSnox", "SDPana", "DDPxSPxaxn", "PDSPxox", "PDSnoan", // 0x48
    "PDna", "DSPnaon", "DPDSaox", "SPDSxaxn", "DnSPoa", "Dn", "DSPox", "DSPoan", // 0x50
    "PDSPoax", "DPSnox", "DPx", "DPDSonox", "DPDSxox", "DPSnoan", "DPSDnaox", "DPan", // 0x58
    "PDSxa", "DSPDSaoxxn", "DSDPoax", "SDPnox", "SDPSoax", "DSPnox", "DSx", "DSDPonox", // 0x60
    "DSaPDSoax", "DSPxxn", "DSPax", "SPDSPoaxxn", "SDPax", "DPSDPoaxxn", "DSPDnoax", "PnDSxo", // 0x68
    "PDSana", "DDSxSPxaxn", "SDSPxox", "SDPnoan", "DSDPxox", "DSPnoan", "SDPSnaox", "DSan", // 0x70
    "PDSax", "DSPDSoaxxn", "DPSDnoax", "SnDPxo", "SPDSnoax", "DnSPxo", "SPxDSxo", "DPSaan", // 0x78
    "DPSaa", "SPxDSxon", "DnSPxon", "SPDSnoaxn", "SnDPxon", "DPSDnoaxn", "DSPDSoaxx", "PDSaxn", // 0x80
    "DSa", "SDPSnaoxn", "DSPnoa", "DSDPxoxn", "SDPnoa", "SDSPxoxn", "DDSxSPxax", "PDSanan", // 0x88
    "PnDSxon", "DSPDnoaxn", "DPSDPoaxx", "SDPaxn", "SPDSPoaxx", "DSPaxn", "DSPxx", "DSaPDSoaxn", // 0x90
    "DSDPonoxn", "DSxn", "DSPnoxn", "SDPSoaxn", "SDPnoxn", "DSDPoaxn", "DSPDSaoxx", "PDSxan", // 0x98
    "DPa", "DPSDnaoxn", "DPSnoa", "DPDSxoxn", "DPDSonoxn", "DPxn", "DPSnoxn", "PDSPoaxn", // 0xA0
    "DSPoa", "DSPoxn", "D", "DnSPoan", "SPDSxax", "DPDSaoxn", "DSPnao", "PDnan", // 0xA8
    "PDSnoa", "PDSPxoxn", "DDPxSPxax", "SDPanan", "PDSnoxn", "DPDSoaxn", "DPSDPaoxx", "SDPxan", // 0xB0
    "PSDPxax", "DSDPaoxn", "DPSnao", "SDnan", "DSaSPxo", "DSxDPxan", "DSPxo", "SPDnaan", // 0xB8
    "SPa", "SPDSnaoxn", "SPDSonoxn", "SPxn", "SPDnoa", "SPDSxoxn", "SPDnoxn", "PSDPoaxn", // 0xC0
    "SDPoa", "SDPoxn", "DPDSxax", "SPDSaoxn", "S", "SnDPoan", "SDPnao", "PSnan", // 0xC8
    "PSDnoa", "PSDPxoxn", "PSDnoxn", "SPDSoaxn", "DDSxDPxox", "DSPanan", "SPDSPaoxx", "DSPxan", // 0xD0
    "PDSPxax", "SDSPaoxn", "DSaDPxo", "DSxSPxan", "SPDnao", "DSnan", "SDPxo", "DPSnaan", // 0xD8
    "PDSoa", "PDSoxn", "DSPDxax", "PSDPaoxn", "SDSPxax", "PDSPaoxn", "DSxDPao", "DPxSPxan", // 0xE0
    "SSPxDSxax", "DDSaSPxoxn", "DSPao", "DnSPxan", "SDPao", "SnDPxan", "DSo", "PDSonan", // 0xE8
    "P", "PnDSoan", "PDSnao", "SPnan", "PSDnao", "DPnan", "PDSxo", "DSPnaan", // 0xF0
    "PDSao", "PnDSxan", "DPo", "SDPonan", "SPo", "DSPonan", "DPSoo", "0n", // 0xF8
};

constexpr bool IsOperand(char c)
{
    return c == 'D' || c == 'S' || c == 'P' || c == '0';
}

// Every form leaves exactly one value and never needs more than kRopStackDepth slots.
constexpr bool WellFormed(std::string_view form)
{
    int depth = 0;
    for (const char c : form) {
        if (IsOperand(c))
            ++depth;
        else if (c != 'n')
            --depth;
        if (depth < 1 || depth > kRopStackDepth)
            return false;
    }
    return depth == 1;
}

constexpr bool AllWellFormed()
{
    for (const std::string_view form : kForms) {
        if (!WellFormed(form))
            return false;
    }
    return true;
}

static_assert(AllWellFormed());

} // namespace

std::string_view RopForm(uint8_t code)
{
    return kForms[code];
}

uint8_t RopEvaluateByte(uint8_t code, uint8_t pattern, uint8_t source, uint8_t dest)
{
    uint8_t stack[kRopStackDepth];
    int top = 0;
    for (const char c : kForms[code]) {
        switch (c) {
        case 'D': stack[top++] = dest; break;
        case 'S': stack[top++] = source; break;
        case 'P': stack[top++] = pattern; break;
        case '0': stack[top++] = 0; break;
        case 'n': stack[top - 1] = static_cast<uint8_t>(255 - stack[top - 1]); break;
        default: {
            const uint8_t right = stack[--top];
            uint8_t& left = stack[top - 1];
            left = c == 'a' ? (left < right ? left : right)
                 : c == 'o' ? (left > right ? left : right)
                            : static_cast<uint8_t>(left ^ right);
        }
        }
    }
    return stack[0];
}

} // namespace qx::render24
