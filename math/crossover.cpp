/*
 * Runs the animated picture shown before a level and hands over to that level's scene. CXovrScn
 * passes ticks and keys to its pane. The pane draws its sprite world until the falling figure
 * reports that it has fallen or key 27 arrives; both ways end in Finish, which posts the scene
 * change to the main window.
 */
#include "math/crossover.h"

#include "math/figures.h"
#include "math/levelmap.h"
#include "math/scenes.h"
#include "platform/crt/crt.h"

namespace frimble {

using namespace win16;

namespace {

// Both ends are included, so randomIn(50, 364) has 315 outcomes; b must not be below a.
int randomIn(int a, int b) { return a + crt::rand() % (b - a + 1); }

}  // namespace

CXoverPane::CXoverPane(CModule* owner) : CPane(owner, {0, 0, 512, 364}) {
    CreatePaneWindow("XOVERWINDOW", 0, 0, 512, 364, WS_CHILD | WS_BORDER, "Couldn't create the animation window");
    world_ = std::make_unique<CSpriteWorld>(window, rect, rect);
    backdrop_ = std::make_unique<CBlandBk>(183);
    world_->SetBackdrop(backdrop_.get());
    const int level = program().game ? program().game->level : 1;
    auto add = [&](CSpNS* figure, int x, int y, int id) {
        world_->Add(figure, nullptr, x, y, false, static_cast<int16_t>(id));
        figure->SetState(0, 0);
        return figure;
    };
    for (int i = 0; i < 5; ++i) {
        const int x = randomIn(0, 512), y = randomIn(50, 364);
        add(new CSpUp, x, y, 7000 + level);
    }
    // One draw serves all three figures, so they share an id.
    const int others = randomIn(7010, 7018);
    for (int i = 0; i < 3; ++i) {
        const int x = randomIn(0, 512), y = randomIn(50, 364);
        add(new CSpUp, x, y, others);
    }
    faller_ = static_cast<CSpDown*>(add(new CSpDown, 200, 0, 7050));
    Invalidate();
}

CXoverPane::~CXoverPane() {
    // The world was given a bare pointer to the backdrop, so it goes first.
    world_.reset();
    backdrop_.reset();
}

void CXoverPane::Step() {
    if (faller_ && faller_->fallen) Finish();
    else world_->DrawFast(nullptr, true, true);
}

void CXoverPane::Paint() {
    SetWaitCursor();
    world_->DrawFast(&rect, false, true);
}

void CXoverPane::Key(int key) {
    if (key == 27) Finish();
}

void CXoverPane::Finish() {
    // Posted once: the scene goes with the change.
    if (finished_) return;
    const int16_t map = MapForLevel(program().game ? program().game->level : 0);
    // Without a map nothing is posted and finished_ stays false, so a later call tries again.
    if (map) {
        PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneLevel, map);
        finished_ = true;
    }
    SetWaitCursor();
}

CXovrScn::CXovrScn(int16_t id) : CModule(id), pane_(this) {}

void CXovrScn::Tick() {
    // It moves on while the clock is stopped (the window minimised).
    pane_.Step();
}

void CXovrScn::Message(int code, int argument) {
    if (code == 4) pane_.Key(argument);
}

}  // namespace frimble
