// qxprint: prints PNG, PPM and text files, or the sample document, through the driver (see --help).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/qxprint/output/job_temporaries.h"
#include "tools/qxprint/print_host.h"
#include "tools/qxprint/telling/file_size_limit.h"

int main(int argc, char** argv)
{
    qx::print::RemoveTemporariesWhenInterrupted();
    // A reader that goes away (a pipe's, a FIFO port's) makes the writes fail, which the host
    // reports and cleans up after, rather than ending the process mid-job.
    std::signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit fails too, and the job that stops there names the limit.
    qx::print::NoteWritesPastFileSizeLimit();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const int status = qx::print::RunPrintHost(arguments, std::cout, std::cerr, stderr);
    qx::print::EndUnlessInterrupted();
    return status;
}
