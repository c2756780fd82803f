/*
 * Shows the trail journal in an edit control beside pictures of the player's outfit, and a
 * progress map on request. The edit control holds the working text, which copyEditorToJournal
 * writes back to the journal store when an outfit picture is clicked, on an edit command outside
 * the clipboard and undo group, and when the screen is destroyed. A clicked outfit picture adds a
 * remark to the store, and the control is then filled again from there. The map covers the screen
 * by hiding the two controls, and the next click takes it away. The game's generation, noted at
 * the start, keeps this text out of a game loaded later.
 */
#include "trail/game/journal_screen.h"

#include <string>
#include <vector>

#include "platform/win16/controls.h"
#include "trail/engine/shell.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/engine/stringlist.h"
#include "trail/game/game_context.h"
#include "trail/game/journal_store.h"
#include "trail/game/screen_support.h"

namespace trail {

using namespace win16;

namespace {

// An entry's index in the table is also its sprite's id, the number outfitShown tests and the
// number of its remark, so table and switch must keep the same order. The cel is a different
// number: entry 6 shows cel 14.
struct OutfitEntry {
    int16_t cel, h, v;
};
constexpr OutfitEntry kOutfit[JournalScreen::kOutfitEntries] = {
    {0, 311, -20}, {1, 311, -20}, {2, 311, -20}, {3, 401, -40}, {4, 401, -40}, {5, 401, -40},
    {14, 301, 149}, {12, 460, 78}, {13, 301, 102}, {10, 301, 78}, {9, 301, 297}, {7, 360, 282},
    {8, 401, 273}, {15, 455, 12}, {6, 450, 253}, {11, 468, 338},
};
constexpr int kDoneId = 10;
constexpr int kEditId = 20;
constexpr uint16_t kMarkerId = 37020;

// The marker's offsets by place index, and the route's starting place.
constexpr int16_t kPlaceOffsets[8][2] = {{253, 376}, {203, 189}, {212, 195}, {207, 189},
                                         {212, 191}, {211, 184}, {217, 180}, {216, 176}};
constexpr int kRouteStart[4] = {0, 1, 2, 6};

int findFace(const LOGFONT*, const TEXTMETRIC*, int, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // One call proves that the font exists, so the enumeration stops here. The flag is never set
    // to false, so the caller must start it that way.
    return FALSE;
}

// The extra byte holds the terminating zero, which GetWindowText counts in its size. An empty
// control gives an empty string.
std::string editText(HWND edit) {
    const int length = GetWindowTextLength(edit);
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    GetWindowText(edit, text.data(), length + 1);
    return std::string(text.data());
}

// Start and end at the same position select nothing and put the caret behind the last character.
// MAKELONG packs both into 16 bits each.
void selectEnd(HWND edit) {
    const int length = GetWindowTextLength(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(length, length));
}

}  // namespace

// Supplies 7 and 8 hold a kind rather than an amount, so at most one of entries 0 to 2 and one of
// 3 to 5 is shown, each group sharing one spot. Most other entries appear while their supply is
// not zero, and 14 and 15 are always there.
bool outfitShown(const GameContext& g, int entry) {
    switch (entry) {
    case 0: return g.supply(7) == 7;
    case 1: return g.supply(7) == 8;
    case 2: return g.supply(7) == 9;
    case 3: return g.supply(8) == 10;
    case 4: return g.supply(8) == 11;
    case 5: return g.supply(8) == 12;
    case 6:
    case 7: return g.supply(3) != 0;
    case 8: return g.supply(6) != 0;
    case 9: return g.supply(0) != 0;
    case 10: return g.supply(2) != 0;
    case 11: return g.supply(5) != 0;
    case 12: return g.supply(1) != 0;
    case 13: return g.supply(4) != 0;
    case 14:
    case 15: return true;
    default: return false;
    }
}

// The order of the tests decides when several flags are set: with flags 1 and 2 the map is 37023,
// and flag 7 wins over all the others. Without speech the first map is used whatever the flags
// say.
uint16_t progressMapPicture(const GameContext& g, bool noSpeech) {
    if (noSpeech) return 37021;
    if (g.storyFlag(7)) return 37025;
    if (g.storyFlag(5)) return 37024;
    if (g.storyFlag(1)) return 37023;
    if (g.storyFlag(2)) return 37022;
    return 37021;
}

// The offset counts from the map's top left corner, not from the window's.
Point progressMarkerOffset(const GameContext& g) {
    const Location where = g.location();
    int place = where.index;
    if (where.kind != 200) {
        // On a route: route 0 is the ship's, which moves with the step.
        if (where.index == 0) {
            // Step 0 gives (253, 376), the same as place 0, and step 10 gives (223, 326). From
            // step 16 on only the height changes: step 20 gives (211, 294).
            const int s = g.travelStep();
            if (s < 16) return Point(static_cast<int16_t>(253 - 3 * s), static_cast<int16_t>(376 - 5 * s));
            return Point(211, static_cast<int16_t>(314 - 5 * (s - 16)));
        }
        // On the other routes the marker stays at the starting place: route 3 starts at place 6,
        // so it is drawn at (217, 180).
        place = where.index < 4 ? kRouteStart[where.index] : 0;
    }
    if (place < 0 || place > 7) place = 0;
    return Point(kPlaceOffsets[place][0], kPlaceOffsets[place][1]);
}

JournalScreen::JournalScreen(uint16_t value) : firstVisit_(value >= 1 ? 1 : 0), generation_(gameGeneration()) {
    // Added before the editor is filled below, so the player sees this entry in the text.
    if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kSupplies, 0);
    HWND main = gMainWindow ? gMainWindow->hwnd : HWND{};
    if (gMainDC) {
        bool found = false;
        EnumFontFamilies(gMainDC, "Tavik Font", findFace, reinterpret_cast<LPARAM>(&found));
        if (found) {
            // A negative height asks for the character height without the leading. Ten points at
            // 96 dots per inch give -(960 / 72) = -13.
            const int height = -(10 * GetDeviceCaps(gMainDC, LOGPIXELSY) / 72);
            font_ = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tavik Font");
        }
    }
    background_ = acquirePicture(37000);
    if (gMainStage) {
        if (background_) gMainStage->setBackground(background_);
        outfit_ = acquirePicture(37001);
        for (int n = 0; n < kOutfitEntries && outfit_; ++n) {
            if (!outfitShown(game(), n)) continue;
            auto* sprite = new Sprite(gMainStage, outfit_);
            sprite->setImage(kOutfit[n].cel, 0, 0);
            sprite->moveTo(kOutfit[n].h, kOutfit[n].v);
            // The id is the table index, not a running count, so a click still finds the right
            // entry when some are left out.
            sprite->id = static_cast<uint32_t>(n);
        }
    }
    if (!main) return;
    done_ = CreateWindow("button", "Done", WS_CHILD | WS_VISIBLE, 105, 355, 70, 30, main, HMENU{kDoneId}, gInstance,
                         nullptr);
    edit_ = CreateWindow("edit", "",
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                         0, 0, 302, 340, main, HMENU{kEditId}, gInstance, nullptr);
    const std::string text(gJournalStore ? gJournalStore->text() : std::string_view());
    SetWindowText(edit_, text.c_str());
    SendMessage(edit_, WM_SETFONT, font_ ? font_.value : GetStockObject(SYSTEM_FONT).value, 0);
    // The limit holds for typing and pasting only; SetWindowText above may already have put in a
    // longer text, which done() then deals with.
    SendMessage(edit_, EM_LIMITTEXT, kTextLimit, 0);
    SetFocus(edit_);
    selectEnd(edit_);
    // Sent as a typed character, so the space lands at the caret and separates new words from the
    // last entry.
    SendMessage(edit_, WM_CHAR, ' ', 0);
}

