// qxsample OUT.(ppm|png): writes the bundled sample image.
#include <exception>
#include <iostream>
#include <string>

#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/document/images/sample_image.h"

int main(int argc, char** argv)
{
    // The one argument is the file to write; an option (--help, say) is none.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: qxsample OUT.(ppm|png)\n";
        return 1;
    }
    try {
        const qx::print::RgbImage image = qx::print::SampleImage();
        const std::string out = argv[1];
        if (out.ends_with(".png"))
            qx::print::WritePng(out, image.width, image.height, 3, image.rgb);
        else
            qx::print::WritePpm(out, image);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "qxsample: " << error.what() << "\n";
        return 1;
    }
}
