/*
 * Turns a readable source file into numbered lines, and lines into words and numbers, for the
 * readers of the resource sources. ReadSource drops comments and empty lines but leaves quotes and
 * escapes in the text, because Words needs them to find where a quoted word ends. Malformed input
 * ends in Fail, which puts the line number into a SourceError. The two Append functions serve the
 * other direction, writing numbers into binary data low byte first.
 */
#include "services/gen/source_text.h"

#include <fstream>

namespace qx::svcgen {
namespace {

std::string WithoutComment(const std::string& raw)
{
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && quoted)
            ++i;
        else if (raw[i] == '"')
            quoted = !quoted;
        else if (raw[i] == '#' && !quoted)
            return raw.substr(0, i);
    }
    return raw;
}

std::string Trimmed(const std::string& text)
{
    // Removing '\r' as well lets files with CRLF line ends read the same.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::vector<SourceLine> ReadSource(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw SourceError("cannot read " + file.string());
    std::vector<SourceLine> lines;
    std::string raw;
    // The count includes the lines that are dropped, so an error names the line as an editor shows
    // it.
    for (int number = 1; std::getline(in, raw); ++number) {
        std::string text = Trimmed(WithoutComment(raw));
        if (!text.empty())
            lines.push_back({number, std::move(text)});
    }
    return lines;
}

std::vector<std::string> Words(const SourceLine& line)
{
    std::vector<std::string> words;
    const std::string& t = line.text;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == ' ' || t[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A quote counts only at the start of a word. An empty pair of quotes gives an empty word,
        // and text right after a closing quote starts a new word.
        if (t[i] == '"') {
            for (++i; i < t.size() && t[i] != '"'; ++i) {
                if (t[i] == '\\' && i + 1 < t.size())
                    ++i;
                word += t[i];
            }
            if (i == t.size())
                Fail(line, "unterminated quote");
            ++i;
        } else {
            while (i < t.size() && t[i] != ' ' && t[i] != '\t')
                word += t[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

uint32_t Number(const std::string& word, const SourceLine& line)
{
    try {
        size_t used = 0;
        // Base 0 takes the base from the prefix: 0x10 is 16, and 010 is read as octal 8. Comparing
        // `used` with the length refuses trailing characters as in "12x"; "-1" wraps to a value
        // above 32 bits and is refused too.
        const unsigned long long value = std::stoull(word, &used, 0);
        if (used == word.size() && value <= 0xFFFFFFFFull)
            return static_cast<uint32_t>(value);
    } catch (const std::logic_error&) {
    }
    Fail(line, "not a 32-bit number: " + word);
}

void Fail(const SourceLine& line, const std::string& what)
{
    throw SourceError("line " + std::to_string(line.number) + ": " + what);
}

void AppendLittle16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first: 0x12345678 becomes 78 56 34 12.
void AppendLittle32(Bytes& out, uint32_t value)
{
    AppendLittle16(out, value & 0xFFFF);
    AppendLittle16(out, value >> 16);
}

} // namespace qx::svcgen