JournalScreen::~JournalScreen() {
    // Only into the game it was made for: a load has put another in place.
    if (edit_ && generation_ == gameGeneration()) copyEditorToJournal();
    if (edit_) DestroyWindow(edit_);
    if (done_) DestroyWindow(done_);
    if (font_) DeleteObject(font_);
    if (gMainStage) {
        // The sprites and the background must let go of the pictures before these are released at
        // the end.
        gMainStage->removeAll();
        if (gMainStage->background == background_ || gMainStage->background == mapPicture_)
            gMainStage->background = nullptr;
    }
    mapSprite_ = markerSprite_ = nullptr;
    for (CelSource* p : {background_, outfit_, mapPicture_, markerPicture_})
        if (p) releaseCached(p);
}

// Replaces the whole journal text, so anything added to the store since the editor was last filled
// would be lost.
void JournalScreen::copyEditorToJournal() {
    if (edit_ && gJournalStore) gJournalStore->setText(editText(edit_));
}

void JournalScreen::showMap() {
    if (!gMainStage) return;
    mapPicture_ = acquirePicture(progressMapPicture(game(), speechless()));
    markerPicture_ = acquirePicture(kMarkerId);
    if (!mapPicture_) return;
    mapSprite_ = new Sprite(gMainStage, mapPicture_);
    const Point size = mapPicture_->celSize(0);
    // Centres the map in an area of 600 by 400: a map of 400 by 300 would go to (100, 50).
    mapSprite_->moveTo(static_cast<int16_t>((600 - size.h) / 2), static_cast<int16_t>((400 - size.v) / 2));
    mapSprite_->id = kMarkerId;
    if (markerPicture_) {
        markerSprite_ = new Sprite(gMainStage, markerPicture_);
        // Needs the map in its final place, because the marker is set from the map's bounds.
        const Point at = progressMarkerOffset(game());
        markerSprite_->moveTo(static_cast<int16_t>(mapSprite_->bounds.left + at.h),
                              static_cast<int16_t>(mapSprite_->bounds.top + at.v));
    }
    // The controls are child windows and would otherwise lie on top of the map.
    if (edit_) ShowWindow(edit_, SW_HIDE);
    if (done_) ShowWindow(done_, SW_HIDE);
    shell().invalidateWindow();
}

