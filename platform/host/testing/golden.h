// Test support: a picture compared with a stored golden PNG. Setting
// CLASSICS_UPDATE_GOLDEN=1 rewrites the golden file from the picture; on a
// difference the picture is written beside the build as NAME.actual.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/host.h"

namespace host::testing {

inline ::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& goldenPath) {
    if (std::getenv("CLASSICS_UPDATE_GOLDEN")) writePng(goldenPath, actual);
    Image want;
    if (!readPng(goldenPath, want)) return ::testing::AssertionFailure() << "no golden picture " << goldenPath;
    if (want.width == actual.width && want.height == actual.height && want.rgb == actual.rgb)
        return ::testing::AssertionSuccess();
    const std::string saved = std::string(CLASSICS_BINARY_DIR) + "/" +
                              std::filesystem::path(goldenPath).stem().string() + ".actual.png";
    writePng(saved, actual);
    size_t differ = 0;
    if (want.rgb.size() == actual.rgb.size())
        for (size_t i = 0; i < want.rgb.size(); ++i) differ += want.rgb[i] != actual.rgb[i];
    return ::testing::AssertionFailure() << "picture differs from " << goldenPath << " (" << actual.width << "x"
                                         << actual.height << ", " << differ << " bytes differ); see " << saved;
}

}  // namespace host::testing
