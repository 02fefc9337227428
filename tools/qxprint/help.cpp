#include "tools/qxprint/help.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/output/job_temporaries.h"
#include "tools/qxprint/output/refused_path.h"
#include "tools/qxprint/print_host.h"
#include "tools/qxprint/print_options.h"

namespace qx::print {
namespace {

std::filesystem::path TemporaryDirectory()
{
    const char* given = std::getenv("TMPDIR");
    return given != nullptr && *given != '\0' ? given : "/tmp";
}

// A machine root for the help alone while it lives: QX_ROOT names a new folder in the
// temporary directory, and both are as they were before once it goes.
class HelpRoot {
public:
    HelpRoot()
    {
        const std::filesystem::path temporary = TemporaryDirectory();
        std::string made = (temporary / "qxprint-help-XXXXXX").string();
        if (::mkdtemp(made.data()) == nullptr)
            throw std::runtime_error("cannot make a folder for the printers the help reads in " + Quoted(temporary) +
                                     ": " + WhyNotWritten(errno, temporary, "set TMPDIR to a folder of your own"));
        root_ = made;
        if (const char* given = std::getenv("QX_ROOT"))
            given_ = given;
        ::setenv("QX_ROOT", root_.c_str(), 1);
    }
    ~HelpRoot()
    {
        if (given_)
            ::setenv("QX_ROOT", given_->c_str(), 1);
        else
            ::unsetenv("QX_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    HelpRoot(const HelpRoot&) = delete;
    HelpRoot& operator=(const HelpRoot&) = delete;

private:
    std::filesystem::path root_;
    std::optional<std::string> given_;
};

ModelChoices ChoicesOf(Model model)
{
    const PrinterSetUp printer = SetUpPrinter(model);
    std::optional<ModelChoices> choices = printer.name.empty() ? std::nullopt : LoadModelChoices(printer.name);
    if (!choices)
        throw std::runtime_error(WhyNoPrinter(printer.refusal, "set TMPDIR to a folder on another disk"));
    return std::move(*choices);
}

} // namespace

int SayHelp(std::ostream& out, std::ostream& err)
{
    int status = kFailed;
    // Said as a whole job is told: an interrupt that comes before makes nothing, and one that
    // comes while it is said waits for the help's folder to go.
    TellJobWhole([&] {
        try {
            const HelpRoot root;
            const DriverModules modules;
            const std::string help = HelpText(ChoicesOf(Model::Qx7), ChoicesOf(Model::Qx5));
            out << help;
            status = kPrinted;
        } catch (const std::exception& failure) {
            err << "qxprint: " << failure.what() << std::endl;
        }
    });
    return status;
}

} // namespace qx::print
