// The scripted figures of the title, intro, crossover and hi-score panes:
// figures that play their sequences by a state and a parameter the pane
// sets, walk towards a target without a map, or follow a list of waypoints.
#pragma once

#include <cstdint>

#include "math/sprite.h"
#include "math/spriteworld.h"

namespace frimble {

// A waypoint {y, x}; a list ends at x = 32000.
struct Waypoint {
    int y, x;
};
constexpr int kEndOfWaypoints = 32000;

// States of a scripted figure.
enum FigureState : int {
    kFigureIdle = 1,
    kFigureNextWaypoint = 2,
    kFigureWait = 3,
    kFigureWalk = 4,
    kFigureAnimate = 5,
    kFigureShow = 7,
    kFigureHide = 8,
    kFigurePlay = 9,
    kFigureNextWords = 11,
};

class CSpNS : public CSprite {
public:
    int TestMove(int) override { return 0; }
    void Update() override;
    void MarkMap() override {}
    int Click(int, int, int) override { return 0; }
    // Records the rectangles and, when due, plays the sequence parameter.
    virtual void Animate();
    // The script's hand: a state and the sequence parameter it works with.
    void SetState(int s, int parameter) {
        state = s;
        this->parameter = parameter;
    }
    // Starts sequence n from its first frame even when it is playing.
    void Replay(int n);

    const Waypoint* waypoints = nullptr;
    int state = 0;
    int nextState = 0;
    int parameter = 0;
    int32_t timer = 0;
    int waypoint = 0;

protected:
    // One step towards the target, playing the heading's sequence; true
    // once the figure stands on it.
    bool WalkStep();
    // Waits for the timer, then takes the next state.
    void WaitStep();
};

// A still picture figure: 7 shows it playing the parameter, 8 hides it, 9
// plays the parameter again from its start.
class CSpStaticSet : public CSpNS {
public:
    void Update() override;
    // The point lies within the figure's bounds, edges included.
    bool ContainsPoint(int px, int py) const {
        return px >= bounds.left && px <= bounds.right && py >= bounds.top && py <= bounds.bottom;
    }
};

// A button of the title and the intro: parameter 0 up, 1 pressed; it stands
// still on its look.
class CSpButton : public CSpStaticSet {
public:
    void Update() override;
};

// The narration: each sequence of its set is a sentence; 11 moves to the
// next one (idle after the last).
class CSpWords : public CSpNS {
public:
    void Update() override;
};

// The hi-score pane's holiday figures: shown on their first look.
class CSpOneCell : public CSpNS {
public:
    void Update() override;
};

// The hi-score pane's stars: each starts after its own random pause, then
// plays its loop.
class CSpTwinkle : public CSpNS {
public:
    void Update() override;
};

// The crossover: risers walk up out of the picture and start again at the
// bottom; the faller walks down once and marks that it has fallen.
class CSpUp : public CSpNS {
public:
    void Update() override;
};
class CSpDown : public CSpNS {
public:
    void Update() override;
    bool fallen = false;
};

// The intro's opening: the chomple walks its path, the frimble follows once
// the chomple has passed four waypoints, the newspaper shows for a while.
class CSpChomple : public CSpNS {
public:
    CSpChomple();
    void Update() override;
};
class CSpIntroFrim : public CSpNS {
public:
    CSpIntroFrim();
    void Update() override;
    CSpNS* partner = nullptr;
};
class CSpNewspaper : public CSpNS {
public:
    void Update() override;
};

// Adds a scripted figure of cel set `id` at (x, y) in `state` with
// `parameter`; null (and the figure deleted) when the world has no slot
// for it.
template <class Figure>
Figure* AddFigure(CSpriteWorld& world, int id, int x, int y, int state, int parameter, bool mirrored = false) {
    auto* f = new Figure;
    world.Add(f, nullptr, x, y, mirrored, static_cast<int16_t>(id));
    if (!f->added) {
        delete f;
        return nullptr;
    }
    f->SetState(state, parameter);
    return f;
}

}  // namespace frimble
