/*
 * Reads and edits INI text as a list of lines. A call that passes its argument checks loads the
 * file afresh through ProfilePath and ReadLines and searches it with FindSection and IsKey, with
 * nothing cached in between. A write changes the list through SetKey and hands the complete text
 * to ReplaceFileWhole, so the lines it does not touch keep their text and order.
 */
#include "platform/store/profile.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "platform/win/replace_file.h"
#include "platform/win/wide_string.h"

namespace {

using Lines = std::vector<std::string>;

std::filesystem::path ProfilePath(std::u16string_view fileName)
{
    std::filesystem::path path(qx::Utf16ToUtf8Lossless(fileName));
    return path.has_parent_path() ? path : qx::MachineDirectory("windows") / path;
}

// A file that cannot be opened gives no lines, so a read falls back to the default and a write
// starts from an empty list. The CR is dropped here because WriteWhole adds one to each line.
Lines ReadLines(const std::filesystem::path& path)
{
    Lines lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool SameName(std::string_view a, std::string_view b)
{
    return qx::EqualsNoCase(qx::Utf8ToUtf16Lossless(a), qx::Utf8ToUtf16Lossless(b));
}

// Blanks around the brackets are ignored but those inside count: "[ Paths ]" names " Paths ". The
// size check also keeps front and back off an empty string.
std::optional<std::string> SectionName(const std::string& line)
{
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return std::nullopt;
    return trimmed.substr(1, trimmed.size() - 2);
}

// Only the text before the first '=' is compared, so "Output = a=b" is the key Output and
// ";Output=x" is not.
bool IsKey(const std::string& line, std::string_view key)
{
    const size_t equals = line.find('=');
    return equals != std::string::npos && SameName(Trim(std::string_view(line).substr(0, equals)), key);
}

// The range of lines of the section after its header: [begin, end); nothing when absent.
std::optional<std::pair<size_t, size_t>> FindSection(const Lines& lines, std::string_view section)
{
    // The first matching header wins; a later section of the same name is not reached. For "[A]",
    // "x=1", "[B]" the range of A is {1, 2}.
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name || !SameName(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end]))
            ++end;
        return std::pair{i + 1, end};
    }
    return std::nullopt;
}

void SetKey(Lines& lines, const std::string& section, const std::string& key, const std::optional<std::string>& value)
{
    auto range = FindSection(lines, section);
    if (!range) {
        if (!value)
            return;
        lines.push_back("[" + section + "]");
        // An empty range just past the new header: the search loop is skipped and the insert below
        // lands at the end.
        range = std::pair{lines.size(), lines.size()};
    }
    for (size_t i = range->first; i < range->second; ++i) {
        if (!IsKey(lines[i], key))
            continue;
        if (value)
            lines[i] = key + "=" + *value;
        else
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        // Stops at the first match, the one a read finds; after an erase the range would be out of
        // date.
        return;
    }
    if (value)
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(range->second), key + "=" + *value);
}

bool WriteWhole(const std::filesystem::path& path, const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return qx::ReplaceFileWhole(path, text);
}

// A line break would split the entry into extra lines, and an '=' in a key would move the point
// where IsKey and the reader cut.
bool PlainText(std::u16string_view text, bool allowEquals)
{
    return text.find_first_of(allowEquals ? std::u16string_view(u"\r\n") : std::u16string_view(u"\r\n=")) ==
           std::u16string_view::npos;
}

} // namespace

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (section == nullptr || key == nullptr || fileName == nullptr || *key == u'\0' ||
            !PlainText(qx::View(section), true) || !PlainText(qx::View(key), false) ||
            !PlainText(qx::View(value), true) || qx::View(section).find(u']') != std::u16string_view::npos) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::filesystem::path path = ProfilePath(qx::View(fileName));
        Lines lines = ReadLines(path);
        // Null stays empty here and makes SetKey remove the key; an empty string is a value and
        // writes "key=".
        std::optional<std::string> text;
        if (value != nullptr)
            text = qx::Utf16ToUtf8Lossless(qx::View(value));
        SetKey(lines, qx::Utf16ToUtf8Lossless(qx::View(section)), qx::Utf16ToUtf8Lossless(qx::View(key)), text);
        if (!WriteWhole(path, lines)) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        return TRUE;
    });
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD characters,
                               LPCWSTR fileName)
{
    return qx::CatchToLastError<DWORD>(0, [&]() -> DWORD {
        if (buffer == nullptr || characters == 0)
            return 0;
        std::u16string result(qx::View(defaultValue));
        if (section != nullptr && key != nullptr && fileName != nullptr) {
            const Lines lines = ReadLines(ProfilePath(qx::View(fileName)));
            if (const auto range = FindSection(lines, qx::Utf16ToUtf8Lossless(qx::View(section)))) {
                for (size_t i = range->first; i < range->second; ++i) {
                    if (IsKey(lines[i], qx::Utf16ToUtf8Lossless(qx::View(key)))) {
                        result = qx::Utf8ToUtf16Lossless(Trim(std::string_view(lines[i]).substr(lines[i].find('=') + 1)));
                        break;
                    }
                }
            }
        }
        qx::CopyBounded(buffer, characters, result);
        // Counts without the terminator: a value of 100 characters in a buffer of 64 returns 63.
        // characters is at least 1 here, so the subtraction cannot wrap.
        return static_cast<DWORD>(std::min<size_t>(result.size(), characters - 1));
    });
}
