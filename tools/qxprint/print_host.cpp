#include "tools/qxprint/print_host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "platform/win/process_temporaries.h"
#include "tools/qxprint/document/document.h"
#include "tools/qxprint/document/file_kind.h"
#include "tools/qxprint/document/sample_document.h"
#include "tools/qxprint/document/text/shaped_scripts.h"
#include "tools/qxprint/document/text/text_direction.h"
#include "tools/qxprint/document/text/text_file.h"
#include "tools/qxprint/document/text/text_layout.h"
#include "tools/qxprint/help.h"
#include "tools/qxprint/job/booklet_sheet.h"
#include "tools/qxprint/job/job_record.h"
#include "tools/qxprint/job/job_sheets.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/oversize_refusal.h"
#include "tools/qxprint/job/print_job.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/job/two_sided.h"
#include "tools/qxprint/output/job_temporaries.h"
#include "tools/qxprint/output/machine_folders.h"
#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/page_pictures.h"
#include "tools/qxprint/output/printed_sheet.h"
#include "tools/qxprint/output/refused_path.h"
#include "tools/qxprint/output/standard_streams.h"
#include "tools/qxprint/print_options.h"
#include "tools/qxprint/telling/file_size_limit.h"
#include "tools/qxprint/telling/job_notes.h"
#include "tools/qxprint/telling/left_files.h"
#include "tools/qxprint/telling/progress.h"
#include "tools/qxprint/telling/unprintable.h"
#include "tools/qxprint/telling/wait_notes.h"
#include "tools/qxprint/working_folder.h"

