// svcgen <source directory> <output file>: the resources of the printer-services module
// (strings, model records, dialog templates, bitmaps and service jobs) from their sources.
#include <fstream>
#include <iostream>
#include <utility>

#include "services/gen/resources.h"

// Exits with 2 for wrong arguments, 1 when reading or generating throws, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: svcgen <source directory> <output file>\n";
        return 2;
    }
    const std::filesystem::path sources = argv[1];
    try {
        using Reader = std::vector<qx::svcgen::Resource> (*)(const std::filesystem::path&);
        // The order of this table is the order of the resources handed to ResourceSource.
        const std::pair<Reader, const char*> kSources[] = {
            {qx::svcgen::ReadModelRecords, "models.txt"}, {qx::svcgen::ReadDialogs, "dialogs.txt"},
            {qx::svcgen::ReadBitmaps, "bitmaps.txt"}, {qx::svcgen::ReadJobs, "jobs.txt"}};
        std::vector<qx::svcgen::Resource> resources;
        for (const auto& [reader, file] : kSources) {
            auto read = reader(sources / file);
            resources.insert(resources.end(), read.begin(), read.end());
        }
        // The whole text is made before a file is opened for writing, so an error in a source
        // leaves an earlier output file as it was.
        const std::string source = qx::svcgen::ResourceSource(resources, qx::svcgen::ReadStrings(sources / "strings.txt"));
        const std::filesystem::path temporary = std::string(argv[2]) + ".tmp";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is renamed over the output.
        std::ofstream(temporary) << source;
        std::filesystem::rename(temporary, argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "svcgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
