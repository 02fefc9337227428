#pragma once
// The print host's command line: the files to print, where the job goes, and the job's
// settings as DEVMODE fields of the driver's job record.
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qxprint/job/job_record.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/printer_setup.h"

namespace qx::print {

// A command line or a value the host cannot take; the message is one line for a person.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The job record's colour field.
inline constexpr SHORT kMonochrome = 1;
inline constexpr SHORT kColour = 2;

struct JobOptions {
    Model model = Model::Qx7;
    std::optional<SHORT> colour; // kMonochrome: shades of grey
    std::optional<std::string> paper;
    std::optional<WORD> orientation; // 1 portrait, 2 landscape
    std::optional<std::string> media;
    std::optional<WORD> quality;     // 0 best, 1 normal, 2 draft
    std::optional<WORD> copies;
    std::optional<bool> collate;
    std::optional<BYTE> pagesPerSheet; // the record's code 1..6
    std::optional<WORD> posterSize;    // tiles per side
    bool booklet = false;
    std::optional<WORD> duplex; // 2 long-edge, 3 short-edge binding
    std::optional<std::u16string> watermark;
    bool watermarkFirstPageOnly = false;
    std::optional<WORD> scale; // percent
};

struct HostOptions {
    JobOptions job;
    std::optional<std::filesystem::path> port;
    std::optional<std::filesystem::path> pngPages;
    std::vector<std::filesystem::path> files; // none: the sample document
    bool help = false;
};

// Throws OptionError for an unknown option, a missing or malformed value, or a setting given
// twice.
HostOptions ParseArguments(std::span<const std::string_view> arguments);

// The record changes the options ask for. Throws OptionError for a paper, media type or
// quality the model does not have.
RecordChoices RecordChoicesFor(const JobOptions& options, const ModelChoices& model);

// The --help text, with the papers and media types of each model.
std::string HelpText(const ModelChoices& qx7, const ModelChoices& qx5);

} // namespace qx::print
