// The picture puzzle's board: its own input loop over the darkened view,
// pieces carried as the mouse cursor, joined into groups, flown home by
// the Help button, and the finished picture's animation.
#include "exhibit/game/puzzle.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/transition.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/routines.h"

namespace exhibit {

// Runs a modal board on which pieces are dragged until their displacements agree. Each piece has a
// home rectangle and a displacement from it; displacements live in the caller's record, the rest
// in the single global g, so one board runs at a time. PuzzleBoard fills g and loops: pickUp hides
// a piece and makes it the cursor, drop writes its new displacement and tries to join it, and
// giveHint moves one by a flight. Drawing goes to the stage page, whole by drawBoard or in part by
// drawChanges, and show then brings it to the screen.
std::vector<PuzzleRecord*> ModulePuzzles;

namespace {

// Board::held carries two kinds of value: a piece number below this, or this plus a group slot, so
// 103 is the group in slot 3. Piece numbers have to stay under it.
constexpr int kHeldGroup = 100;
constexpr uint16_t kFramePalette = 0x2000;
constexpr uint16_t kLabelColour = 0x5F5F;
constexpr int16_t kSnapSound = 32013, kSolvedSound = 32011;
const ScreenRect kScreen{0, 0, 320, 200};

int16_t s16(int v) { return static_cast<int16_t>(v); }
bool samePoint(ScreenPoint a, ScreenPoint b) { return a.x == b.x && a.y == b.y; }
bool atHome(ScreenPoint p) { return p.x == 0 && p.y == 0; }
// Two displacements that lie almost correctly side by side.
bool close(ScreenPoint a, ScreenPoint b) { return std::abs(a.x - b.x) < 10 && std::abs(a.y - b.y) < 10; }
bool overlap(const ScreenRect& a, const ScreenRect& b) {
    ScreenRect i;
    IntersectRect(a, b, i);
    return !EmptyRect(i);
}
ScreenRect moved(ScreenRect r, ScreenPoint by) {
    OffsetRect(r, by.x, by.y);
    return r;
}

// A slot in Board::groups. Slots are reused once freed, and a group is known by its slot number,
// so groups must not be shifted to fill a gap.
struct Group {
    bool used = false;
    std::vector<int> members;
};

// All state of the open board. For a piece k, group[k] is its slot or -1 and must agree with that
// slot's members; current[k] is home[k] moved by the record's offset; order runs from the lowest
// piece to the topmost and holds each piece once. The handles base and under.picture are owned
// here and freed when PuzzleBoard ends.
struct Board {
    PuzzleRecord* record = nullptr;
    Handle set = 0;
    int n = 0;
    std::array<int, kMaxPuzzlePieces> group{};
    std::array<Group, kMaxPuzzleGroups> groups{};
    int groupsUsed = 0;
    std::vector<int> order;
    std::array<ScreenRect, kMaxPuzzlePieces> home{}, current{};
    std::array<bool, kMaxPuzzlePieces> visible{};
    int held = -1;
    // The top left corner of the carried thing minus the mouse position at the press, so adding a
    // later mouse position gives the corner's new place.
    ScreenPoint grab;
    Handle base = 0;  // the board's place on the stage before any piece (no background frame)
    // The board drawn without its pieces (background or view, and buttons)
    // as it was last drawn whole, and the buttons it shows: a change is
    // redrawn on a copy of it.
    struct Under {
        Handle picture = 0;
        bool valid = false, help = false, start = false, playing = false;
    } under;
    bool solved = false, playing = false;
    int transition = 0;
    // What the stage shows of the board since it was last drawn whole: each
    // piece's place, whether it is drawn, the drawing order and the buttons.
    // Anything else drawing onto the stage makes it void.
    struct Drawn {
        bool valid = false;
        std::array<ScreenRect, kMaxPuzzlePieces> current{};
        std::array<bool, kMaxPuzzlePieces> visible{};
        std::vector<int> order;
        bool help = false, start = false, playing = false;
    } drawn;

