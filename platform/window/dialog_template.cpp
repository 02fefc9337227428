// Reading dialog templates.
#include "platform/window/dialog_template.h"

#include "platform/win/code_page.h"
#include "platform/window/winuser.h"

#include <charconv>
#include <cstring>

namespace qx::window {
namespace {

// The spelling a template uses and the bits Styles adds for it; a part has to match the spelling
// exactly, case included.
struct StyleName {
    std::string_view name;
    DWORD value;
};

// Styles looks through the whole table for each part between bars, so the order of the rows has no
// effect on the result.
constexpr StyleName kStyles[] = {
    {"WS_TABSTOP", WS_TABSTOP},     {"WS_GROUP", WS_GROUP},           {"WS_SYSMENU", WS_SYSMENU},
    {"WS_HSCROLL", WS_HSCROLL},     {"WS_VSCROLL", WS_VSCROLL},       {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_BORDER", WS_BORDER},       {"WS_CAPTION", WS_CAPTION},       {"WS_DISABLED", WS_DISABLED},
    {"WS_VISIBLE", WS_VISIBLE},     {"WS_POPUP", WS_POPUP},           {"WS_CHILD", WS_CHILD},
    {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP},                        {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFONT", DS_SETFONT},     {"DS_CENTER", DS_CENTER},
    {"DS_CONTROL", DS_CONTROL},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},   {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON},
    {"BS_GROUPBOX", BS_GROUPBOX},   {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_OWNERDRAW", BS_OWNERDRAW},
    {"BS_PUSHLIKE", BS_PUSHLIKE},
    {"ES_LEFT", ES_LEFT},           {"ES_NUMBER", ES_NUMBER},         {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"LBS_NOTIFY", LBS_NOTIFY},     {"LBS_SORT", LBS_SORT}, {"LBS_NOSEL", LBS_NOSEL},         {"CBS_SIMPLE", CBS_SIMPLE},
    {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"SBS_HORZ", SBS_HORZ},         {"SBS_VERT", SBS_VERT},           {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},       {"SS_RIGHT", SS_RIGHT},           {"SS_ICON", SS_ICON},
    {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_OWNERDRAW", SS_OWNERDRAW}, {"SS_BITMAP", SS_BITMAP},
    {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_NOTIFY", SS_NOTIFY},       {"SS_SUNKEN", SS_SUNKEN},
};

// Hands out the words of one line from left to right, with pos_ just past the last one. It holds a
// view, so the line's text must outlive it.
class Tokens {
public:
    explicit Tokens(std::string_view line) : line_(line) {}

    // The next word or quoted text; false at the end or on an unterminated quote.
    bool Next(std::string& token, bool& quoted)
    {
        // A carriage return counts as a blank, so lines ending in \r\n give the same words as
        // lines ending in \n.
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r'))
            ++pos_;
        if (pos_ >= line_.size())
            return false;
        token.clear();
        quoted = line_[pos_] == '"';
        if (!quoted) {
            while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t' && line_[pos_] != '\r')
                token.push_back(line_[pos_++]);
            return true;
        }
        for (++pos_; pos_ < line_.size(); ++pos_) {
            char c = line_[pos_];
            if (c == '"') {
                // Steps over the closing quote, or the next call would take it for the start of
                // another text. An empty text "" gives true with an empty token.
                ++pos_;
                return true;
            }
            // The character after a backslash is taken as it stands, so \" does not end the text;
            // only n is changed, to a line break.
            if (c == '\\' && pos_ + 1 < line_.size()) {
                c = line_[++pos_];
                if (c == 'n')
                    c = '\n';
            }
            token.push_back(c);
        }
        // The line ended inside the quotes and its text is not handed out. CAPTION "open leaves
        // the parser one word where it requires two, so the template is refused.
        return false;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

// Reads the whole token as a decimal or 0x number with an optional minus in front. Anything left
// over, as in 12a, or a lone minus gives nothing.
std::optional<int> Number(std::string_view token)
{
    int value = 0;
    int base = 10;
    bool negative = false;
    if (!token.empty() && token[0] == '-') {
        negative = true;
        token.remove_prefix(1);
    }
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        token.remove_prefix(2);
    }
    // Read as unsigned so that a style with the top bit set, such as 0x80000000, is in range; the
    // cast to int keeps its bits.
    uint32_t raw = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), raw, base);
    if (token.empty() || error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    value = static_cast<int>(raw);
    return negative ? -value : value;
}

// Joins the parts between bars, each a name from kStyles or a number: WS_TABSTOP|0x3 gives
// 0x10003. One unknown part refuses the whole list.
std::optional<DWORD> Styles(std::string_view token, bool* hidden = nullptr)
{
    DWORD styles = 0;
    while (!token.empty()) {
        const size_t bar = token.find('|');
        const std::string_view part = token.substr(0, bar);
        // Kept apart from the value, since a known name such as SS_LEFT stands for 0 and adds no
        // bits.
        bool known = false;
        // HIDDEN has no bit to add; it tells the caller to leave out WS_VISIBLE. Where no `hidden`
        // is passed, as for STYLE and EXSTYLE, the word is unknown and refused.
        if (part == "HIDDEN" && hidden) {
            *hidden = true;
            known = true;
        }
        for (const StyleName& style : kStyles)
            if (style.name == part) {
                styles |= style.value;
                known = true;
            }
        if (!known) {
            const auto number = Number(part);
            if (!number)
                return std::nullopt;
            styles |= static_cast<DWORD>(*number);
        }
        if (bar == std::string_view::npos)
            break;
        token.remove_prefix(bar + 1);
    }
    return styles;
}

// Takes exactly four numbers, from words[first] to the end of the line, and turns position and
// size into edges: 0 20 200 70 becomes left 0, top 20, right 200, bottom 90. `units` is written
// only on success.
bool Rect(const std::vector<std::string>& words, size_t first, RECT& units)
{
    if (words.size() != first + 4)
        return false;
    int v[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto n = Number(words[first + i]);
        // The 16-bit range keeps the sums below from overflowing: the largest edge is 32767 +
        // 32767 = 65534.
        if (!n || *n < -32768 || *n > 32767)
            return false;
        v[i] = *n;
    }
    if (v[2] < 0 || v[3] < 0)
        return false;
    units = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
    return true;
}

} // namespace

// The result is a view into the memory at `bytes`, valid only as long as that memory is. Null
// gives empty text, which ParseDialogTemplate refuses for want of a DIALOG line.
std::string_view TemplateText(const void* bytes)
{
    if (!bytes)
        return {};
    const char* text = static_cast<const char*>(bytes);
    return std::string_view(text, strnlen(text, 64 * 1024));
}

// Goes through the text once, line by line. Statements may come in any order; a repeated one
// replaces the earlier value, except CONTROL, which appends an item, so items keep the order of
// their lines. The first bad statement gives up the whole template.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text)
{
    DialogTemplate dialog;
    // Holds for a template without a STYLE line. A STYLE line replaces these bits rather than
    // adding to them.
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    bool haveDialog = false;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        Tokens tokens(line);
        std::vector<std::string> words;
        std::vector<bool> quoted;
        std::string token;
        bool isQuoted = false;
        while (tokens.Next(token, isQuoted)) {
            words.push_back(token);
            quoted.push_back(isQuoted);
        }
        if (words.empty() || (!quoted[0] && words[0][0] == '#'))
            continue;
        const std::string& keyword = words[0];
        if (keyword == "DIALOG") {
            if (!Rect(words, 1, dialog.units))
                return std::nullopt;
            haveDialog = true;
        } else if (keyword == "STYLE" || keyword == "EXSTYLE") {
            const auto styles = words.size() == 2 ? Styles(words[1]) : std::nullopt;
            if (!styles)
                return std::nullopt;
            (keyword == "STYLE" ? dialog.style : dialog.exStyle) = *styles;
        } else if (keyword == "CAPTION") {
            if (words.size() != 2 || !quoted[1])
                return std::nullopt;
            dialog.caption = Utf8ToUtf16(words[1]);
        } else if (keyword == "FONT") {
            // The word count is checked first, so words[1] and quoted[2] are read only when they
            // exist.
            const auto size = words.size() == 3 ? Number(words[1]) : std::nullopt;
            if (!size || *size <= 0 || *size > 72 || !quoted[2])
                return std::nullopt;
            dialog.pointSize = *size;
            dialog.face = Utf8ToUtf16(words[2]);
        } else if (keyword == "CONTROL") {
            TemplateItem item;
            // Nine words: the keyword, text, id, class, styles and the four numbers Rect reads
            // from word 5. `styles` is sought only after a valid id, so testing it below covers
            // both.
            const auto id = words.size() == 9 && quoted[1] ? Number(words[2]) : std::nullopt;
            bool hidden = false;
            const auto styles = id ? Styles(words[4], &hidden) : std::nullopt;
            // The id range takes both signed and unsigned 16-bit spellings, so -1 and 65535 both
            // pass and are stored as written.
            if (!styles || *id < -32768 || *id > 65535 || !Rect(words, 5, item.units))
                return std::nullopt;
            item.text = Utf8ToUtf16(words[1]);
            item.id = *id;
            item.className = Utf8ToUtf16(words[3]);
            item.style = WS_CHILD | (hidden ? 0 : WS_VISIBLE) | *styles;
            dialog.items.push_back(std::move(item));
        } else {
            return std::nullopt;
        }
    }
    if (!haveDialog)
        return std::nullopt;
    return dialog;
}

} // namespace qx::window
