#include "render24/rop_forms.h"

#include <array>

namespace qx::render24 {
namespace {

// Codes 0x00-0x7F: the published reverse-Polish forms, used at their full length. Because a
// and o take the smaller and larger byte, an equivalent form would give other bytes between
// 0 and 255, so these exact strings are the definition.
constexpr std::string_view kLowerForms[128] = {
    "0", "DPSoon", "DPSona", "PSon", "SDPona", "DPon", "PDSxnon", "PDSaon", // 0x00
    "SDPnaa", "PDSxon", "DPna", "PSDnaon", "SPna", "PDSnaon", "PDSonon", "Pn", // 0x08
    "PDSona", "DSon", "SDPxnon", "SDPaon", "DPSxnon", "DPSaon", "PSDPSanaxx", "SSPxDSxaxn", // 0x10
    "SPxPDxa", "SDPSanaxn", "PDSPaox", "SDPSxaxn", "PSDPaox", "DSPDxaxn", "PDSox", "PDSoan", // 0x18
    "DPSnaa", "SDPxon", "DSna", "SPDnaon", "SPxDSxa", "PDSPanaxn", "SDPSaox", "SDPSxnox", // 0x20
    "DPSxa", "PSDPSaoxxn", "DPSana", "SSPxPDxaxn", "SPDSoax", "PSDnox", "PSDPxox", "PSDnoan", // 0x28
    "PSna", "SDPnaon", "SDPSoox", "Sn", "SPDSaox", "SPDSxnox", "SDPox", "SDPoan", // 0x30
    "PSDPoax", "SPDnox", "SPDSxox", "SPDnoan", "PSx", "SPDSonox", "SPDSnaox", "PSan", // 0x38
    "PSDnaa", "DPSxon", "SDxPDxa", "SPDSanaxn", "SDna", "DPSnaon", "DSPDaox", "PSDPxaxn", // 0x40
    "SDPxa", "PDSPDaoxxn", "DPSDoax", "PDSnox", "SDPana", "SSPxDSxoxn", "PDSPxox", "PDSnoan", // 0x48
    "PDna", "DSPnaon", "DPSDaox", "SPDSxaxn", "DPSonon", "Dn", "DPSox", "DPSoan", // 0x50
    "PDSPoax", "DPSnox", "DPx", "DPSDonox", "DPSDxox", "DPSnoan", "DPSDnaox", "DPan", // 0x58
    "PDSxa", "DSPDSaoxxn", "DSPDoax", "SDPnox", "SDPSoax", "DSPnox", "DSx", "SDPSonox", // 0x60
    "DSPDSonoxxn", "PDSxxn", "DPSax", "PSDPSoaxxn", "SDPax", "PDSPDoaxxn", "SDPSnoax", "PDSxnan", // 0x68
    "PDSana", "SSDxPDxaxn", "SDPSxox", "SDPnoan", "DSPDxox", "DSPnoan", "SDPSnaox", "DSan", // 0x70
    "PDSax", "DSPDSoaxxn", "DPSDnoax", "SDPxnan", "SPDSnoax", "DPSxnan", "SPxDSxo", "DPSaan", // 0x78
};

// The longest form of any code.
constexpr size_t kLongestForm = 11;

struct Form {
    char text[kLongestForm] = {};
    size_t length = 0;

    constexpr std::string_view view() const { return {text, length}; }
};

constexpr Form CopyOf(std::string_view from)
{
    Form form;
    for (const char c : from)
        form.text[form.length++] = c;
    return form;
}

// Codes 0x80-0xFF: the form of 255 - code with its trailing n dropped, or with one appended.
constexpr Form Complement(std::string_view lower)
{
    if (lower.back() == 'n')
        return CopyOf(lower.substr(0, lower.size() - 1));
    Form form = CopyOf(lower);
    form.text[form.length++] = 'n';
    return form;
}

constexpr std::array<Form, 256> BuildForms()
{
    std::array<Form, 256> forms;
    for (size_t code = 0; code < 128; ++code) {
        forms[code] = CopyOf(kLowerForms[code]);
        forms[255 - code] = Complement(kLowerForms[code]);
    }
    return forms;
}

constexpr std::array<Form, 256> kForms = BuildForms();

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
    for (const Form& form : kForms) {
        if (!WellFormed(form.view()))
            return false;
    }
    return true;
}

static_assert(AllWellFormed());

} // namespace

std::string_view RopForm(uint8_t code)
{
    return kForms[code].view();
}

uint8_t RopEvaluateByte(uint8_t code, uint8_t pattern, uint8_t source, uint8_t dest)
{
    uint8_t stack[kRopStackDepth];
    int top = 0;
    for (const char c : RopForm(code)) {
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