namespace qx::print {
namespace {

// A step that cannot go on; its message is the one line the person reads.
struct Stop {
    int status;
    std::string message;
};

// The model's printer in the spooler and what it offers.
struct ModelPrinter {
    std::u16string name;
    ModelChoices choices;
};

ModelPrinter PrinterOf(Model model)
{
    PrinterSetUp printer = SetUpPrinter(model);
    auto choices = printer.name.empty() ? std::nullopt : LoadModelChoices(printer.name);
    if (!choices) {
        // The room left is told only where the want of it refused the printer: its setup fails
        // on a nearly full disk for every other cause as it does anywhere.
        const std::optional<std::string> full = printer.refusal == ERROR_DISK_FULL ? FullDisk({}) : std::nullopt;
        throw Stop{kFailed, full ? *full : WhyNoPrinter(printer.refusal, "set QX_ROOT to a directory on another disk")};
    }
    return {std::move(printer.name), std::move(*choices)};
}

std::vector<InputFile> ReadInputs(const HostOptions& options)
{
    std::vector<InputFile> inputs;
    for (const auto& path : options.files) {
        try {
            inputs.push_back(ReadInput(path));
        } catch (const ImageError& error) {
            throw Stop{kFailed, error.what()};
        } catch (const TextError& error) {
            throw Stop{kFailed, error.what()};
        } catch (const InputError& error) {
            throw Stop{kFailed, error.what()};
        }
    }
    return inputs;
}

// The output places, checked before anything is printed.
Port CheckOutputs(const HostOptions& options)
{
    try {
        const Port port = CheckPort(options.port);
        CheckSpoolJobsFolder(port);
        CheckPortIsNoInput(port, options.files);
        if (options.pngPages)
            CheckPictureDirectory(*options.pngPages, port);
        return port;
    } catch (const OutputError& error) {
        throw Stop{kFailed, error.what()};
    }
}

std::optional<std::filesystem::path> SpoolerPort(const Port& port)
{
    if (port.kind == PortKind::Spool || port.kind == PortKind::StandardOutput)
        return std::nullopt;
    return port.path;
}

// A machine root that cannot be used has been told of by the platform, in one line. Its
// temporary level is needed as much as its store: without it the render buffer's swap files
// would go where no later run sweeps them. Its spool's folders of jobs and of drivers too,
// which every job sweeps and installs its printer's driver in, whatever its port, and its
// locks, which the printer's driver takes as it is set up: one that may not be used is that
// line alone, the whole refusal, for any job, not followed by what failed for want of it. The
// temporary level is then judged as a folder the job writes in.
void CheckMachineRoot()
{
    for (const char* folder : {"store", "temp", "spool/jobs", "locks"})
        if (qx::IsRefusedMachineDirectory(qx::MachineDirectory(folder)))
            throw Stop{kFailed, ""};
    const std::optional<std::filesystem::path> drivers = qx::spool::DriverDirectory(qx::spool::LocalEnvironment());
    if (drivers && qx::IsRefusedMachineDirectory(*drivers))
        throw Stop{kFailed, ""};
    try {
        CheckTemporaryFolder();
    } catch (const OutputError& error) {
        throw Stop{kFailed, error.what()};
    }
}

// Without files the sample document prints, but only where standard input brings nothing: a
// document piped in is refused rather than lost behind it, and so is a pipe still open and
// silent after the wait, whose document may yet come (a slow converter, a remote copy).
void CheckStandardInput(const HostOptions& options)
{
    if (!options.files.empty())
        return;
    // The program by the name it was started by, which starts it again from the same folder.
    const std::string sample = "to print the sample document, give qxprint no input (" +
                               ShellWord(program_invocation_name) + " </dev/null)";
    switch (WhatStandardInputBrings(std::chrono::seconds(1))) {
    case StandardInput::Data:
        throw Stop{kBadCommandLine,
                   "a document came on standard input, which is not read: save it to a file and name that; " + sample};
    case StandardInput::Quiet:
        throw Stop{kBadCommandLine, "standard input is open and brought nothing in a second, and it is not read: to "
                                    "print a document, save it to a file and name that; " + sample};
    case StandardInput::Nothing:
        break;
    }
}

// The person's folders other than the pictures' that the job writes its temporaries into,
// where a job killed before may have left them: the port's folder, as the check held it.
std::vector<int> PortFolders(const Port& port)
{
    if (port.folder)
        return {port.folder->Get()};
    return {};
}

// The pictures' folder, taken for the job before it prints.
std::optional<PictureFolder> TakePictureFolder(const HostOptions& options, const Port& port)
{
    if (!options.pngPages)
        return std::nullopt;
    const std::optional<std::filesystem::path> jobFile =
        port.kind == PortKind::File ? std::optional(port.path) : std::nullopt;
    try {
        return std::optional<PictureFolder>(std::in_place, *options.pngPages, options.files, jobFile,
                                            MakeFolderUninterrupted);
    } catch (const PictureError& error) {
        throw Stop{kFailed, error.what()};
    }
}

std::string JobFailure(const JobError& error, const Port& port)
{
    // A page that failed says why itself; the spooler's refusal may come of the port's place
    // changed since it was judged.
    if (error.lastError == 0)
        if (const std::optional<std::string> changed = PlaceChanged(port))
            return "the job failed: " + *changed;
    if (ReaderWentAway(port))
        return "the job failed: the program reading " + port.path.string() + " went away before the job was whole";
    if (port.kind == PortKind::Stream && error.lastError == ERROR_DISK_FULL)
        return "the job failed: cannot write it to the port \"" + port.path.string() + "\": no space left on the device";
    // The room left is told only where the want of it failed the job: a job fails on a nearly
    // full disk for every other cause as it does anywhere.
    if (error.cause == ERROR_DISK_FULL)
        if (const std::optional<std::string> full = FullDisk(port))
            return "the job failed: " + *full;
    return std::string("the job failed: ") + error.what();
}

// A job file without a page is removed, through the folder it was made in and only while its
// name there is still its own: why the job failed.
std::string RemoveJobOfNoPage(const qx::spool::WrittenFile& job)
{
    const std::string noPage = "the driver made no page of it";
    if (job.Remove())
        return noPage;
    return noPage + ", and its file was not removed: " + Quoted(job.Path()) +
           " was moved or replaced meanwhile, and what has that name now is left as it is";
}

// The sheets of the job as it was written, whatever its name leads to by now; none for a job
// sent to a device or a FIFO. A job that ended without error yet holds no page is no print
// either. Throws JobError.
JobSheets SheetsWritten(const PrintedJob& job, const PRIVDEVMODE& record, const Port& port)
{
    if (!job.written) {
        if (port.kind != PortKind::Stream)
            throw JobError("the spooler lost the job");
        return {};
    }
    const JobSheets sheets = SheetsInJob(*job.written, record);
    if (sheets.sides == 0)
        throw JobError(RemoveJobOfNoPage(*job.written));
    return sheets;
}

// The job goes out from the spool, and its file there goes; one that had been moved or
// replaced meanwhile is left as it is, and told of.
void HandOverToStandardOutput(const qx::spool::WrittenFile& job, std::ostream& out, std::ostream& err)
{
    try {
        if (!HandOver(job, out))
            err << "qxprint: note: the job's file in the spool, " << Quoted(job.Path())
                << ", was moved or replaced once it was written, so it was not removed: what has that name now is "
                   "left as it is"
                << std::endl;
    } catch (const OutputError& error) {
        throw Stop{kFailed, error.what()};
    }
}

// The job is whole where it was written, but its name leads elsewhere now: the person learns
// that it is not there, and the host touches nothing the name leads to.
std::string NameMovedOn(const std::filesystem::path& jobFile)
{
    return "the job was written, but " + Quoted(jobFile) +
           " no longer leads to it: that file, or a folder on its way, was moved or replaced while the job was "
           "written, and what the name leads to now is left as it is: print again, and leave the port in place "
           "until the job is done";
}

// Where the job went, after "Printed ... on the QX7": standard output, a device or a FIFO,
// which keep no file, or the file that holds it, named while its name leads to it.
std::string WhereTheJobWent(const Port& port, const std::filesystem::path& jobFile, bool named)
{
    if (port.kind == PortKind::StandardOutput)
        return " to standard output";
    if (port.kind == PortKind::Stream)
        return " to " + port.path.string();
    return named ? ". Job file: " + jobFile.string() : ".";
}

// The files the job made for a while only, that it could not remove again, one to a line.
std::string FilesLeftLines(const std::vector<std::string>& lines)
{
    std::string told;
    for (const std::string& line : lines)
        told += (told.empty() ? "" : "\nqxprint: ") + line;
    return told;
}

// A job whole in its place is not told as printed while a file it made for a while stays.
void RefuseFilesLeft(const Port& port, const std::filesystem::path& jobFile)
{
    const std::vector<std::string> left = LeftFilesInWords(qx::TakeTemporariesLeft());
    if (left.empty())
        return;
    const std::string where = port.kind == PortKind::StandardOutput ? "standard output"
                              : port.kind == PortKind::Stream       ? Quoted(port.path)
                                                                    : Quoted(jobFile);
    throw Stop{kFailed, "the job was written whole to " + where + ", but " + FilesLeftLines(left)};
}

// A poster is made of the document's first page; the driver drops the rest.
void TellOfPoster(const HostOptions& options, const Document& document, std::ostream& err)
{
    if (options.job.posterSize && document.pages.size() > 1)
        err << "qxprint: note: --poster prints the first page only, and the document has " << document.pages.size()
            << " pages" << std::endl;
}

// The paper a job prints on when it is not the pages' own, and what the person is told of it.
struct SheetToLoad {
    PaperChoice sheet;
    std::string note;
};

// A booklet, an oversize page's halves, and a poster or pages several to a sheet of an
// oversize page print on another paper than the pages' own, the one the driver put in the
// record: the person is told which paper to load. Nothing for a layout on the pages' paper.
std::optional<SheetToLoad> SheetOf(const ModelPrinter& model, const PRIVDEVMODE& record)
{
    const WORD pageCode = static_cast<WORD>(record.dm.dmPaperSize);
    const PaperChoice* sheet = model.choices.PaperByCode(record.pdmTargetPaper);
    const PaperChoice* page = model.choices.PaperByCode(pageCode);
    if (sheet == nullptr || page == nullptr)
        return std::nullopt;
    const std::string load = ": load " + sheet->name + " paper";
    switch (record.pdmLayout) {
    case kLayoutBooklet:
        return SheetToLoad{*sheet, "a booklet of " + page->name + " pages prints on " + sheet->name +
                                       " sheets, two pages to a side" + load};
    case kLayoutFirstHalf:
    case kLayoutSecondHalf:
        return SheetToLoad{*sheet, page->name + " pages print in halves on " + sheet->name +
                                       " sheets, two sheets to a page" + load};
    case kLayoutPoster:
    case kLayoutPagesPerSheet:
        if (record.pdmTargetPaper == pageCode)
            return std::nullopt;
        return SheetToLoad{*sheet, (record.pdmLayout == kLayoutPoster
                                        ? "the poster of this " + page->name + " page prints"
                                        : page->name + " pages, several to a sheet, print") +
                                       " on " + sheet->name + " sheets" + load};
    default:
        return std::nullopt;
    }
}

// A booklet's sheets print on both sides once it has two pages, which only the media that take
// two sides take: known once the document is laid out, before its first page is drawn.
void CheckBookletSides(const ModelPrinter& model, const PRIVDEVMODE& record, const Document& document)
{
    if (const std::optional<std::string> refusal =
            BookletRefusal(record, document.pages.size(), model.choices, Utf16ToUtf8(model.name)))
        throw Stop{kBadCommandLine, *refusal};
}

// The text files' texts and the watermark, by the names the person knows them by.
using NamedTexts = std::vector<std::pair<std::string, std::u16string_view>>;

NamedTexts TextsOf(const HostOptions& options, const std::vector<InputFile>& inputs)
{
    NamedTexts texts;
    for (const InputFile& input : inputs)
        if (const auto* text = std::get_if<std::u16string>(&input.content))
            texts.emplace_back(input.path.string(), *text);
    if (options.job.watermark)
        texts.emplace_back("the watermark", *options.job.watermark);
    return texts;
}

// Characters no installed face has print as empty boxes, and so does every character past
// U+FFFF, whatever the faces have: the driver draws text a UTF-16 unit at a time, a box for
// each of the two. The job still prints, and the person learns which they were, and why.
void TellOfUnprintable(const NamedTexts& texts, std::ostream& err)
{
    if (texts.empty())
        return;
    TextMeasure measure(kCheckingFace, kCheckingResolution);
    for (const auto& [name, text] : texts) {
        std::vector<char32_t> missing;
        std::vector<char32_t> wide;
        for (const char32_t c : UnprintableCharacters(text, measure))
            (c > 0xFFFF ? wide : missing).push_back(c);
        if (!missing.empty())
            err << "qxprint: warning: no installed font has "
                << (missing.size() == 1 ? "this character of " + name + ", which prints as an empty box"
                                        : "these characters of " + name + ", which print as empty boxes")
                << ": " << CharacterList(missing) << std::endl;
        if (!wide.empty())
            err << "qxprint: warning: "
                << (wide.size() == 1 ? "this character of " + name + " prints as two empty boxes"
                                     : "these characters of " + name + " print as two empty boxes each")
                << ": the printer's driver cannot draw characters beyond the basic range of Unicode (past U+FFFF, "
                   "such as emoji), whatever fonts are installed: "
                << CharacterList(wide) << std::endl;
    }
}

// "Hebrew", "Hebrew and Arabic", "Bengali, Tamil and Thai".
std::string ScriptNames(const std::vector<const char*>& scripts)
{
    std::string names;
    for (size_t i = 0; i < scripts.size(); ++i)
        names += (i == 0 ? "" : i + 1 == scripts.size() ? " and " : ", ") + std::string(scripts[i]);
    return names;
}

// Text is laid out left to right in the order it is stored, a character at a time: a
// right-to-left script prints with its letters and words the wrong way round for its reader,
// and a script whose signs go before or around their letter, join letters or stack prints
// them as stored, unshaped. The job still prints.
void TellOfScriptsAsStored(const NamedTexts& texts, std::ostream& err)
{
    for (const auto& [name, text] : texts) {
        if (const std::vector<const char*> scripts = RightToLeftScripts(text); !scripts.empty())
            err << "qxprint: warning: " << name << " has " << ScriptNames(scripts)
                << " text, which is written right to left but prints left to right in the order it is stored,"
                   " so it reads backwards"
                << std::endl;
        if (const std::vector<const char*> scripts = UnshapedScripts(text); !scripts.empty())
            err << "qxprint: warning: " << name << " has " << ScriptNames(scripts)
                << " text, which prints letter by letter in the order it is stored rather than as the script is "
                   "written: vowel signs stand after their letter, letters that join stand apart, and marks that "
                   "stack overlap"
                << std::endl;
    }
}

// A watermark's letters are spaced evenly along it, each in a room of its own: a character
// that prints as nothing still takes one, where in a text file it takes none.
void TellOfInvisible(const JobOptions& job, std::ostream& err)
{
    if (!job.watermark)
        return;
    TextMeasure measure(kCheckingFace, kCheckingResolution);
    const std::vector<char32_t> invisible = InvisibleCharacters(*job.watermark, measure);
    if (invisible.empty())
        return;
    err << "qxprint: warning: "
        << (invisible.size() == 1 ? "this character of the watermark prints as nothing, yet takes"
                                  : "these characters of the watermark print as nothing, yet each takes")
        << " the room of a letter: " << CharacterList(invisible) << std::endl;
}

// The sheet the pictures show: the one told of, else the pages' own paper.
PAPERFORMAT PicturedSheet(const std::u16string& printer, const PRIVDEVMODE& record,
                          const std::optional<SheetToLoad>& sheet)
{
    const WORD paper = sheet ? sheet->sheet.code : static_cast<WORD>(record.dm.dmPaperSize);
    const std::optional<PAPERFORMAT> printed = PrintedSheet(printer, record, paper);
    if (!printed)
        throw Stop{kFailed, "the driver gives no size and margins of the paper the job prints on, which the page "
                            "pictures need: print without --png-pages"};
    return *printed;
}

// The earlier job's pictures go once this job is whole: a job that fails leaves them.
void RemoveEarlierPictures(PictureFolder& folder, std::ostream& err)
{
    try {
        folder.RemoveEarlierPictures();
    } catch (const PictureError& error) {
        throw Stop{kFailed, error.what()};
    }
    TellOfRemovedPictures(folder, err);
}

void WritePictures(const qx::spool::WrittenFile& jobFile, const PRIVDEVMODE& record, const PAPERFORMAT& sheet,
                   const PictureFolder& folder, std::ostream& told)
{
    const std::optional<std::vector<uint8_t>> job = JobFileBytes(jobFile);
    if (!job)
        throw Stop{kFailed, "cannot read the job back from " + Quoted(jobFile.Path()) + " for the page pictures"};
    const int at = folder.Taken().At();
    try {
        WritePagePictures(
            *job, record, sheet, folder,
            [&told, at](const std::filesystem::path& picture) {
                TellOfPlaced(at, picture.filename().string(),
                             [&] { told << "Page picture: " << picture.string() << std::endl; });
            },
            PlaceUninterrupted);
    } catch (const PictureError& error) {
        throw Stop{kFailed, error.what()};
    }
}

int Print(const HostOptions& options, std::ostream& out, std::ostream& err, FILE* progress)
{
    const WaitNotes notes(err);
    TellOfFolderWaitSetting(err);
    const Port port = CheckOutputs(options);
    const ModelPrinter model = PrinterOf(options.job.model);
    const std::u16string& printer = model.name;
    RecordChoices choose;
    try {
        choose = OnBookletSheet(printer, RecordChoicesFor(options.job, model.choices));
    } catch (const OptionError& error) {
        throw Stop{kBadCommandLine, error.what()};
    }
    const std::vector<InputFile> inputs = ReadInputs(options);
    const NamedTexts texts = TextsOf(options, inputs);
    TellOfUnprintable(texts, err);
    TellOfInvisible(options.job, err);
    TellOfScriptsAsStored(texts, err);
    const auto record = PrepareJobRecord(printer, choose);
    if (!record)
        throw Stop{kFailed, "the driver refused the job's settings"};
    if (const std::optional<std::string> refusal = TwoSidedRefusal(*record, model.choices, Utf16ToUtf8(printer)))
        throw Stop{kBadCommandLine, *refusal};
    if (const std::optional<std::string> refusal = OversizeRefusal(options.job, *record, model.choices))
        throw Stop{kBadCommandLine, *refusal};
    const std::optional<SheetToLoad> sheet = SheetOf(model, *record);
    const std::optional<PAPERFORMAT> pictured =
        options.pngPages ? std::optional<PAPERFORMAT>(PicturedSheet(printer, *record, sheet)) : std::nullopt;
    const std::u16string name = options.files.empty() ? std::u16string(kSampleDocumentName) : DocumentName(inputs);
    // What the job's layout holds is told once the document is laid out and takes it.
    const LayOut layOut = [&](const PageArea& area) {
        Document document = options.files.empty() ? SampleDocument(area) : LayOutFiles(inputs, area);
        CheckBookletSides(model, *record, document);
        TellOfCollation(options.job, document.pages.size(), err);
        if (sheet)
            err << "qxprint: note: " << sheet->note << std::endl;
        TellOfPoster(options, document, err);
        return document;
    };
    // Only a job that goes ahead sweeps.
    SweepPersonsFolders(PortFolders(port));
    std::optional<PictureFolder> pictures = TakePictureFolder(options, port);
    PrintedJob job;
    JobSheets sheets;
    try {
        {
            TerminalProgress pages(progress);
            const JobTarget target{printer, SpoolerPort(port), port.judged, port.kind == PortKind::StandardOutput};
            job = PrintDocument(target, *record, name, layOut, pages.Reporter());
        }
        sheets = SheetsWritten(job, *record, port);
    } catch (const JobError& error) {
        throw Stop{kFailed, JobFailure(error, port)};
    }
    // With the job on standard output, what the host tells goes to standard error.
    const bool onStandardOutput = port.kind == PortKind::StandardOutput;
    std::ostream& told = onStandardOutput ? err : out;
    if (onStandardOutput)
        HandOverToStandardOutput(*job.written, out, err);
    // The name the job was given may lead elsewhere by now: it is not named as the job's.
    const bool named = onStandardOutput || !job.written || job.written->PathLeadsHere();
    RefuseFilesLeft(port, job.file);
    TellJobWhole([&] {
        size_t said = job.pages;
        if (options.job.posterSize) {
            said = size_t{*options.job.posterSize} * *options.job.posterSize;
            told << "Printed page 1 as a poster of " << *options.job.posterSize << " x " << *options.job.posterSize
                 << " sheets";
        } else {
            told << "Printed " << job.pages << (job.pages == 1 ? " page" : " pages");
        }
        told << SheetsUnlessSaid(sheets, said) << " on the " << Utf16ToUtf8(printer)
             << WhereTheJobWent(port, job.file, named) << std::endl;
    });
    if (pictures) {
        RemoveEarlierPictures(*pictures, err);
        WritePictures(*job.written, *record, *pictured, *pictures, told);
    }
    told.flush();
    if (!named)
        throw Stop{kFailed, NameMovedOn(job.file)};
    return kPrinted;
}

int Run(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err, FILE* progress)
{
    try {
        HostOptions options;
        try {
            options = ParseArguments(arguments);
        } catch (const OptionError& error) {
            throw Stop{kBadCommandLine, error.what()};
        }
        if (options.help)
            return SayHelp(out, err);
        if (const std::optional<std::string> lost = RelativeNameLost(options))
            throw Stop{kFailed, *lost};
        CheckStandardInput(options);
        CheckMachineRoot();
        TellOfRunRoot(err);
        SweepLeftovers();
        const DriverModules modules;
        return Print(options, out, err, progress);
    } catch (const Stop& stop) {
        if (!stop.message.empty())
            err << "qxprint: " << FileSizeLimitMet().value_or(stop.message) << std::endl;
        return stop.status;
    } catch (const std::exception& error) {
        err << "qxprint: " << FileSizeLimitMet().value_or(error.what()) << std::endl;
        return kFailed;
    }
}

} // namespace

int RunPrintHost(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err, FILE* progress)
{
    const int status = Run(arguments, out, err, progress);
    // A job that ended without its pictures leaves no folder it made for them.
    RemoveFoldersLeftEmpty();
    // Whatever ended the job, a file it could not remove is told.
    const std::vector<std::string> left = LeftFilesInWords(qx::TakeTemporariesLeft());
    if (left.empty())
        return status;
    err << "qxprint: " << FilesLeftLines(left) << std::endl;
    return kFailed;
}

} // namespace qx::print
