// The fish window: binds the reef's records to the animator's objects.
#include <algorithm>

#include "reef/animator.h"
#include "reef/reefmgr.h"

namespace reef {

using namespace win16;

namespace {
// Settles for the creature logic whether fish touch each other or ink, using drawn rectangles
// where objects exist and reef distances where they don't.
bool HasObject(const FISH_DATA& f) { return f.animinfo && f.animinfo != kBackgroundObject; }
}  // namespace

POINT16 ReefToScreen(POINT16 p) {
    const int s = current_screen < 9 ? current_screen : 0;
    return {static_cast<int16_t>(p.x - (s % 3) * kScreenWidth), static_cast<int16_t>(p.y - (s / 3) * kScreenHeight)};
}

bool CanAttack(int a, int b) {
    const FISH_DATA& fa = fish[static_cast<size_t>(a)];
    const FISH_DATA& fb = fish[static_cast<size_t>(b)];
    // The player and fish working on a spot skip the contact test.
    if (a == 0 || (fa.status & kAtSpot)) return true;
    if (HasObject(fa) && HasObject(fb)) {
        const POINT16 p = ReefToScreen(fa.where);
        const RECT r = fb.animinfo->nw.rect;
        // Two pixels of slack on each side let a near touch count.
        return p.x >= r.left - 2 && p.x < r.right + 2 && p.y >= r.top - 2 && p.y < r.bottom + 2;
    }
    return Distance(fa.where, fb.where) < 25;
}

bool Inked(int a, int b) {
    const FISH_DATA& fb = fish[static_cast<size_t>(b)];
    if (fb.animinfo == kBackgroundObject) return false;
    // With nothing drawn there is no cloud to meet, so a radius of 100 stands in.
    if (!fb.animinfo) return Distance(fish[static_cast<size_t>(a)].where, fb.where) <= 100;
    for (const Object& o : animobjects) {
        if (!o.inuse || o.killflag || o.shapetype != kInkCloud) continue;
        const RECT& r = o.nw.rect;
        const RECT& f = fb.animinfo->nw.rect;
        // Touching edges count as overlap; one live cloud is enough.
        if (r.left <= f.right && f.left <= r.right && r.top <= f.bottom && f.top <= r.bottom) return true;
    }
    return false;
}

}  // namespace reef
