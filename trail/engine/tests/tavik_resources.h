// Test support: the trail game's own resources (its resource script compiled
// as the build compiles it) registered with the layer, and a part of the
// layer's screen as a picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"
#include "tools/rc/rc.h"

namespace trail::testing {

// The compiled script, kept for the whole test program: the layer's table
// points into it.
inline const std::vector<win16::ResourceEntry>& tavikResourceEntries() {
    static const std::vector<win16::ResourceEntry> entries = [] {
        std::string error;
        tools::rc::Options options;
        options.includeDirs.push_back(std::string(CLASSICS_BINARY_DIR) + "/trail/engine/rcfiles");
        auto result = tools::rc::compileFile(std::string(CLASSICS_SOURCE_DIR) + "/trail/engine/tavik.rc", options, error);
        EXPECT_TRUE(result) << error;
        return result ? result->resources : std::vector<win16::ResourceEntry>{};
    }();
    return entries;
}

// Registers the game's resources as the program's (after useVirtualBackend).
inline void registerTavikResources() {
    static const std::vector<win16::CompiledResource> table = [] {
        std::vector<win16::CompiledResource> t;
        for (const auto& e : tavikResourceEntries())
            t.push_back({e.type.number, e.type.isName() ? e.type.name.c_str() : nullptr, e.name.number,
                         e.name.isName() ? e.name.name.c_str() : nullptr, e.flags, e.bytes.data(),
                         static_cast<uint32_t>(e.bytes.size())});
        return t;
    }();
    win16::registerProgramResources(table.data(), table.size());
}

// A rectangle of the layer's screen in its colours.
inline host::Image screenPart(const win16::RECT& r) {
    const host::Screen& s = win16::test::screen();
    host::Image image;
    image.width = r.right - r.left;
    image.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const host::Rgb& c = s.palette[s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + x]];
            image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
        }
    return image;
}

}  // namespace trail::testing
