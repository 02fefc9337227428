// qxprint [--model QX7|QX5] [--out DIR] [--png-pages DIR] image.(png|ppm)
// Prints the image as one page through the driver and tells where the job file is.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/qxprint/job_copy.h"
#include "tools/qxprint/page_printer.h"
#include "tools/qxprint/plane_pngs.h"
#include "tools/qxprint/rgb_image.h"

namespace {

struct Options {
    qx::print::Model model = qx::print::Model::Qx7;
    std::optional<std::filesystem::path> outDirectory;
    std::optional<std::filesystem::path> pngDirectory;
    std::filesystem::path image;
};

constexpr char kUsage[] = "usage: qxprint [--model QX7|QX5] [--out DIR] [--png-pages DIR] image.(png|ppm)\n";

std::optional<Options> ParseArguments(int argc, char** argv)
{
    Options options;
    bool haveImage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--model" && hasValue) {
            const std::string_view model = argv[++i];
            if (model != "QX7" && model != "QX5")
                return std::nullopt;
            options.model = model == "QX7" ? qx::print::Model::Qx7 : qx::print::Model::Qx5;
        } else if (arg == "--out" && hasValue) {
            options.outDirectory = argv[++i];
        } else if (arg == "--png-pages" && hasValue) {
            options.pngDirectory = argv[++i];
        } else if (!arg.starts_with("--") && !haveImage) {
            options.image = arg;
            haveImage = true;
        } else {
            return std::nullopt;
        }
    }
    return haveImage ? std::optional(options) : std::nullopt;
}

int Run(const Options& options)
{
    const qx::print::RgbImage image = qx::print::ReadImage(options.image);
    const qx::print::PrintResult result = qx::print::PrintImage(image, options.model);
    if (result.status < 0 || result.jobFile.empty()) {
        std::cerr << "qxprint: the job failed with status " << result.status;
        if (result.spoolerError != 0)
            std::cerr << " (spooler error " << result.spoolerError << ")";
        std::cerr << "\n";
        return 1;
    }
    std::filesystem::path jobFile = result.jobFile;
    if (options.outDirectory)
        jobFile = qx::print::CopyJobFile(jobFile, *options.outDirectory);
    std::cout << "Job file: " << jobFile.string() << "\n";
    if (options.pngDirectory)
        for (const auto& png : qx::print::WritePlanePngs(jobFile, result.planeRowBytes, *options.pngDirectory))
            std::cout << "Plane image: " << png.string() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 1;
    }
    try {
        return Run(*options);
    } catch (const std::exception& error) {
        std::cerr << "qxprint: " << error.what() << "\n";
        return 1;
    }
}
