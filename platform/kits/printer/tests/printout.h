// Test support: a printout opened with the poppler tools a user has:
// pdfinfo's report, and the first image of a PDF as pdfimages writes it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/datatool/testing.h"

namespace kits::printer::testing {

inline std::string PdfInfo(const std::filesystem::path& pdf) {
    return classics::testing::runCommand("pdfinfo " + pdf.string()).output;
}

// The first image's RGB bytes (pdfimages' P6 file, written beside `scratch`).
inline std::vector<uint8_t> PdfImage(const std::filesystem::path& pdf, const std::filesystem::path& scratch, int& width,
                                     int& height) {
    classics::testing::runCommand("pdfimages " + pdf.string() + " " + scratch.string());
    std::ifstream in(scratch.string() + "-000.ppm", std::ios::binary);
    const std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int maxval = 0, used = 0;
    width = height = 0;
    if (std::sscanf(s.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3) return {};
    return std::vector<uint8_t>(s.begin() + used + 1, s.end());
}

}  // namespace kits::printer::testing
