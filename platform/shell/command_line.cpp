/*
 * Splits a command line in one forward pass over a view of the text, with a single position shared
 * by all steps. The first word is read by its own simpler rule, and the rest by a loop that skips
 * blanks and then reads one argument. Backslashes are counted before the character after them is
 * looked at, because only a following quote gives them a special meaning.
 */
#include "platform/shell/command_line.h"

namespace qx::shell {
namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(text_[pos_]))
            ++pos_;
    }

    // Must not be called at the end of the text, as it reads the current character at once.
    // Without a closing quote the name runs to the end.
    std::u16string ProgramName()
    {
        std::u16string name;
        if (text_[pos_] == u'"') {
            const size_t close = text_.find(u'"', pos_ + 1);
            const size_t end = close == std::u16string_view::npos ? text_.size() : close;
            name = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = close == std::u16string_view::npos ? end : close + 1;
            return name;
        }
        while (!AtEnd() && !IsBlank(text_[pos_]))
            name += text_[pos_++];
        return name;
    }

    std::u16string Argument()
    {
        std::u16string arg;
        bool quoted = false;
        while (!AtEnd()) {
            // The run is already consumed here, so its backslashes must be put back: half of them
            // before a quote, all of them otherwise. Three before a quote give one backslash and a
            // literal quote.
            const size_t slashes = CountBackslashes();
            if (pos_ < text_.size() && text_[pos_] == u'"') {
                arg.append(slashes / 2, u'\\');
                TakeQuote(arg, slashes % 2 == 1, quoted);
                continue;
            }
            arg.append(slashes, u'\\');
            // The blank is left for SkipBlanks; inside quotes it joins the argument.
            if (AtEnd() || (!quoted && IsBlank(text_[pos_])))
                break;
            arg += text_[pos_++];
        }
        return arg;
    }

private:
    size_t CountBackslashes()
    {
        size_t count = 0;
        while (!AtEnd() && text_[pos_] == u'\\') {
            ++count;
            ++pos_;
        }
        return count;
    }

    // At a quote: escaped, doubled inside quotes, or a toggle.
    void TakeQuote(std::u16string& arg, bool escaped, bool& quoted)
    {
        if (escaped) {
            arg += u'"';
            ++pos_;
        } else if (quoted && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'"') {
            arg += u'"';
            pos_ += 2;
        } else {
            quoted = !quoted;
            ++pos_;
        }
    }

    std::u16string_view text_;
    size_t pos_ = 0;
};

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine)
{
    std::vector<std::u16string> arguments;
    Reader reader(commandLine);
    reader.SkipBlanks();
    if (reader.AtEnd())
        return arguments;
    arguments.push_back(reader.ProgramName());
    // Each pass starts on a non-blank character, so Argument consumes at least one and the loop
    // ends. An argument of just "" still adds an empty string.
    for (reader.SkipBlanks(); !reader.AtEnd(); reader.SkipBlanks())
        arguments.push_back(reader.Argument());
    return arguments;
}

} // namespace qx::shell
