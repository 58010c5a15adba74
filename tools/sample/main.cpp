// make_sample OUT.BMP: writes the sample picture as a 24-bit BMP file.
#include <cstdio>

#include "tools/bmpgen/BmpWriter.h"
#include "tools/sample/SamplePicture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.BMP\n", argv[0]);
        return 2;
    }
    if (!bmpgen::WriteRgb24(argv[1], sample::kWidth, sample::kHeight, sample::ColourAt)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
