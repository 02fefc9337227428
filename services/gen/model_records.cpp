// Model records: per model base B, the directory (B + 21), the event table (B + 22) and the
// service record (B + 23), all language-neutral.
#include "services/gen/resources.h"

#include <fstream>
#include <optional>

namespace qx::svcgen {
namespace {

constexpr uint16_t kDirectoryId = 21;
constexpr uint16_t kEventTableId = 22;
constexpr uint16_t kServiceRecordId = 23;
// Two 16-bit numbers per entry, so a directory line takes 10 numbers and fills 20 bytes. A service
// line takes 20 numbers of 32 bits, 80 bytes.
constexpr size_t kDirectoryEntries = 5;
constexpr size_t kServiceWords = 20;

// Event row i (from 0): event number i + 1, its text id 2000 + i + 1, the information
// bitmap 2752, no action, reserved 0.
Bytes EventTable(uint32_t count)
{
    // Each row is five 32-bit words, 20 bytes. A count of 2 gives rows beginning 1, 2001 and 2,
    // 2002; a count of 0 gives an empty record.
    Bytes table;
    for (uint32_t i = 0; i < count; ++i) {
        for (const uint32_t word : {i + 1, 2000 + i + 1, 2752u, 0u, 0u})
            AppendLittle32(table, word);
    }
    return table;
}

// Collects records under the model named last: a "model" line sets the base id, and the lines
// after it add records at fixed offsets from that base until another "model" line replaces it.
// Earlier records stay in the list.
class ModelReader {
public:
    void Line(const SourceLine& line)
    {
        const std::vector<std::string> words = Words(line);
        const std::string& key = words.front();
        if (key == "model")
            Model(line, words);
        else if (!base_)
            Fail(line, "a record before its model");
        else if (key == "directory")
            Record(line, kDirectoryId, words, kDirectoryEntries * 2, 2);
        else if (key == "service")
            Record(line, kServiceRecordId, words, kServiceWords, 4);
        else if (key == "events" && words.size() == 2)
            Add(kEventTableId, EventTable(Number(words[1], line)));
        else
            Fail(line, "unknown record " + key);
    }

    std::vector<Resource> Take() { return std::move(records_); }

private:
    void Model(const SourceLine& line, const std::vector<std::string>& words)
    {
        if (words.size() != 2)
            Fail(line, "model <base id>");
        base_ = static_cast<uint16_t>(Number(words[1], line));
    }

    // Demands exactly count numbers after the key and packs them little-endian, each width bytes
    // wide. Widths other than 2 are written as 4 bytes.
    void Record(const SourceLine& line, uint16_t id, const std::vector<std::string>& words, size_t count,
                int width)
    {
        if (words.size() != count + 1)
            Fail(line, words.front() + " takes " + std::to_string(count) + " numbers");
        Bytes bytes;
        for (size_t i = 1; i < words.size(); ++i) {
            const uint32_t value = Number(words[i], line);
            // Checked before packing, as a larger value would not fit into two bytes.
            if (width == 2 && value > 0xFFFF)
                Fail(line, "a 16-bit field holds " + words[i]);
            width == 2 ? AppendLittle16(bytes, value) : AppendLittle32(bytes, value);
        }
        Add(id, std::move(bytes));
    }

    // Reads the base without a test, relying on Line to refuse records before a model. With base
    // 2000 the directory becomes 2021, the event table 2022 and the service record 2023.
    void Add(uint16_t id, Bytes bytes)
    {
        records_.push_back({kModelRecordType, static_cast<uint16_t>(*base_ + id), std::move(bytes)});
    }

    std::optional<uint16_t> base_;
    std::vector<Resource> records_;
};

} // namespace

std::vector<Resource> ReadModelRecords(const std::filesystem::path& file)
{
    return ReadWith<ModelReader>(file);
}

// Each line must split into exactly an id and one text. Entries keep the order of the source, and
// repeated ids are not looked for.
std::vector<StringResource> ReadStrings(const std::filesystem::path& file)
{
    std::vector<StringResource> strings;
    for (const SourceLine& line : ReadSource(file)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() != 2)
            Fail(line, "<id> \"text\"");
        strings.push_back({static_cast<uint16_t>(Number(words[0], line)), words[1]});
    }
    return strings;
}

// Reads the raw lines instead of using ReadSource, so the template text keeps its spacing. Empty
// lines, lines starting with '#' and anything before the first dialog are dropped.
std::vector<Resource> ReadDialogs(const std::filesystem::path& file)
{
    std::vector<Resource> dialogs;
    std::ifstream in(file);
    if (!in)
        throw SourceError("cannot read " + file.string());
    std::string raw;
    // Counts every line, dropped ones too, so that errors name the right place in the source.
    for (int number = 1; std::getline(in, raw); ++number) {
        // The trailing space is part of the match, and the id starts after these 8 characters.
        if (raw.starts_with("@dialog ")) {
            const SourceLine line{number, raw};
            dialogs.push_back({kDialogType, static_cast<uint16_t>(Number(raw.substr(8), line)), {}});
        } else if (!raw.empty() && raw[0] != '#' && !dialogs.empty()) {
            dialogs.back().data.insert(dialogs.back().data.end(), raw.begin(), raw.end());
            dialogs.back().data.push_back('\n');
        }
    }
    // Done after reading, since lines are added to a dialog until the next one starts. A dialog
    // without lines ends up as a single zero byte.
    for (Resource& dialog : dialogs)
        dialog.data.push_back(0); // the template's terminator
    return dialogs;
}

} // namespace qx::svcgen
