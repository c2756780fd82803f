// The demo data of the end of a game: the three newspaper front pages, the
// conversations about the outcome that run before them, and the high-score
// page.
#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"

namespace tavikdata {

using tavikres::Pixels;
using tavikres::TreeRecordDef;
using trail::makeTag;

namespace {

// A plain page with a heading, so the list drawn over it reads well.
Pixels highScorePage() {
    Pixels p{600, 400, std::vector<uint8_t>(600 * 400, artColour(235, 220, 180))};
    frameRect(p, 10, 10, 580, 380, artColour(120, 80, 40), 4);
    const std::string heading = "THE TRAIL - 35500";
    drawText(p, 300 - textWidth(heading, 3) / 2, 22, heading, artColour(120, 80, 40), 3);
    return p;
}

// A front page: a masthead and a headline that names the outcome.
Pixels frontPage(int outcome) {
    static const char* const kHeadlines[3] = {"STAMPEDER GOES HOME", "STAMPEDER BACK FROM THE NORTH",
                                              "STAMPEDER STRIKES IT RICH"};
    Pixels p{394, 252, std::vector<uint8_t>(394 * 252, artColour(240, 240, 230))};
    frameRect(p, 0, 0, 394, 252, artColour(40, 40, 40), 3);
    drawText(p, 12, 12, "THE FRONTIER NEWS - " + std::to_string(35800 + outcome), artColour(0, 0, 0), 2);
    fillRect(p, 8, 34, 378, 3, artColour(0, 0, 0));
    drawText(p, 12, 48, kHeadlines[outcome], artColour(150, 0, 0), 2);
    for (int line = 0; line < 9; ++line) fillRect(p, 12, 80 + 18 * line, 370 - 30 * (line % 3), 6, artColour(140, 140, 140));
    return p;
}

std::vector<TreeRecordDef> outcomeTree(const std::string& text) {
    const TreeRecordDef end = tavikres::treeMarker();
    return {end, {0, {}, {}, 0, text}, {1, {3, 0, 0}, {}, 0, "Read the paper."}, end, end};
}

}  // namespace

void addEndGame(tavikres::LibraryWriter& library, uint16_t /*edition*/) {
    library.add(makeTag("CBMP"), 35500, tavikres::makeCbmp({highScorePage()}));
    static const char* const kTalks[3] = {
        "You never reached the gold fields. The folks at home want to hear all about it anyway.",
        "You are home again, with a little gold and a lot of stories.",
        "You are home again, and rich! The newspaper wants your story.",
    };
    for (int outcome = 0; outcome < 3; ++outcome) {
        const auto id = static_cast<uint16_t>(35800 + outcome);
        library.add(makeTag("CBMP"), id, tavikres::makeCbmp({frontPage(outcome)}));
        library.add(makeTag("CONV"), id, tavikres::makeConv(21, 38040, 38040, {{id, {}}}));
        library.add(makeTag("TREE"), id, tavikres::makeTree(outcomeTree(kTalks[outcome])));
    }
}

}  // namespace tavikdata
