/*
 * Runs scripted sprites as small state machines that move one step per call to Update. CSpNS
 * handles the shared states; the other classes catch the ones they treat differently and either
 * pass the rest to it or just save the sprite's state. A pause is carried by timer and nextState,
 * the sequence to play by parameter and the place in a path by waypoint. One intro figure also
 * reads its partner's waypoint count to know when to start, and later writes the partner's state
 * and parameter.
 */
#include "math/figures.h"

#include <climits>
#include <cstdlib>

#include "platform/crt/crt.h"

namespace frimble {

namespace {

// The intro's paths, {y, x}.
constexpr Waypoint kChomplePath[] = {{276, 350}, {74, 350}, {74, 416}, {180, 416}, {180, 224}, {0, kEndOfWaypoints}};
// The second {110, 220} is reached at once, since WalkStep returns true on a target the figure
// already stands on. It moves the waypoint count from 3 to 4, and the cases in
// CSpIntroFrim::Update depend on that numbering.
constexpr Waypoint kFrimPath[] = {{56, 230},  {28, 150},  {110, 220}, {110, 220},
                                  {110, 280}, {68, 531},  {0, kEndOfWaypoints}};

void playSound(int16_t id, int priority) {
    if (gSpriteHooks.playSound) gSpriteHooks.playSound(id, priority);
}

}  // namespace

// Half of INT_MIN can still pass through std::abs, which INT_MIN itself cannot. Clearing nextTime
// makes the figure due at once instead of after the old frame's delay.
void CSpNS::Replay(int n) {
    sequence = INT_MIN / 2;  // no sequence: the next one starts from its first frame
    nextTime = 0;
    SetSequence(n);
}

void CSpNS::Animate() {
    SaveState();
    if (SpriteClock() >= nextTime) SetSequence(parameter);
}

bool CSpNS::WalkStep() {
    SaveState();
    if (x == targetX && y == targetY) return true;
    if (SpriteClock() < nextTime) return false;
    const int dx = targetX - x, dy = targetY - y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    // The slope picks one of five directions and the sign tells right from left. A target 10 right
    // and 15 up has 15 <= 2 * 10, so heading 2; 10 right and 30 up is steeper and gives 1, which
    // has no negative form.
    if (ady <= adx) heading = dx > 0 ? 3 : -3;
    else if (ady <= 2 * adx) heading = dy < 0 ? (dx > 0 ? 2 : -2) : (dx > 0 ? 4 : -4);
    else heading = dy < 0 ? 1 : (dx >= 0 ? 5 : -5);
    SetSequence(heading);
    int sx = 0, sy = 0;
    if (const FrameEntry* f = frameAt(frame)) {
        sx = mirrored ? -f->dx : f->dx;
        sy = f->dy;
    }
    // A set without a step still arrives.
    if (!sx && !sy) sx = dx, sy = dy;
    // Each axis is cut to the distance left, so the figure lands exactly on its target: with 5 to
    // go and a stride of 8 it moves 5. Otherwise it could step past, and the equality test that
    // ends the walk would fail.
    if (std::abs(dx) <= std::abs(sx)) sx = dx;
    if (std::abs(dy) <= std::abs(sy)) sy = dy;
    MoveBy(sx, sy);
    layer = y;
    return x == targetX && y == targetY;
}

// The comparison is strict: a timer of clock + 50 lets go only once the clock has passed that
// value.
void CSpNS::WaitStep() {
    SaveState();
    if (timer < SpriteClock()) state = nextState;
}

// The shared states of every scripted figure.
void CSpNS::Update() {
    switch (state) {
        case kFigureNextWaypoint: {
            const Waypoint* w = waypoints ? &waypoints[waypoint] : nullptr;
            if (!w || w->x == kEndOfWaypoints) {
                Hide();
                state = kFigureIdle;
                break;
            }
            // Counted before the leg starts, so until the next target is taken, waypoint is the
            // 1-based number of the point being walked to or just reached. CSpIntroFrim relies on
            // this for itself and its partner.
            ++waypoint;
            SetTarget(w->x, w->y);
            state = kFigureWalk;
            break;
        }
        case kFigureWait:
            WaitStep();
            break;
        case kFigureWalk:
            if (WalkStep()) state = kFigureNextWaypoint;
            break;
        case kFigureAnimate:
            Animate();
            break;
        case kFigureShow:
            Show();
            SetSequence(parameter);
            state = kFigureAnimate;
            break;
        case kFigureHide:
            Hide();
            state = kFigureIdle;
            break;
        case kFigurePlay:
            Replay(parameter);
            state = kFigureAnimate;
            break;
        default:
            SaveState();
            break;
    }
}

void CSpStaticSet::Update() {
    switch (state) {
        case kFigureShow:
            Show();
            Replay(parameter);
            state = kFigureAnimate;
            break;
        default:
            CSpNS::Update();
            break;
    }
}

// Once the look is set, the default branch never calls Animate, so the frame stays put. A new
// parameter takes effect only together with kFigurePlay or kFigureShow.
void CSpButton::Update() {
    switch (state) {
        case kFigureShow:
            Show();
            [[fallthrough]];
        case kFigurePlay:
            Replay(parameter);
            state = kFigureAnimate;
            break;
        default:
            SaveState();  // it stands on its look
            break;
    }
}

void CSpWords::Update() {
    switch (state) {
        case kFigureShow:
            Show();
            Replay(0);
            state = kFigureAnimate;
            break;
        case kFigureNextWords: {
            // With four sequences, 2 leads to 3, but from 3 the next would be 4, which fails the
            // size test and leaves the figure idle. A missing slot or one without tables ends the
            // same way.
            const int next = std::abs(sequence) + 1;
            if (slot && slot->hasTables && next < static_cast<int>(slot->tables.sequences.size())) {
                // Animate plays parameter, so it must follow the new sentence or the old one would
                // return.
                parameter = next;
                Replay(next);
                state = kFigureAnimate;
            } else {
                state = kFigureIdle;
            }
            break;
        }
        default:
            CSpNS::Update();
            break;
    }
}

void CSpOneCell::Update() {
    switch (state) {
        case kFigureShow:
            Show();
            [[fallthrough]];
        case 0:
            Replay(0);
            state = kFigureIdle;
            break;
        default:
            SaveState();
            break;
    }
}

void CSpTwinkle::Update() {
    switch (state) {
        case 0:
            // The division comes before the factor 10, so waits are multiples of 10 ticks: a draw
            // of 16384 gives 100, then 1000.
            timer = SpriteClock() + 10 * (crt::rand() * 200 / 32768);
            parameter = 0;
            Replay(0);
            nextState = kFigureShow;
            state = kFigureWait;
            break;
        case kFigureShow:
            Show();
            state = kFigureAnimate;
            break;
        default:
            CSpNS::Update();
            break;
    }
}

void CSpUp::Update() {
    switch (state) {
        case 0:
            state = kFigureShow;
            break;
        case kFigureShow:
            Show();
            SetTarget(x, -10);
            WalkStep();
            state = kFigureWalk;
            break;
        case kFigureWalk:
            if (WalkStep()) state = kFigureNextWaypoint;
            break;
        // This state is the wrap here and reads no path: from y = -10 the figure moves by 390 to
        // 380 and climbs again.
        case kFigureNextWaypoint:
            MoveBy(0, 380 - y);
            SetTarget(x, -10);
            dirty = true;
            state = kFigureWalk;
            break;
        default:
            SaveState();
            break;
    }
}

void CSpDown::Update() {
    switch (state) {
        case 0:
            fallen = false;
            state = kFigureShow;
            break;
        case kFigureShow:
            Show();
            WalkStep();
            SetTarget(x, 380);
            state = kFigureWalk;
            break;
        case kFigureWalk:
            if (WalkStep()) state = kFigureNextWaypoint;
            break;
        // The flag goes up on the jump back to the top and stays up through later falls; in this
        // class only state 0 clears it.
        case kFigureNextWaypoint:
            MoveBy(0, -10 - y);
            SetTarget(x, 380);
            dirty = true;
            fallen = true;
            state = kFigureWalk;
            break;
        default:
            SaveState();
            break;
    }
}

CSpChomple::CSpChomple() { waypoints = kChomplePath; }

// Waits 50 ticks, shows itself and walks its path with a pause of 50 ticks
// before each leg; at the end it stays, animating.
void CSpChomple::Update() {
    switch (state) {
        case 0:
            timer = SpriteClock() + 50;
            nextState = kFigureShow;
            state = kFigureWait;
            break;
        case kFigureShow:
            Show();
            SetSequence(0);
            timer = SpriteClock() + 50;
            nextState = kFigureNextWaypoint;
            state = kFigureWait;
            break;
        case kFigureWalk:
            if (WalkStep()) {
                timer = SpriteClock() + 50;
                nextState = kFigureNextWaypoint;
                state = kFigureWait;
                SetSequence(0);
            }
            break;
        // The end is caught before the shared code, which would hide the figure. Parameter 0 keeps
        // it playing the sequence it also uses in its pauses.
        case kFigureNextWaypoint:
            if (waypoints[waypoint].x == kEndOfWaypoints) {
                parameter = 0;
                state = kFigureAnimate;
                break;
            }
            CSpNS::Update();
            break;
        default:
            CSpNS::Update();
            break;
    }
}

CSpIntroFrim::CSpIntroFrim() { waypoints = kFrimPath; }

void CSpIntroFrim::Update() {
    switch (state) {
        case 0:
            SaveState();
            // The partner's count passes 4 when it takes its fifth target, so this figure sets out
            // as the partner begins its last leg. Without a partner it stays in state 0.
            if (partner && partner->waypoint > 4) {
                Show();
                playSound(500, soundPriority);
                SetSequence(0);
                state = kFigureNextWaypoint;
            }
            break;
        case kFigureWalk:
            if (!WalkStep()) break;
            // What follows each waypoint reached.
            switch (waypoint) {
                case 4:
                    playSound(501, soundPriority);
                    Replay(9);
                    parameter = 9;
                    timer = SpriteClock() + 70;
                    nextState = kFigureNextWaypoint;
                    state = kFigureWait;
                    // This replaces whatever state the partner is in, even a walk; its next Update
                    // replays sequence 6.
                    if (partner) {
                        partner->parameter = 6;
                        partner->state = kFigurePlay;
                    }
                    return;
                case 5:
                    playSound(1113, soundPriority);
                    timer = SpriteClock() + 100;
                    nextState = kFigureNextWaypoint;
                    state = kFigureWait;
                    return;
                case 6:
                    playSound(1112, soundPriority);
                    Replay(10);
                    timer = SpriteClock() + 100;
                    nextState = kFigureNextWaypoint;
                    state = kFigureWait;
                    return;
                default:
                    break;
            }
            state = kFigureNextWaypoint;
            break;
        case kFigureWait:
            // The shared wait would freeze the frame; here the current sequence plays on, except
            // sequence 0.
            if (sequence != 0 && SpriteClock() >= nextTime) SetSequence(std::abs(sequence));
            WaitStep();
            break;
        case kFigureNextWaypoint:
            if (waypoints[waypoint].x == kEndOfWaypoints) playSound(1027, soundPriority);
            CSpNS::Update();
            break;
        default:
            CSpNS::Update();
            break;
    }
}

// Shows itself playing its sequence 1 for 500 ticks, then hides and idles.
void CSpNewspaper::Update() {
    switch (state) {
        case 0:
            Show();
            Replay(1);
            parameter = 1;
            timer = SpriteClock() + 500;
            nextState = kFigureHide;
            state = kFigureWait;
            break;
        case kFigureWait:
            Animate();
            WaitStep();
            break;
        default:
            CSpNS::Update();
            break;
    }
}

}  // namespace frimble
