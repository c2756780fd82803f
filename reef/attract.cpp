// The attract sequence: the canned animations' frame player over the title,
// and the Reef Rulers pages with the rising banner.
#include "reef/attract.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "reef/animator.h"
#include "reef/bytes.h"
#include "reef/main.h"
#include "reef/rule.h"

namespace reef {

using namespace win16;

// Alternates between a canned animation (state 0) and a list page (state 1), one step per due
// AttractPhase call. AttractSetup has to run first to load the resources, and AttractKill releases
// them. Both displays draw into pBuff and collect rectangles of what changed, which are merged and
// then used to copy to the window. whichanim picks both the animation and the list, and a nonzero
// switchflag makes the next AttractPhase change state.
int whichanim = 0, currentframe = 0, lastframe = -1;
int switchflag = 0;

namespace {

struct ChannelRec {
    std::vector<ScoreRec> frames;
    RECT lastRect{0, 0, -1, -1};
    bool inUse = false;
};

constexpr int attractspeed = 100;
constexpr int kBannerFrames = 6;
constexpr int kFixedPictures = 5;
constexpr POINT16 kFixedAt[kFixedPictures] = {{150, 63}, {407, 266}, {0, 280}, {182, 275}, {251, 296}};
constexpr RECT kNoRect{0, 0, -1, -1};

HINSTANCE hAttInst;
HFONT hReefFont;
// Channels count from 1, so slot 0 stays unused.
std::array<ChannelRec, kChannels + 1> channels;
std::array<std::optional<CastRec>, kCastIds> cast;
std::array<IMAGE_LIST*, kPictureSets> sets{};
std::array<IMAGE_LIST*, kFixedPictures> fixedPics{};
int32_t nexttime = 0;
IMAGE_LIST* banner = nullptr;
bool rulers = false;  // the page has started (its banner loaded, when there is one)
int rulerFrame = 0;
POINT16 rulersPt{60, 330};
RECT rulerLastFrame = kNoRect;
bool holdRuler = false, heldOnce = false;
int32_t holdtick = 0;

int32_t Now() { return static_cast<int32_t>(GetTickCount()); }

// Leaves currentframe alone; callers that load another animation reset it themselves.
void CannedAnimQuit() {
    for (auto& c : channels) c = ChannelRec{};
    cast.fill(std::nullopt);
    for (IMAGE_LIST*& s : sets) {
        DisposeImages(s);
        s = nullptr;
    }
    for (IMAGE_LIST*& p : fixedPics) {
        DisposeImages(p);
        p = nullptr;
    }
    lastframe = -1;
}

// An unreadable channel is skipped. An unreadable cast list leaves the channels in use with
// nothing to draw, so the animation still lasts its frames.
void CannedAnimInit(int base) {
    CannedAnimQuit();
    for (int c = 1; c <= kChannels; ++c) {
        ChannelRec& ch = channels[static_cast<size_t>(c)];
        if (!ReadScoreList(ResourceBytes(hAttInst, base + 4001 + c), ch.frames)) continue;
        ch.inUse = true;
        ch.lastRect = kNoRect;
        // Each readable channel overwrites this, so the highest-numbered one sets the length: 140
        // records give 139.
        lastframe = static_cast<int>(ch.frames.size()) - 1;
    }
    // The fixed pictures load only in state 0, so callers set mainWndState to 0 before loading.
    if (mainWndState == 0)
        for (int i = 0; i < kFixedPictures; ++i) fixedPics[static_cast<size_t>(i)] = LoadImages(hAnimImgInst, 3200 + i, "IMAGE");
    std::vector<CastRec> records;
    if (!ReadCastList(ResourceBytes(hAttInst, base + 3000), records)) return;
    for (const CastRec& r : records) {
        cast[static_cast<size_t>(r.id)] = r;
        IMAGE_LIST*& set = sets[static_cast<size_t>(r.resid)];
        // Records with the same resid share one loaded set; a repeated id keeps the later record.
        if (!set) set = LoadImages(hAnimImgInst, 2000 + r.resid, "IMAGE");
    }
}

// Draws a picture with value 0 transparent; `area` receives where it went
// (right and bottom 1 when nothing was drawn).
void DrawAttractImage(const IMAGE_LIST* pictures, int frame, int x, int y, RECT& area, bool flipped) {
    area = {0, 0, 1, 1};
    if (!pictures || frame < 0 || frame >= pictures->count() || !pBuff) return;
    const IMAGE& m = pictures->image(frame);
    // In state 0 the point is the picture's centre, in state 1 its top left corner.
    if (mainWndState == 0) {
        x -= m.width / 2;
        y -= m.height / 2;
    }
    ImageToBuff(pBuff, pictures, frame, 0, 0, 0, 0, x, y, 0, flipped);
    // Flipping mirrors the offset: with width 100, rect.right 40 and offset 10, the shift is 100 -
    // 40 - 10 = 50 instead of 10.
    const int px = x + (flipped ? m.width - m.rect.right - m.offsetPnt.x : m.offsetPnt.x);
    const int py = y + m.offsetPnt.y;
    const RECT drawn{std::max(0, px), std::max(0, py), std::min(kClientWidth, px + m.width),
                     std::min(kClientHeight, py + m.height)};
    if (drawn.right > drawn.left && drawn.bottom > drawn.top) area = drawn;
}

void DrawFixed(int i) {
    const POINT16 at = kFixedAt[i];
    const IMAGE_LIST* p = fixedPics[static_cast<size_t>(i)];
    if (p && p->count() > 0) ImageToBuff(pBuff, p, 0, 0, 0, 0, 0, at.x, at.y, 0, false);
}

void DrawChannel(int c) {
    ChannelRec& ch = channels[static_cast<size_t>(c)];
    if (!ch.inUse) return;
    // The old place is listed before the early returns, so a channel that draws nothing now is
    // still erased from the window.
    AddRect(ch.lastRect);
    ch.lastRect = kNoRect;
    // A channel shorter than the animation is gone in the frames it lacks.
    if (currentframe >= static_cast<int>(ch.frames.size())) return;
    const ScoreRec& s = ch.frames[static_cast<size_t>(currentframe)];
    if (s.cast < 0 || s.cast >= kCastIds || !cast[static_cast<size_t>(s.cast)]) return;
    const CastRec& who = *cast[static_cast<size_t>(s.cast)];
    const IMAGE_LIST* set = sets[static_cast<size_t>(who.resid)];
    if (!set) return;
    RECT r;
    // A score point of 378, 277 becomes the centre 300, 200; a 100 by 60 picture then starts at
    // 250, 170.
    DrawAttractImage(set, who.frame, s.x - 78, s.y - 77, r, who.flipped);
    AddRect(r);
    ch.lastRect = r;
}

void AnimatorUpdate_2() {
    ClearRects(pBuff, screenImg, 0);
    // In these five frames channel 17 is drawn first and so lies behind fixed picture 0 and the
    // other channels.
    const bool late17 = currentframe >= 132 && currentframe <= 136;
    if (late17) DrawChannel(17);
    DrawFixed(0);
    for (int c = 1; c <= kChannels; ++c)
        if (!(late17 && c == 17)) DrawChannel(c);
    // Drawn after the channels to stay in front of them. DrawFixed adds no rectangle of its own.
    for (int i = 1; i < kFixedPictures; ++i) DrawFixed(i);
    MergeRects();
    if (hWndMain) {
        HDC dc = GetDC(hWndMain);
        DrawRects(dc, pBuff);
        ReleaseDC(hWndMain, dc);
    }
}

void ShowBackground() {
    LoadScreen();
    if (screenImg && pBuff) ImageToBuff(pBuff, screenImg, 0, 0, 0, 0, 0, 0, 0, -1, false);
    InitRects();
    if (hWndMain) InvalidateRect(hWndMain, nullptr, FALSE);
}

// Clearing rulers makes the next RulersStep start the page afresh, with the banner back at the
// bottom.
void ReleaseBanner() {
    DisposeImages(banner);
    banner = nullptr;
    rulers = false;
    holdRuler = heldOnce = false;
}

void DrawListImage(int list) {
    HDC dc = CreateDIBDC(pBuff);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, hReefFont);
    PrintRuler(dc, list, {30, 70, kClientWidth - 30, kClientHeight});
    // The font must be out of the DC before AttractKill can delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
}

void RulersStep() {
    const int32_t now = Now();
    // The hold is over. Since the state is still 1, the flag sends the next AttractPhase back to
    // the animation.
    if (holdRuler && now - holdtick >= 0) {
        ReleaseBanner();
        switchflag = 1;
        return;
    }
    nexttime = now + 100;
    if (!rulers) {
        // Without a banner picture the page still lasts its time.
        banner = LoadImages(hAnimImgInst, 3003, "IMAGE");
        rulers = true;
        rulerFrame = 0;
        rulersPt = {60, 330};
        rulerLastFrame = {0, 0, kClientWidth - 1, kClientHeight - 1};
        heldOnce = false;
    }
    rulerFrame = (rulerFrame + 1) % kBannerFrames;
    // From 330 in steps of 3, the banner passes 6 and stops at 3 after 109 steps; the next step
    // starts the hold.
    if (rulersPt.y > 5) {
        rulersPt.y = static_cast<int16_t>(rulersPt.y - 3);
    } else if (!heldOnce) {
        // heldOnce keeps later steps from pushing the deadline forward.
        heldOnce = holdRuler = true;
        holdtick = now + 4000;
    }
    ClearRects(pBuff, screenImg, 1);
    AddRect({0, 0, 1, 1});
    AddRect(rulerLastFrame);
    RECT r{0, 0, 1, 1};
    // An empty picture list gives frame -1, which DrawAttractImage turns down.
    if (banner) DrawAttractImage(banner, std::min(rulerFrame, banner->count() - 1), rulersPt.x, rulersPt.y, r, false);
    AddRect(r);
    rulerLastFrame = r;
    DrawListImage(whichanim);
    MergeRects();
    if (hWndMain) {
        HDC dc = GetDC(hWndMain);
        DrawRects(dc, pBuff);
        ReleaseDC(hWndMain, dc);
    }
}

}  // namespace

