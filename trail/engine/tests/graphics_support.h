// Helpers of the picture, sprite and stage tests: cel sources made from
// pixels through the writers, a port that records what reaches it, and the
// layer's virtual clock.
#pragma once

#include <memory>
#include <vector>

#include "platform/win16/backend.h"
#include "platform/win16/testing.h"
#include "tools/tavikres/tavikres.h"
#include "trail/engine/celsource.h"
#include "trail/engine/port.h"

namespace trail::testing {

inline tavikres::Pixels solid(int w, int h, uint8_t v) {
    return tavikres::Pixels{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, v)};
}

// A cel group decoded from a CBMP made of these cels.
inline std::unique_ptr<CbmpCelGroup> celGroup(const std::vector<tavikres::Pixels>& cels) {
    ResourceBlock block(makeTag("CBMP"), 1, tavikres::makeCbmp(cels));
    return std::make_unique<CbmpCelGroup>(block, 1);
}

inline std::unique_ptr<RleCelSource> rleSource(const std::vector<tavikres::Pixels>& cels) {
    auto src = std::make_unique<RleCelSource>(std::make_unique<ResourceBlock>(makeTag("RLEA"), 1, tavikres::makeRlea(cels)));
    src->prepare();
    return src;
}

// A port that records every picture transfer (and passes it on when bound).
class RecordingPort : public WindowPort {
public:
    void drawPicture(Picture& picture, const Rect& src, const Rect& dst, int mode) override {
        copies.push_back(dst);
        if (dc) WindowPort::drawPicture(picture, src, dst, mode);
    }
    std::vector<Rect> copies;
};

inline uint8_t pixelAt(Picture& p, int x, int y) {
    uint8_t* px = p.lockPixels();
    uint8_t v = px[static_cast<size_t>(y) * p.rowLength + x];
    p.unlockPixels();
    return v;
}

// Moves the layer's virtual clock on by some milliseconds.
inline void advanceMs(uint64_t ms) {
    auto& b = win16::detail::backend();
    b.waitUntil(b.nowUs() + ms * 1000);
}

inline bool sameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace trail::testing