    // Refers straight into the caller's record, so a moved piece is still moved after the board
    // closes.
    ScreenPoint& at(int k) { return record->offsets[static_cast<size_t>(k)]; }
    ScreenRect helpButton() const {
        const ScreenRect& b = record->board;
        return ScreenRect{s16(b.right - 42), s16(b.bottom - 18), s16(b.right - 2), s16(b.bottom - 2)};
    }
    ScreenRect startButton() const {
        const ScreenRect& b = record->board;
        return ScreenRect{s16(b.left + 2), s16(b.bottom - 18), s16(b.left + 42), s16(b.bottom - 2)};
    }
};

Board g;
bool g_redrawWhole = false;
const PuzzleRecord* g_open = nullptr;

Handle stage() { return PageHandle(kSTG); }

void playCue(int16_t priority, int16_t effect, int16_t param) {
    RequestSoundCue(priority, effect, param);
    PlaySoundCues();
}
void snapSound() { playCue(12, kSnapSound, 1); }

// Changes offset and rectangle together; overlap tests and partial redraws read the rectangle and
// would go wrong if the offset were set alone.
void setPlace(int k, ScreenPoint d) {
    g.at(k) = d;
    g.current[static_cast<size_t>(k)] = moved(g.home[static_cast<size_t>(k)], d);
}

void drawPiece(int k, uint16_t flags = kFramePalette) {
    if (g.set) DrawFrame(g.set, g.record->pieces, k, g.at(k).x, g.at(k).y, flags);
}

// The visible pieces in drawing order (those reaching into `area` only, when
// one is given). Each frame sends its whole palette, so only the last one
// drawn sends it: the palette shown is the same, loaded once.
void drawPieces(const ScreenRect* area = nullptr) {
    std::array<int, kMaxPuzzlePieces> drawn{};
    size_t n = 0;
    // The order list is walked front to back, so later entries cover earlier ones.
    for (int k : g.order)
        if (g.visible[static_cast<size_t>(k)] && (!area || overlap(*area, g.current[static_cast<size_t>(k)])))
            drawn[n++] = k;
    for (size_t i = 0; i < n; ++i) drawPiece(drawn[i], i + 1 == n ? kFramePalette : 0);
}

void drawButton(const ScreenRect& r, const char* label, int dx) {
    DrawBox(stage(), r);
    uint16_t old = SetTextColour(kLabelColour);
    DrawText(stage(), label, static_cast<int>(std::char_traits<char>::length(label)), r.left + dx, r.top + 3);
    SetTextColour(old);
}

// Spending the last hint changes this answer, which makes the kept picture and the partial redraw
// void, so the button disappears with a whole redraw.
bool helpShown() { return g.record->movable && g.record->hints > 0; }

void drawButtons() {
    if (helpShown()) drawButton(g.helpButton(), "Help", 8);
    if (g.record->hasPicture) drawButton(g.startButton(), g.playing ? "Stop" : "Start", 5);
}

// `area` of the board in a picture of the board's size.
ScreenRect onBoard(const ScreenRect& area) {
    // With the board's corner at (40, 20), a stage area starting at (50, 32) starts at (10, 12) in
    // the picture.
    const ScreenRect& b = g.record->board;
    return ScreenRect{s16(area.left - b.left), s16(area.top - b.top), s16(area.right - b.left), s16(area.bottom - b.top)};
}

void drawBackground() {
    // The pieces are frames 0 to n - 1 of the sequence, and the background is the frame with
    // number n. Without one, the copy of the stage taken before any piece was drawn is used.
    if (g.record->background && g.set) DrawFrame(g.set, g.record->pieces, g.n, 0, 0, kFramePalette);
    else if (g.base) Blit(stage(), g.base, g.record->board, onBoard(g.record->board), 0, kBlitCopy);
}

// Keeps the board as drawn so far (background and buttons) for the changes
// to come, unless it is kept already with the same buttons.
void keepUnder() {
    // Has to run after the buttons and before the pieces are drawn, since it copies whatever the
    // stage holds at that moment. With an empty board there is no picture, valid stays false and
    // the board is always drawn whole.
    Board::Under& u = g.under;
    const bool help = helpShown(), start = g.record->hasPicture != 0;
    if (!u.picture || (u.valid && u.help == help && u.start == start && u.playing == g.playing)) return;
    Blit(u.picture, stage(), onBoard(g.record->board), g.record->board, 0, kBlitCopy);
    u = Board::Under{u.picture, true, help, start, g.playing};
}

// Background, buttons and every visible piece in drawing order.
void drawBoard() {
    drawBackground();
    drawButtons();
    keepUnder();
    drawPieces();
    g.drawn = Board::Drawn{true, g.current, g.visible, g.order, helpShown(), g.record->hasPicture != 0, g.playing};
}

// Where the board now differs from what the stage shows: the old and new
// places of every piece moved, shown or hidden, and where two pieces whose
// order changed overlap. Null when the stage must be drawn whole.
std::optional<ScreenRect> changedArea() {
    // Two answers mean different things: no value asks for a whole redraw, while an empty
    // rectangle says that nothing changed.
    const Board::Drawn& d = g.drawn;
    if (g_redrawWhole || !d.valid || !g.under.valid || d.help != helpShown() ||
        d.start != (g.record->hasPicture != 0) || d.playing != g.playing || d.order.size() != g.order.size())
        return std::nullopt;
    ScreenRect area = kEmptyForUnion;
    auto add = [&](const ScreenRect& r) {
        if (!EmptyRect(r)) UnionRect(area, r, area);
    };
    // These turn the two order lists round, giving each piece its position before and now. Both
    // lists must hold the same pieces, which the erase and insert pairs elsewhere keep true.
    std::array<int, kMaxPuzzlePieces> was{}, now{};
    for (size_t i = 0; i < g.order.size(); ++i) {
        was[static_cast<size_t>(d.order[i])] = static_cast<int>(i);
        now[static_cast<size_t>(g.order[i])] = static_cast<int>(i);
    }
    for (int k = 0; k < g.n; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (d.visible[i] == g.visible[i] && d.current[i] == g.current[i]) continue;
        if (d.visible[i]) add(d.current[i]);
        if (g.visible[i]) add(g.current[i]);
    }
    for (int a = 0; a < g.n; ++a)
        for (int b = a + 1; b < g.n; ++b) {
            const size_t i = static_cast<size_t>(a), j = static_cast<size_t>(b);
            // Raising piece 0 turns the order 0, 1, 2 into 1, 2, 0. The pairs (0, 1) and (0, 2)
            // have swapped and count where they overlap; the pair (1, 2) has not and is passed
            // over.
            if (!g.visible[i] || !g.visible[j] || (was[i] < was[j]) == (now[i] < now[j])) continue;
            ScreenRect both;
            IntersectRect(g.current[i], g.current[j], both);
            if (!EmptyRect(both)) add(both);
        }
    if (EmptyRect(area)) return ScreenRect{};
    IntersectRect(area, g.record->board, area);
    return area;
}

// Draws what changed onto the stage, clipped to it, and answers the area
// drawn (the whole board when the stage had to be drawn whole).
ScreenRect drawChanges() {
    const std::optional<ScreenRect> changed = changedArea();
    if (!changed) {
        drawBoard();
        return g.record->board;
    }
    const ScreenRect area = *changed;
    if (EmptyRect(area)) return area;
    const std::vector<uint16_t> window = RegionWords(WindowRegion());
    // A piece reaching into the area is drawn in full, so without this clip it would also cover
    // higher pieces outside the area that are not being redrawn.
    SetRectRegion(WindowRegion(), area);
    Blit(stage(), g.under.picture, area, onBoard(area), 0, kBlitCopy);
    drawPieces(&area);
    SetRegionWords(WindowRegion(), window);
    // The stage now matches g again; the next comparison starts from here.
    g.drawn = Board::Drawn{true, g.current, g.visible, g.order, helpShown(), g.record->hasPicture != 0, g.playing};
    return area;
}

// Shows `area` of the stage. The patch goes between pages four pixels at a
// time (a byte of each plane): widened to whole columns of four within the
// board, it is copied without single pixels at its ends.
void show(int transition, const ScreenRect& area) {
    ScreenRect patch = area;
    if (!EmptyRect(area)) {
        const ScreenRect& b = g.record->board;
        // An area from 70 to 97 becomes 68 to 100. The limits of the board win over the rounding,
        // so nothing outside it is sent.
        patch.left = std::max(b.left, s16(area.left & ~3));
        patch.right = std::min(b.right, s16((area.right + 3) & ~3));
    }
    // The patch is given as left, top, width and height, not as two corners.
    Box box{patch.left, patch.top, s16(patch.right - patch.left), s16(patch.bottom - patch.top)};
    DispEx(DisplayList().cmdPtr(PARTPATCH, {}, &box)
               .cmd(KEEPPATCH, {0})
               .cmd(SHOWPAGE, {transition}));
}

void show(int transition) { show(transition, g.record->board); }

void toTop(int k) {
    std::erase(g.order, k);
    g.order.push_back(k);
}

// Takes the first free slot and answers -1 when there is none. Neither piece may belong to a group
// yet, as an old membership would not be removed. The callers check groupsUsed beforehand.
int newGroup(int a, int b) {
    for (int s = 0; s < kMaxPuzzleGroups; ++s) {
        Group& gr = g.groups[static_cast<size_t>(s)];
        if (gr.used) continue;
        gr.used = true;
        gr.members = {a, b};
        g.group[static_cast<size_t>(a)] = g.group[static_cast<size_t>(b)] = s;
        ++g.groupsUsed;
        return s;
    }
    return -1;
}

void addToGroup(int s, int k) {
    g.groups[static_cast<size_t>(s)].members.push_back(k);
    g.group[static_cast<size_t>(k)] = s;
}

void formInitialGroups() {
    for (int i = 1; i < g.n; ++i)
        for (int j = 0; j < i; ++j) {
            // Only equal displacements count here, not whether the pieces are neighbours. If
            // pieces 0, 1 and 2 share one, piece 1 founds a group with 0, and piece 2 then meets 0
            // first and is added to it.
            if (!samePoint(g.at(j), g.at(i))) continue;
            int gj = g.group[static_cast<size_t>(j)];
            if (gj < 0) {
                if (g.groupsUsed < kMaxPuzzleGroups) newGroup(j, i);
            } else {
                addToGroup(gj, i);
            }
            // The first match settles the piece; going on would add it to the group again for each
            // further member.
            break;
        }
}

void sendGroupToBack(int s) {
    for (int k : g.groups[static_cast<size_t>(s)].members) {
        std::erase(g.order, k);
        // Each member goes in at the very front, so members 4, 7 end up as 7, 4 at the start of
        // the order. Loose pieces therefore stay above a joined group, where they can be seen and
        // picked.
        g.order.insert(g.order.begin(), k);
    }
}

bool groupTouchesPiece(int s, int b) {
    for (int k : g.groups[static_cast<size_t>(s)].members)
        if (overlap(g.home[static_cast<size_t>(k)], g.home[static_cast<size_t>(b)])) return true;
    return false;
}

ScreenRect groupBounds(int s) {
    // Starts inside out so that the first member sets the edges, as long as it lies on the screen.
    ScreenRect r{320, 200, 0, 0};
    for (int k : g.groups[static_cast<size_t>(s)].members) {
        const ScreenRect& c = g.current[static_cast<size_t>(k)];
        r = ScreenRect{std::min(r.left, c.left), std::min(r.top, c.top), std::max(r.right, c.right),
                       std::max(r.bottom, c.bottom)};
    }
    // pickUp and drop both measure with this extra column, so it cancels out when a group is
    // moved.
    r.left = s16(r.left - 1);
    return r;
}

// 1 when piece c joined a neighbour lying almost right beside it.
int joinPiece(int c) {
    int joined = 0;
    for (int i = 0; i < g.n; ++i) {
        // Read afresh on each pass, because c may have gained a group from the neighbour before.
        int gc = g.group[static_cast<size_t>(c)], gi = g.group[static_cast<size_t>(i)];
        if (i == c || (gc >= 0 && gi == gc)) continue;
        if (!overlap(g.home[static_cast<size_t>(i)], g.home[static_cast<size_t>(c)]) || !close(g.at(i), g.at(c)))
            continue;
        if (gc < 0) {
            // Equal displacements are what makes two pieces fit, so c takes over its neighbour's
            // exactly. This happens even when no group slot is free; the piece then lies in place
            // but stays loose.
            setPlace(c, g.at(i));
            if (gi >= 0) addToGroup(gi, c);
            else if (g.groupsUsed < kMaxPuzzleGroups) newGroup(i, c);
        }
        if (g.group[static_cast<size_t>(c)] >= 0) sendGroupToBack(g.group[static_cast<size_t>(c)]);
        snapSound();
        joined = 1;
    }
    return joined;
}

void joinGroup(int a) {
    Group& ga = g.groups[static_cast<size_t>(a)];
    // Goes by index because addToGroup below appends to this same list, which may move its
    // storage. The pieces gained that way are visited too, so their own neighbours join in the
    // same call.
    for (size_t m = 0; m < ga.members.size(); ++m) {
        int c = ga.members[m];
        for (int j = 0; j < g.n; ++j) {
            if (g.group[static_cast<size_t>(j)] == a) continue;
            if (!overlap(g.home[static_cast<size_t>(c)], g.home[static_cast<size_t>(j)]) || !close(g.at(j), g.at(c)))
                continue;
            snapSound();
            ScreenPoint to = g.at(j);
            // The whole group takes the neighbour's displacement, which keeps its members equal to
            // each other.
            for (int k : ga.members) setPlace(k, to);
            int gj = g.group[static_cast<size_t>(j)];
            // A neighbour in a group takes in all of this one, and the emptied slot is given back.
            // The return is needed because the loops would otherwise go on over a cleared group.
            if (gj >= 0) {
                for (int k : ga.members) addToGroup(gj, k);
                ga = Group{};
                --g.groupsUsed;
                return;
            }
            addToGroup(a, j);
        }
    }
    sendGroupToBack(a);
}

// The members of a piece's group, or the piece alone.
std::vector<int> thing(int k, bool isGroup) {
    return isGroup ? g.groups[static_cast<size_t>(k)].members : std::vector<int>{k};
}

// The piece or group flies from one displacement to another straight on the
// screen, one retrace a step, then lands on the board.
void flyPiece(ScreenPoint from, ScreenPoint to, int k, bool isGroup) {
    // Callers set the final places and draw the stage without these pieces first. The stage then
    // serves as the clean picture from which each step's trail is wiped off the screen.
    std::vector<int> members = thing(k, isGroup);
    // Each member keeps its offset from the first one's displacement.
    ScreenPoint lead = from;
    std::vector<ScreenPoint> rel;
    for (int m : members)
        rel.push_back(ScreenPoint{s16(g.at(m).x - g.at(members.front()).x), s16(g.at(m).y - g.at(members.front()).y)});
    std::vector<ScreenRect> previous;
    // The landing draws the pieces onto the stage without going through drawChanges, so the record
    // of what it shows no longer holds.
    g.drawn.valid = false;
    DispEx(DisplayList().cmd(SCRDESTIN));
    for (int step = 1; step <= kFlySteps; ++step) {
        for (const ScreenRect& r : previous) Blit(PageHandle(kSCR), stage(), r, r, 0, kBlitCopy);
        previous.clear();
        lead = FlyStep(from, to, step);
        for (size_t i = 0; i < members.size(); ++i) {
            ScreenPoint d{s16(lead.x + rel[i].x), s16(lead.y + rel[i].y)};
            if (g.set) DrawFrame(g.set, g.record->pieces, members[i], d.x, d.y, kFramePalette);
            previous.push_back(moved(g.home[static_cast<size_t>(members[i])], d));
        }
        WaitRetrace();
    }
    // The steps drew straight to the screen; the landing must go to the stage, because show copies
    // from there.
    DispEx(DisplayList().cmd(STGDESTIN));
    for (int m : members) {
        g.visible[static_cast<size_t>(m)] = true;
        drawPiece(m);
    }
    show(0);
    snapSound();
}

void giveHint() {
    DispEx(DisplayList().cmd(DISABLECURSOR));
    int biggest = -1;
    for (int s = 0; s < kMaxPuzzleGroups; ++s) {
        const Group& gr = g.groups[static_cast<size_t>(s)];
        // On equal sizes the lower slot stays, since only a larger group replaces it.
        if (gr.used && (biggest < 0 || gr.members.size() > g.groups[static_cast<size_t>(biggest)].members.size()))
            biggest = s;
    }
    auto redrawWithout = [&](const std::vector<int>& hidden) {
        for (int k = 0; k < g.n; ++k) g.visible[static_cast<size_t>(k)] = true;
        for (int k : hidden) g.visible[static_cast<size_t>(k)] = false;
        drawBoard();
        show(0);
    };
    if (biggest < 0) {
        for (int k = 0; k < g.n; ++k) {
            if (atHome(g.at(k))) continue;
            ScreenPoint from = g.at(k);
            // The piece already has its final place while it is hidden, so the landing can draw it
            // from the record; the starting point was saved just before.
            setPlace(k, ScreenPoint{});
            redrawWithout({k});
            flyPiece(from, ScreenPoint{}, k, false);
            if (g.record->grouping) joinPiece(k);
            break;
        }
    } else {
        // Loose pieces and other groups fly to the biggest group's displacement, not to zero, so
        // the picture grows where the player began it.
        ScreenPoint target = g.at(g.groups[static_cast<size_t>(biggest)].members.front());
        int piece = -1;
        // Stops at the first loose piece that borders the group. Only when there is none is
        // another whole group brought over.
        for (int k = 0; k < g.n && piece < 0; ++k)
            if (g.group[static_cast<size_t>(k)] < 0 && groupTouchesPiece(biggest, k)) piece = k;
        if (piece >= 0) {
            ScreenPoint from = g.at(piece);
            setPlace(piece, target);
            redrawWithout({piece});
            flyPiece(from, target, piece, false);
            if (g.record->grouping) joinPiece(piece);
        } else if (g.record->grouping) {
            for (int s = 0; s < kMaxPuzzleGroups; ++s) {
                const Group& other = g.groups[static_cast<size_t>(s)];
                if (s == biggest || !other.used) continue;
                redrawWithout(other.members);
                ScreenPoint from = g.at(other.members.front());
                // The members keep their places relative to the first one.
                ScreenPoint by{s16(target.x - from.x), s16(target.y - from.y)};
                for (int k : other.members) setPlace(k, ScreenPoint{s16(g.at(k).x + by.x), s16(g.at(k).y + by.y)});
                flyPiece(from, target, s, true);
                joinGroup(s);
                // One hint moves one thing; joinGroup may also have emptied the slot that other
                // refers to.
                break;
            }
        }
    }
    DispEx(DisplayList().cmd(ENABLECURSOR));
}

// Follows the mouse while nothing is carried: the leave shape outside the board.
void offerBoardCursor(int16_t x, int16_t y) {
    // While something is carried the cursor is its picture, which a change of shape would replace.
    if (g.held != -1) return;
    OfferCursorShape(PointInRect(ScreenPoint{x, y}, g.record->board) ? 0 : 16, 0);
    ApplyCursorShape();
    ResetCursorShape();
}

// The finished picture's animation until the button is pressed again (1),
// ESC (1) or a press outside the board (0).
int playPicture(int transition) {
    PuzzleRecord& r = *g.record;
    // Set before the buttons are drawn, as it makes the label read Stop.
    g.playing = true;
    g.drawn.valid = false;
    if (g.set) DrawFrame(g.set, r.animation, 0, 0, 0, kFramePalette);
    drawButtons();
    show(transition);
    playCue(12, r.animationSound, 100);
    // At least 1, so the remainder taken in the loop never divides by zero. With 8 frames, frame 7
    // is followed by 0.
    int frames = g.set ? std::max(1, FrameCount(g.set, r.animation)) : 1;
    int frame = 0, result = 1;
    for (;;) {
        int16_t mouse[3] = {0, 0, 0};
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        offerBoardCursor(mouse[0], mouse[1]);
        if ((LastKey & 0xFF) == 27) {
            LastKey = 0;
            break;
        }
        if (mouse[2] & 0x0100) {
            ScreenPoint p{mouse[0], mouse[1]};
            if (!PointInRect(p, r.board)) {
                result = 0;
                break;
            }
            if (PointInRect(p, g.startButton())) break;
        }
        frame = (frame + 1) % frames;
        if (g.set) DrawFrame(g.set, r.animation, frame, 0, 0, kFramePalette);
        // Drawn after every frame, so that the frame cannot leave the button covered.
        drawButtons();
        show(0);
    }
    StopSoundCue();
    g.playing = false;
    drawBackground();
    drawButtons();
    return result;
}

void pickUp(ScreenPoint p) {
    int k = -1;
    // Walks from the topmost piece down, so the first hit is the one the player sees under the
    // mouse.
    for (auto it = g.order.rbegin(); it != g.order.rend(); ++it) {
        int c = *it;
        // Without grouping, a piece that has reached home is fixed; skipping it also lets a press
        // reach a piece beneath.
        if (!g.record->grouping && atHome(g.at(c))) continue;
        if (g.set && FrameHit(g.set, g.record->pieces, c, p.x - g.at(c).x, p.y - g.at(c).y, 0)) {
            k = c;
            break;
        }
    }
    if (k < 0) return;
    int s = g.group[static_cast<size_t>(k)];
    if (s < 0) {
        // Only the drawing flag changes. The displacement stays as it was until drop, so giving up
        // the carry needs no undoing.
        g.visible[static_cast<size_t>(k)] = false;
        show(0, drawChanges());
        g.held = k;
        const ScreenRect& c = g.current[static_cast<size_t>(k)];
        g.grab = ScreenPoint{s16(c.left - p.x), s16(c.top - p.y)};
        // The cursor holds the piece at the grab offset (never the centre).
        Handle cursor = FrameCursor(g.set, g.record->pieces, k, std::min<int>(g.grab.x, 0), std::min<int>(g.grab.y, 0), 0);
        if (cursor) FreeBitmap(cursor);
        return;
    }
    ScreenRect box = groupBounds(s);
    std::vector<FramePlace> places;
    for (int m : g.groups[static_cast<size_t>(s)].members) {
        // Shifts each member so that the group's box starts at zero. For a home edge of 40 and a
        // displacement of 20 the box starts at 59, and the piece is drawn at 20 - 59 = -39,
        // putting its edge at 1.
        places.push_back(FramePlace{m, g.at(m).x - box.left, g.at(m).y - box.top});
        g.visible[static_cast<size_t>(m)] = false;
    }
    Handle bitmap = FramesPicture(g.set, g.record->pieces, places, box.right - box.left, box.bottom - box.top);
    const ScreenRect area = drawChanges();
    g.held = kHeldGroup + s;
    g.grab = ScreenPoint{s16(box.left - p.x), s16(box.top - p.y)};
    show(0, area);
    DefineCursor(bitmap, std::min<int>(g.grab.x, 0), std::min<int>(g.grab.y, 0), false);
    FreeBitmap(bitmap);
}

void drop(ScreenPoint p) {
    PuzzleRecord& r = *g.record;
    if (g.held >= kHeldGroup) {
        int s = g.held - kHeldGroup;
        ScreenRect box = groupBounds(s);
        // The offset from the press and the old corner leave just the distance the mouse moved. A
        // box at 60 pressed at 75 gives a grab of -15; dropped at 95, it moves by -15 + 95 - 60 =
        // 20.
        ScreenPoint move{s16(g.grab.x + p.x - box.left), s16(g.grab.y + p.y - box.top)};
        for (int k : g.groups[static_cast<size_t>(s)].members)
            setPlace(k, ScreenPoint{s16(g.at(k).x + move.x), s16(g.at(k).y + move.y)});
        if (r.grouping) joinGroup(s);
        return;
    }
    int k = g.held;
    const ScreenRect& c = g.current[static_cast<size_t>(k)];
    ScreenPoint move{s16(g.grab.x + p.x - c.left), s16(g.grab.y + p.y - c.top)};
    ScreenPoint d{s16(g.at(k).x + move.x), s16(g.at(k).y + move.y)};
    setPlace(k, d);
    // The range is uneven: -10 still snaps home, 10 does not. It runs before the joining, which
    // then works from the snapped place.
    if (r.homeMode && d.x >= -10 && d.x < 10 && d.y >= -10 && d.y < 10) {
        setPlace(k, ScreenPoint{});
        snapSound();
    }
    // A joined piece was sent to the back with its group, so only one left loose is raised.
    if (!r.grouping || !joinPiece(k)) toTop(k);
}

}  // namespace

ScreenPoint FlyStep(ScreenPoint from, ScreenPoint to, int step) {
    // Multiplying before dividing keeps the path accurate in whole numbers, and at the last step
    // the division is exact, so the flight ends precisely on its target.
    return ScreenPoint{s16(from.x + step * (to.x - from.x) / kFlySteps), s16(from.y + step * (to.y - from.y) / kFlySteps)};
}

int IsPuzzleSolved(const PuzzleRecord& r) {
    int n = std::clamp<int>(r.count, 0, kMaxPuzzlePieces);
    for (int k = 0; k < n; ++k) {
        // In home mode every displacement must be zero. Otherwise it is enough that all equal the
        // first, so a picture put together away from its home also counts. With no pieces the
        // answer is 1.
        ScreenPoint want = r.homeMode ? ScreenPoint{} : r.offsets[0];
        if (!samePoint(r.offsets[static_cast<size_t>(k)], want)) return 0;
    }
    return 1;
}

// This and the next function return copies of g, which keeps its last contents after the board
// closes, until the next PuzzleBoard call clears it.
std::array<int, kMaxPuzzlePieces> PuzzlePieceGroups() { return g.group; }
std::vector<int> PuzzleDrawOrder() { return g.order; }
void SetPuzzleRedrawsWhole(bool whole) { g_redrawWhole = whole; }

int PuzzleBoardByReference(int32_t reference, int32_t introText) {
    // A number out of range or an empty place answers 0, the same as a board left unsolved.
    if (reference < 0 || static_cast<size_t>(reference) >= ModulePuzzles.size() || !ModulePuzzles[static_cast<size_t>(reference)])
        return 0;
    return PuzzleBoard(*ModulePuzzles[static_cast<size_t>(reference)], static_cast<uint16_t>(introText));
}

int PuzzleBoard(PuzzleRecord& record, uint16_t introText) {
    g = Board{};
    g.record = &record;
    g_open = &record;
    g.n = std::clamp<int>(record.count, 0, kMaxPuzzlePieces);
    g.set = record.set >= 0 && static_cast<size_t>(record.set) < LoadedSpriteSets.size()
                ? LoadedSpriteSets[static_cast<size_t>(record.set)]
                : 0;
    // A cleared Board has zeros here, which would put every piece in slot 0.
    g.group.fill(-1);
    // A sequence the set does not have drops the set altogether; the drawing and hit tests check
    // for that and do nothing. Otherwise the count is cut to the frames that exist.
    if (g.set && record.pieces >= 0 && record.pieces < SequenceCount(g.set))
        g.n = std::min(g.n, FrameCount(g.set, record.pieces));
    else
        g.set = 0;

    // 1-2: the view darkened behind the board; the backdrop kept to be put back.
    Handle spare = CreatePicture(320, 200);
    Blit(spare, PageHandle(kBUF), kScreen, kScreen, 0, kBlitCopy);
    Blit(PageHandle(kBUF), stage(), kScreen, kScreen, 0, kBlitBright | 50);
    Blit(stage(), PageHandle(kBUF), kScreen, kScreen, 0, kBlitCopy);
    DispEx(DisplayList().cmdPtr(DEFINECURSOR, {}, nullptr).cmd(FULLPATCH).cmd(KEEPPATCH, {0}).cmd(SHOWPAGE, {3}).cmd(STGDESTIN));
    // 3: the board grows open and becomes the clip region.
    std::vector<uint16_t> savedWindow = RegionWords(WindowRegion());
    ZoomOpen(record.board, true);
    show(1);
    SetRectRegion(WindowRegion(), record.board);
    ScreenRect size{0, 0, s16(record.board.right - record.board.left), s16(record.board.bottom - record.board.top)};
    if (!EmptyRect(size)) {
        g.base = CreatePicture(size.right, size.bottom);
        // Must be copied before the first drawBoard, while the stage still shows the place without
        // pieces.
        Blit(g.base, stage(), size, record.board, 0, kBlitCopy);
        g.under.picture = CreatePicture(size.right, size.bottom);
    }
    // 4
    for (int k = 0; k < g.n; ++k) {
        // Measured at displacement zero, which is what makes it the home place. The initial
        // grouping comes after this loop.
        if (g.set) FrameBounds(g.set, record.pieces, k, 0, 0, g.home[static_cast<size_t>(k)]);
        g.current[static_cast<size_t>(k)] = moved(g.home[static_cast<size_t>(k)], g.at(k));
        g.order.push_back(k);
        g.visible[static_cast<size_t>(k)] = true;
    }
    if (record.grouping) formInitialGroups();

    // 5-6
    g.solved = IsPuzzleSolved(record) != 0;
    bool closing = false;
    if (g.solved && record.solvedHook) {
        closing = record.solvedHook(record) != 0;
    } else {
        drawBoard();
        show(0);
        if (introText) {
            AskText(introText, 1);
            g.drawn.valid = false;
        }
    }
    // 7
    while (!closing) {
        // Stands at the top of the loop, so it sees the result of the drop or hint from the pass
        // before. The solved flag makes it run only once.
        if (!g.solved && IsPuzzleSolved(record)) {
            g.solved = true;
            // A picture put together elsewhere on the board is moved to its home, and clearing the
            // hints below removes the Help button.
            for (int k = 0; k < g.n; ++k) setPlace(k, ScreenPoint{});
            record.hints = 0;
            drawBoard();
            show(0);
            playCue(14, kSolvedSound, 1);
            if (record.solvedHook && record.solvedHook(record) != 0) break;
        }
        int16_t mouse[3] = {0, 0, 0};
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        if ((LastKey & 0xFF) == 27) {
            LastKey = 0;
            break;
        }
        offerBoardCursor(mouse[0], mouse[1]);
        if (mouse[2] & 0x0100) {
            ScreenPoint p{mouse[0], mouse[1]};
            bool redraw = false;
            // Closing while something is carried needs no clean-up of its place, as its
            // displacement was never changed.
            if (!PointInRect(p, record.board)) break;
            if (record.hasPicture && g.solved && PointInRect(p, g.startButton())) {
                if (playPicture(19) == 0) break;
                g.transition = 19;
                // A solved board swallows other presses here, so its pieces can no longer be
                // picked up.
                redraw = true;
            } else if (g.solved) {
                // Nothing more to move.
            } else if (record.movable && PointInRect(p, g.helpButton())) {
                if (g.held == -1 && record.hints > 0) {
                    --record.hints;
                    giveHint();
                    redraw = true;
                } else if (g.held != -1) {
                    redraw = true;  // the carried thing goes back where it was
                }
            } else if (record.movable && g.held == -1) {
                // Asks for no redraw, since pickUp has already shown the change, and the shared
                // block below would let go of the piece again.
                pickUp(p);
            } else if (record.movable) {
                drop(p);
                redraw = true;
            }
            if (redraw) {
                // Brings back whatever was hidden for carrying, before the comparison that decides
                // what to redraw.
                for (int k = 0; k < g.n; ++k) g.visible[static_cast<size_t>(k)] = true;
                ScreenRect area = g.record->board;
                // The transition is set only after the animation, which has overwritten the stage,
                // so the board is then drawn whole.
                if (g.transition == 0) area = drawChanges();
                else drawBoard();
                DispEx(DisplayList().cmdPtr(DEFINECURSOR, {}, nullptr));
                show(g.transition, area);
                g.held = -1;
                g.transition = 0;
                CursorApplied = -1;
            }
        }
        WaitForTick();
    }

    // 10: the view as it was.
    DispEx(DisplayList().cmdPtr(DEFINECURSOR, {}, nullptr));
    CursorApplied = -1;
    // The full window has to be back before the restoring below, or that would be clipped to the
    // board.
    SetRegionWords(WindowRegion(), savedWindow);
    LoadRect(stage());
    Blit(PageHandle(kBUF), spare, kScreen, kScreen, 0, kBlitCopy);
    FreeBitmap(spare);
    if (g.base) FreeBitmap(g.base);
    if (g.under.picture) FreeBitmap(g.under.picture);
    g.base = 0;
    // Clears the freed handle, as g itself outlives this call.
    g.under = Board::Under{};
    DispEx(DisplayList().cmd(FULLPATCH).cmd(KEEPPATCH, {0}).cmd(SHOWPAGE, {7}));
    g_open = nullptr;
    // Only a board whose pieces could be moved reports success; one that merely shows a finished
    // picture answers 0.
    return record.movable && g.solved ? 1 : 0;
}

const PuzzleRecord* OpenPuzzle() { return g_open; }

}  // namespace exhibit