// Two records need 2 + 2 * 8 = 18 bytes. Ids and sets are unsigned, so the upper limits are enough
// to keep them valid as indices.
bool ReadCastList(std::span<const uint8_t> b, std::vector<CastRec>& out) {
    out.clear();
    if (b.size() < 2) return false;
    const size_t count = getLe16(b.data());
    if (b.size() < 2 + count * 8) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = b.data() + 2 + i * 8;
        CastRec r{getLe16(p), getLe16(p + 2), getLe16(p + 4), getLe16(p + 6) != 0};
        if (r.id < kCastIds && r.resid < kPictureSets) out.push_back(r);
    }
    return true;
}

// Zero records count as damaged, so a channel in use has at least one frame. Positions are signed
// and may lie left of or above the window.
bool ReadScoreList(std::span<const uint8_t> b, std::vector<ScoreRec>& out) {
    out.clear();
    if (b.size() < 2) return false;
    const size_t count = getLe16(b.data());
    if (count == 0 || b.size() < 2 + count * 6) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = b.data() + 2 + i * 6;
        out.push_back({getLe16(p), getLeInt(p + 2), getLeInt(p + 4)});
    }
    return true;
}

bool ChannelInUse(int c) { return c >= 1 && c <= kChannels && channels[static_cast<size_t>(c)].inUse; }
int RulerBannerY() { return rulers ? rulersPt.y : -1; }

