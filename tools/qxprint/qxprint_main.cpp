// qxprint: prints PNG, PPM and text files, or the sample document, through the driver (see --help).
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/qxprint/print_host.h"

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return qx::print::RunPrintHost(arguments, std::cout, std::cerr, stderr);
}