void JournalScreen::hideMap() {
    // The stage erases what a sprite covered only while the sprite is still
    // on it: hidden and disposed, the map goes with the stage's next update,
    // made at once, before its pictures are released.
    for (Sprite** s : {&markerSprite_, &mapSprite_}) {
        if (!*s) continue;
        (*s)->hide();
        (*s)->dispose(false);
        *s = nullptr;
    }
    if (gMainStage) gMainStage->update(nullptr, false);
    for (CelSource** p : {&mapPicture_, &markerPicture_}) {
        if (*p) releaseCached(*p);
        *p = nullptr;
    }
    shell().invalidateWindow();
    if (edit_) ShowWindow(edit_, SW_SHOW);
    if (done_) ShowWindow(done_, SW_SHOW);
}

void JournalScreen::done() {
    // Only a full journal asks. Answering No shows a message and stays on the screen, so the
    // player can shorten the text by hand.
    if (edit_ && GetWindowTextLength(edit_) >= kTextLimit) {
        const int answer = MessageBox(gMainWindow ? gMainWindow->hwnd : HWND{},
                                      "The trail journal is full!  Should text be deleted from the beginning of the "
                                      "journal to make room for new entries?",
                                      "Trail Journal is Full", MB_YESNO);
        if (answer != IDYES) {
            char message[256] = {};
            loadString(message, sizeof message, 1000, 8);
            showAlert(message);
            return;
        }
        // Drops the oldest 1024 characters; the destructor later copies the shorter text to the
        // journal. substr throws when the text is shorter than that, so kTextLimit must not be
        // below 1024.
        SetWindowText(edit_, editText(edit_).substr(1024).c_str());
    }
    // The first visit leads on to screen 200; later visits return to the screen the journal was
    // opened from.
    if (firstVisit_) queueScreen(1, 200, 4000);
    else if (gScreenManager) gScreenManager->queueReturn();
}

uint32_t JournalScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        // While the map is up, any click closes it and does nothing else.
        if (mapShown()) {
            hideMap();
            return 1;
        }
        Sprite* sprite = gMainStage ? gMainStage->spriteAt(Point(static_cast<int16_t>(eventValue(event)),
                                                                 static_cast<int16_t>(parameter)))
                                    : nullptr;
        // Ids outside the outfit table have no remark, so such a click is taken without effect.
        if (!sprite || sprite->id >= kOutfitEntries) return 1;
        if (sprite->id == 15) {
            showMap();
        } else if (gJournalStore) {
            // What was typed goes into the journal before the remark joins it.
            copyEditorToJournal();
            gJournalStore->addJournalEntry(JournalStore::kRemark, static_cast<int>(sprite->id));
            if (edit_) {
                // Without this refill the editor would lack the remark, and its next copy into the
                // journal would erase it.
                SetWindowText(edit_, std::string(gJournalStore->text()).c_str());
                selectEnd(edit_);
            }
        }
        return 1;
    }
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventCommand:
        if (eventValue(event) != kDoneId) return 0;
        done();
        return 1;
    case kEventEdit:
        switch (eventValue(event)) {
        case 2000: SendMessage(edit_, EM_UNDO, 0, 0); break;
        case 2001: SendMessage(edit_, WM_CUT, 0, 0); break;
        case 2002: SendMessage(edit_, WM_COPY, 0, 0); break;
        case 2003: SendMessage(edit_, WM_PASTE, 0, 0); break;
        case 2004: SendMessage(edit_, WM_CLEAR, 0, 0); break;
        // Other values, such as the 0 sent to flush the editor before a save, copy the text into
        // the journal.
        default: copyEditorToJournal(); break;
        }
        return 1;
    case kEventSuspend:
        // Another screen may set its own background while this one is suspended; resume puts this
        // one back, whether the journal page or the map.
        if (gMainStage) keptBackground_ = gMainStage->background;
        if (edit_) ShowWindow(edit_, SW_HIDE);
        if (done_) ShowWindow(done_, SW_HIDE);
        return 1;
    case kEventResume:
        if (gMainStage && keptBackground_) gMainStage->setBackground(keptBackground_);
        if (edit_) ShowWindow(edit_, SW_SHOW);
        if (done_) ShowWindow(done_, SW_SHOW);
        return 1;
    default: return 0;
    }
}

// Sets cursor 2 over the editor, 1000 over a sprite and 0 elsewhere, which includes the time the
// map is shown or another screen is on top.
void JournalScreen::mouseMoved(Point point) {
    if (!isTopScreen(this) || point.h < 0 || point.h > 600 || point.v < 0 || point.v > 600 || mapShown()) {
        shell().setCursor(0);
        return;
    }
    if (edit_) {
        RECT r;
        // GetWindowRect answers in screen coordinates, so the point has to be converted from the
        // window's before the two are compared.
        GetWindowRect(edit_, &r);
        POINT p{point.h, point.v};
        if (gMainWindow) ClientToScreen(gMainWindow->hwnd, &p);
        if (PtInRect(&r, p)) {
            shell().setCursor(2);
            return;
        }
    }
    if (gMainStage && gMainStage->spriteAt(point)) shell().setCursor(1000);
    else shell().setCursor(0);
}

}  // namespace trail