void AttractSetup(int mode, int list) {
    if (!hReefFont) hReefFont = CreateFont(20, 0, 0, 0, 700, 0, 0, 0, 0, 4, 0, 2, 0x20, "Arial");
    InitRects();
    // Win16 LoadLibrary reports failure as a small number, so such a handle is tried again at the
    // next setup.
    if (hAttInst.value <= 32) hAttInst = LoadLibrary("ATTRES.DLL");
    mainWndState = 0;
    ReleaseBanner();
    if (mode == 1) {
        whichanim = std::clamp(list, 0, 2);
        // With state 0 set above, this makes the first AttractPhase open the list page, which also
        // shows the background.
        switchflag = 1;
    } else {
        whichanim = 0;
        switchflag = 0;
        ShowBackground();
    }
    CannedAnimInit(whichanim * 100);
    currentframe = 0;
    nexttime = Now();
}

void AttractKill() {
    CannedAnimQuit();
    ReleaseBanner();
    InitRects();
    if (hAttInst.value > 32) FreeLibrary(hAttInst);
    hAttInst = HINSTANCE{};
    if (hReefFont) DeleteObject(hReefFont);
    hReefFont = HFONT{};
}

void AttractPhase() {
    if (switchflag) {
        // A flag above 1 leads to the animation from either state; 1 just toggles.
        if (mainWndState == 1 || switchflag > 1) {
            switchflag = 0;
            mainWndState = 0;
            ShowBackground();
            currentframe = 0;
        } else {
            switchflag = 0;
            mainWndState = 1;
            ShowBackground();
            nexttime = Now();
        }
    }
    if (Now() - nexttime < 0) return;
    if (mainWndState == 1) return RulersStep();
    // Counted from now, so a late call draws one frame and does not catch up.
    nexttime = Now() + attractspeed;
    AnimatorUpdate_2();
    if (++currentframe > lastframe) {
        // Advanced before the page shows: after animation 0 come list 1 and then animation 1. With
        // no readable channel lastframe is -1, and this happens after one step.
        whichanim = (whichanim + 1) % 3;
        CannedAnimInit(whichanim * 100);
        currentframe = 0;
        switchflag = 1;
    }
}

// Shows the list's page at once: state 0 with the flag set makes AttractPhase enter state 1 and
// draw its first step in the same call.
void ShowHiScorePhase(int list) {
    list = std::clamp(list, 0, 2);
    ReleaseBanner();
    if (whichanim != list) {
        whichanim = list;
        const int state = mainWndState;
        // State 0 is needed during the load, or the fixed pictures would be missing when the
        // animation follows the page.
        mainWndState = 0;
        CannedAnimInit(whichanim * 100);
        mainWndState = state;
        currentframe = 0;
    }
    mainWndState = 0;
    switchflag = 1;
    AttractPhase();
}

}  // namespace reef
