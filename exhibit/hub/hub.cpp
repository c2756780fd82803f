/*
 * Runs the hub: an opening told over several views, a hall with a receptionist who trades items, a
 * board from which an exhibit is chosen, and a story told by two speakers. hubScenes builds the
 * actor records and ties each hub kind to its routines. Message routines mostly note a press, and
 * behaviours act on it, changing views by queueing messages after clearing the old ones. Progress
 * is kept in ModuleState through ms(), an actor's own memory in g_extra. HubEntry must set up that
 * state before it starts the scene, and the hub is left through ExitChoice and QuitRequested.
 */
#include "exhibit/hub/hub.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/transition.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/template.h"
#include "exhibit/hub/state.h"
#include "platform/dos/clock.h"
#include "platform/dos/exec.h"

namespace exhibit {

// The receptionist's timed reminder needs this and kReminderOn both set.
int16_t ReminderActive = 0;
// Counts the receptionist's frames, leaving out frozen ones and those of her talk. Only HubEntry
// resets it, so what happens at the count of 4 happens once per hub start, not at each return to
// the hall.
int32_t HallFrames = 0;
// The outlined board cell plus one, so that 0 can mean none and cell 0 is still distinct.
int16_t BoardHover = 0;

namespace {

constexpr int32_t kOne = 1 << 16;

// The hub's own kinds beside the template's.
enum : uint8_t {
    kAnimation = 6, kTimedAdvance = 8, kBranch = 10, kStorySpeech = 11, kStoryReveal = 12, kTimedExit = 13,
    kTitle = 17, kReceptionist = 18, kDoorway = 19, kStoryTeller = 21, kBoard = 22, kEscWatcher = 23,
    kGameMenu = 25,
};
// The zone every hub actor sends its signals through.
constexpr uint8_t kSignalZone = 5;

constexpr TemplateKinds kHubKinds{7, 14, 15, 16, 9, 24, 12, 7, 20, 3};

int16_t ReceptionistTalks = 0;
ScreenRect BoardHoverRect{};

int32_t now() { return static_cast<int32_t>(dos::crt::time()); }
int32_t& ms(int i) { return ModuleState[static_cast<size_t>(i)]; }

// What a hub actor remembers.
struct Extra {
    int frames = 0;
    // The phase of the actor's work. Its values belong to the kind: the finished state is 2 for
    // the story teller but 9 for storyRevealBehaviour.
    int step = 0;
    bool clicked = false, dropped = false;
    int messages = 0;
    // timedAdvanceBehaviour also uses this, as the palette level while view 2 fades.
    int item = 0;      // the story's item shown
    int speaker = -1;  // the story teller's speaker
    uint32_t since = 0;
    Handle list = 0, font = 0, previousFont = 0;
};
std::array<Extra, kMaxActors> g_extra;
Extra& ex() { return g_extra[static_cast<size_t>(CurrentActorIndex)]; }
// Slots go by actor index, so a new actor can find the values of an earlier one there. Kinds with
// nothing else to prepare use this directly as their init routine.
void fresh() { ex() = Extra{}; }

// Accepts the press with or without a carried item; a caller that treats the two differently has
// to look at the message code itself.
bool leftPress() {
    return (CurrentMessage->code == kMsgButtons || CurrentMessage->code == kMsgButtonsCarrying) &&
           (CurrentMessage->e & kLeftPressed);
}

// Go to `view` with the characters placed at (x, y).
void goTo(int view, int x, int y) {
    // This only queues messages for the current actor's zone. Behaviours call ClearZoneSends on
    // entry, so a call placed before that would be lost, and the timed ones change `step` along
    // with it so that the jump is not queued again in the next frame.
    ZoneSend(kMsgJump, 0, 0, static_cast<uint16_t>(view));
    ZoneSendPoint(kMsgPlace, x, y);
}
// The opening keeps the characters out of sight.
void goToHidden(int view) { goTo(view, -160, 180); }

// A mouse press anywhere marks the opening actors.
void clickMessage() {
    if (leftPress()) ex().clicked = true;
}

// ---- text pictures ----

// `text` laid out `width` wide and drawn in white on the stage at (x,
// centreY - height / 2); the area `clear` is filled with colour 1 first.
ScreenRect drawTextPicture(const char* text, int width, int x, int centreY, const ScreenRect* clear) {
    Item items[] = {{kItemText, 0, text}, {}};
    Handle picture = static_cast<Handle>(LayoutText(items, width, true));
    ScreenRect src = BitmapRecord(picture)->bounds;
    // The height is known only after the layout. A picture 24 high with centreY 167 starts at 167
    // - 12 = 155.
    int height = src.bottom - src.top;
    ScreenRect at{static_cast<int16_t>(x), static_cast<int16_t>(centreY - height / 2), 0, 0};
    at.right = static_cast<int16_t>(at.left + width);
    at.bottom = static_cast<int16_t>(at.top + height);
    // The stage is the drawing destination only until MEMDESTIN below, and the MarkDirty calls
    // have to fall between the two. Colours are words with the same byte twice: 0x0101 is colour
    // 1, 0x0F0F is 15.
    DispEx(DisplayList().cmd(RESETWINDOW).cmd(STGDESTIN));
    if (clear) {
        FillRect(PageHandle(kSTG), *clear, 0x0101);
        MarkDirty(*clear);
    }
    uint16_t pen = SetPenColour(0x0F0F);
    Blit(PageHandle(kSTG), picture, at, src, 0, kBlitFill);
    SetPenColour(pen);
    MarkDirty(at);
    DispEx(DisplayList().cmd(MEMDESTIN));
    FreeBitmap(picture);
    return at;
}

// ---- the opening ----

void animationInit() {
    fresh();
    LoopAnim(2, 0);
}

// Leaves for view 8 at the 50th call or at a press, whichever comes first. Without a mouse, text
// 106 is shown once, at the fifth call.
void titleBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    ++e.frames;
    if (e.frames == 5 && !MousePresent()) ShowText(106, 1);
    if (e.step == 0 && (e.frames >= 50 || e.clicked)) {
        e.step = 1;
        goToHidden(8);
    }
    e.clicked = false;
}

void timedExitInit() {
    fresh();
    LoopAnim(2, 0);
}

void timedExitBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    // Counting by two up to 100 makes the wait 50 calls.
    e.frames = std::min(e.frames + 2, 100);
    if (e.step == 0 && (e.frames >= 100 || e.clicked)) {
        e.step = 1;
        // The first pass through view 8 leads into the opening and clears the flag, so the pass
        // after the story goes on to the hall.
        if (ms(kFirstOpening)) {
            ms(kFirstOpening) = 0;
            goToHidden(2);
        } else {
            goTo(kHallView, 179, 180);
        }
    }
    e.clicked = false;
}

void timedAdvanceBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    int view = ms(kMsCurrentView);
    if (e.step == 2) return;
    // The 31st call is the first to act. Views 3 and 4 then go straight to view 5, while view 2
    // fades first.
    if (e.step == 0 && ++e.frames < 31) return;
    if (view != 2) {
        e.step = 2;
        goToHidden(5);
        return;
    }
    // View 2 fades out, a step a frame, then blackens the pages.
    if (e.step == 0) {
        e.step = 1;
        e.item = 64;
    }
    // Starting from 64, the first level set is 60, and 0 is reached on the 16th call of the fade.
    // Until then the routine returns here each time, so the pages are blackened only once the
    // palette is dark.
    e.item -= 4;
    SetPaletteLevel(CurrentPalette(), std::max(e.item, 0));
    if (e.item > 0) return;
    ScreenRect all{0, 0, 320, 200};
    for (int page : {kMEM, kSTG, kBUF}) FillRect(PageHandle(page), all, 0);
    e.step = 2;
    goToHidden(3);
}

// View 5 is passed twice in the opening. The first time it starts the story at list 28129 in view
// 6; once the story has set kOpeningDone, it leads on to view 8.
void branchBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    if (e.step || ++e.frames < 10) return;
    e.step = 1;
    if (ms(kOpeningDone)) {
        goToHidden(8);
    } else {
        ms(kStoryIndex) = 28129;
        goToHidden(6);
    }
}

// View 6: the story's spoken items at the bottom, one after another.
void storySpeechBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    if (e.step == 2) return;
    // The list is loaded once and stays in e.list between calls; it is locked only while a call
    // reads it. Starting at item -1 makes the first call show item 0.
    if (e.step == 0) {
        e.list = LoadItemList(static_cast<uint16_t>(ms(kStoryIndex)));
        e.step = 1;
        e.item = -1;
    }
    const Item* items = LockItemList(e.list);
    int count = ItemCount(items);
    // An item stays until e.frames reaches the number of characters in its text, so a line of 40
    // characters gives way at the 41st call after it was drawn, or at a press. The test for a
    // negative item stands first because it keeps items[-1] from being read.
    bool next = e.item < 0 || e.clicked || (e.item < count && e.frames >= static_cast<int>(std::strlen(items[e.item].text)));
    e.clicked = false;
    ++e.frames;
    if (next) {
        ++e.item;
        e.frames = 0;
        if (e.item < count) {
            int x = items[e.item].parameter == 5 ? 160 : 0;
            ScreenRect area{0, 134, 320, 200};
            drawTextPicture(items[e.item].text, 160, x, 167, &area);
        }
    }
    UnlockItemList(e.list);
    if (e.item < count) return;
    FreeItemList(e.list);
    e.list = 0;
    e.step = 2;
    // The index passes back and forth between views 6 and 7. List 28129 is spoken here, 1000 makes
    // view 7 play animations only, 28130 is spoken, 28131 is uncovered, 28132 is spoken, and so on
    // until 28139 is uncovered and 28140, spoken here, ends the story.
    int32_t index = ms(kStoryIndex);
    if (index == 28129) {
        ms(kStoryIndex) = 1000;
        goToHidden(7);
    } else if (index == 28140) {
        ms(kOpeningDone) = 1;
        goToHidden(5);
    } else {
        ms(kStoryIndex) = static_cast<int32_t>(static_cast<int64_t>(index) + 1);
        goToHidden(7);
    }
}

// Uncovers the text picture block by block on the screen and waits.
void revealText(uint16_t id) {
    Handle list = LoadItemList(id);
    const Item* items = LockItemList(list);
    // The text is copied because the list is freed before the layout needs it.
    std::string text = ItemCount(items) > 0 ? items[0].text : "";
    UnlockItemList(list);
    FreeItemList(list);
    ScreenRect box{90, 25, 276, 147};
    Handle screen = PageHandle(kSCR);
    HideCursor(nullptr);
    FillRect(screen, box, 0x0101);
    Item one[] = {{kItemText, 0, text.c_str()}, {}};
    Handle picture = static_cast<Handle>(LayoutText(one, 186, true));
    ScreenRect src = BitmapRecord(picture)->bounds;
    // The box is 147 - 25 = 122 rows high; rows of a taller text are not shown.
    int height = std::min<int>(src.bottom - src.top, box.bottom - box.top);
    // Taken before the uncovering starts, so that time counts towards the limit below: a text of
    // 100 characters goes 200 ticks after this point, not after its last block.
    uint32_t start = Ticks();
    uint16_t pen = SetPenColour(0x0F0F);
    for (int y = 0; y < height; y += 10) {
        // Blocks are 8 wide and 186 = 23 * 8 + 2, so the last column is cut to 2. The white edge
        // block is overwritten by the next step; the last one is drawn at x = 160, where 186 - 160
        // - 8 = 18, and x = 168 adds none, so no white remains at the right.
        for (int x = 0; x < 186; x += 8) {
            ScreenRect part{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(std::min(x + 8, 186)),
                            static_cast<int16_t>(std::min(y + 10, height))};
            ScreenRect at{static_cast<int16_t>(box.left + x), static_cast<int16_t>(box.top + y), 0, 0};
            FillRect(screen, ScreenRect{at.left, at.top, static_cast<int16_t>(at.left + 8), static_cast<int16_t>(at.top + 10)}, 0x0101);
            Blit(screen, picture, at, part, 0, kBlitFill);
            // The moving edge ahead of the uncovered part.
            if (186 - x - 8 > 15)
                FillRect(screen, ScreenRect{static_cast<int16_t>(at.left + 8), at.top, static_cast<int16_t>(at.left + 16),
                                            static_cast<int16_t>(at.top + 10)}, 0x0F0F);
            // This routine keeps control until the text is done, so it has to run the sound cues
            // itself. The retrace wait sets the pace at one block per screen refresh.
            RequestSoundCue(12, 32010, 1);
            PlaySoundCues();
            WaitRetrace();
        }
    }
    SetPenColour(pen);
    ShowCursor(true);
    // Until a press, ESC, or twice the text's length in ticks.
    int16_t mouse[3] = {0, 0, 0};
    // An ESC pressed during the uncovering must not end the wait at once. It is cleared again
    // after the loop, since escWatcherBehaviour would otherwise see the same key in view 7 and
    // jump to the hall.
    LastKey = 0;
    for (;;) {
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        if ((mouse[2] & 0x0100) || (LastKey & 0xFF) == 27) break;
        if (Ticks() - start >= 2 * text.size()) break;
        WaitForTick();
    }
    LastKey = 0;
    FreeBitmap(picture);
    DispEx(DisplayList().cmd(FULLPATCH));
}

void storyRevealInit() {
    fresh();
    PlayAnim(2, 0, 2);
}

void storyRevealBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    Actor& a = *CurrentActor;
    // Nothing happens until the running animation has stopped, so the text waits for the one
    // storyRevealInit started. Step 1 means that a further animation was started and has to end as
    // well.
    if (e.step == 9 || a.animSpeed != 0) return;
    int32_t index = ms(kStoryIndex);
    if (index == 1000) {
        if (e.step == 0) {
            PlayAnim(2, 0, 2);  // the second animation
            e.step = 1;
            return;
        }
        ms(kStoryIndex) = 28130;
    } else {
        // For 28139 the routine comes by twice, before and after the third animation; the step
        // test keeps the text from being uncovered again.
        if (e.step == 0) revealText(static_cast<uint16_t>(index));
        if (index == 28139 && e.step == 0) {
            PlayAnim(2, 0, 3);  // the third animation
            e.step = 1;
            return;
        }
        ms(kStoryIndex) = index == 28139 ? 28140 : static_cast<int32_t>(static_cast<int64_t>(index) + 1);
    }
    e.step = 9;
    goToHidden(6);
}

// ---- the ESC watcher and the game menu (residents) ----

void escWatcherBehaviour() {
    ClearZoneSends();
    if ((LastKey & 0xFF) != 27 || ms(kMsCloseUpOpen)) return;
    int view = ms(kMsCurrentView);
    // In these views ESC skips to the hall. The hall and view 22 ask about quitting instead, and
    // in other views the key is left in LastKey.
    static const int skips[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 16, 18};
    if (std::find(std::begin(skips), std::end(skips), view) != std::end(skips)) {
        goTo(kHallView, 179, 180);
        LastKey = 0;
        dos::closeAnswered();
    } else if (view == kHallView || view == 22) {
        // 0x11B is the BIOS code of ESC, scan code 1 with character 27. If the player declines,
        // the key is cleared, or the question would come back in the next frame.
        LastKey = ConfirmQuitHub() ? 0x11B : 0;
        if (!LastKey) dos::closeAnswered();
    }
}

void gameMenuBehaviour() {
    ClearZoneSends();
    // HubItemHook sets this request. It is taken back before the questions are asked, so one
    // double-click opens the menu once. Staying in the game restarts the reminder's clock, so time
    // spent answering is not counted as waiting.
    if (!(ms(kHubProgress) & kMenuRequested)) return;
    ms(kHubProgress) &= ~kMenuRequested;
    ReminderActive = 0;
    if (AskText(28128, 1) != 3) return;
    if (AskText(28125, 1) != 0) {
        ShowText(28127, 1);
        ExitChoice = -1;
        QuitRequested = 1;
    } else {
        ms(kReminderStart) = now();
        ReminderActive = 1;
    }
}

// ---- the hall ----

void receptionistStand() {
    HoldAnimAbs(0, 8);
    RebuildStage = true;
}

void receptionistInit() {
    fresh();
    receptionistStand();
    // Entering the hall restarts the wait, so time spent in other views does not bring the
    // reminder early.
    if (ms(kReminderOn)) {
        ms(kReminderStart) = now();
        ReminderActive = 1;
    }
    // HubEntry blocks the panel, and outside a hall start also turns the cursor off; both are
    // released here.
    ms(kPanelBlocked) = 0;
    DispEx(DisplayList().cmdPtr(DEFINECURSOR, {}, nullptr).cmd(ENABLECURSOR));
}

// Ends the carrying only. Whether the item is still owned is held in ms(item), which the caller
// changes if it was handed over.
void putBack() {
    SetItemCursor(-1, 0, 0);
    ms(kCarriedItem) = -1;
}

void receiveItem() {
    // Both values are copied first because putBack sets kCarriedItem to -1, and the item's number
    // is still needed to take it out of the bag. The usual course is an entry item, then one of
    // the items 14 to 18, then an entry item again, which starts the story in view 23.
    int32_t item = ms(kCarriedItem), progress = ms(kHubProgress);
    bool entry = item == kHubItems || item == kHubItems + 1;
    bool second = item >= kHubItems + 14 && item <= kHubItems + 18;
    if (entry && !(progress & kGaveSecondItem)) {
        putBack();
        ms(kHubProgress) |= kGaveEntryItem;
        ms(kHubItems + 1) = 0;
        ms(kHubItems) = 1;
        ShowText(28116, 1);
    } else if (entry && !(progress & kStoryDone)) {
        putBack();
        ms(kHubProgress) |= kHeardStory | kStoryDone;
        ms(kReminderOn) = 0;
        ReminderActive = 0;
        ms(kStoryIndex) = 1;
        goTo(23, -160, 0);
    } else if (second && (progress & kGaveEntryItem)) {
        ms(kHubProgress) |= kGaveSecondItem;
        ms(item) = 0;
        putBack();
        ShowText(28118, 1);
        ms(kReminderOn) = 1;
        ReminderActive = 1;
        ms(kReminderStart) = now();
    } else {
        // Back in the bag first, so the remark's button is not under it.
        putBack();
        SayRandomRemark();
    }
}

void receptionistBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    Actor& a = *CurrentActor;
    if (Frozen()) return;
    // State 6 is the talk started by PlayAnimAbs below. While it runs the rest is skipped, so a
    // reminder cannot break into it.
    if (a.state == 6) {
        if (a.animSpeed != 0) return;
        // Her talk ended.
        receptionistStand();
        ZoneSend(kMsgRedraw);
        // The old count decides: the first talk ends with text 28114, later ones with 28115.
        ShowText(ReceptionistTalks++ == 0 ? 28114 : 28115, 1);
        return;
    }
    int32_t progress = ms(kHubProgress);
    if (ms(kReminderOn) && ReminderActive) {
        int32_t waited = now() - ms(kReminderStart);
        // time() counts whole seconds, so the reminder comes from the tenth second on, or from the
        // twentieth once the story was heard. Setting the start again makes it repeat.
        if ((progress & kHeardStory) ? waited >= 20 : waited > 9) {
            ShowText((progress & kHeardStory) ? 28124 : 28119, 1);
            ms(kReminderStart) = now();
        }
    }
    if (++HallFrames == 4) {
        if (progress & kBothExhibitsDone) {
            LastKey = 0x11B;
            ExitChoice = -1;
            QuitRequested = 1;
            return;
        }
        if (ms(kGreetingPending)) {
            ms(kGreetingPending) = 0;
            ShowText(28113, 1);
        }
    }
    bool target = IsClickTarget() != 0;
    if (e.dropped && target) {
        receiveItem();
    } else if (e.clicked && target) {
        // The reply follows the trade. Once both items are given but the story is still untold, a
        // click has no answer.
        if (!(progress & kGaveEntryItem)) {
            PlayAnimAbs(6, 8, 4);
            RequestSoundCue(9, 32022, 2);
            ZoneSend(kMsgRedraw);
        } else if (!(progress & kGaveSecondItem)) {
            ShowText(28117, 1);
        } else if (progress & kStoryDone) {
            ShowText(28142, 1);
        }
    }
    // Cleared even if another actor won the click, so a lost press is not answered in a later
    // frame.
    e.dropped = e.clicked = false;
}

// Only notes the press; receptionistBehaviour answers it once IsClickTarget shows that she won it.
// The message code tells a plain click from the drop of a carried item.
void receptionistMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    Extra& e = ex();
    switch (CurrentMessage->code) {
    case kMsgHover: HoverCursor(10); break;
    case kMsgButtons:
        if (leftPress() && HitTestClick()) e.clicked = true;
        break;
    case kMsgButtonsCarrying:
        if (leftPress() && HitTestClick()) e.dropped = true;
        break;
    default: break;
    }
}

// The doorway behind the desk opens the board once her story was told.
void doorwayBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    if (Frozen()) return;
    // The press counts only if no actor claimed it, so somebody standing in front of the doorway
    // goes first.
    if (e.clicked && !HasClickTarget() && (ms(kHubProgress) & kHeardStory)) {
        ZoneSend(kMsgOpenCloseUp, 0, 0, 23, 24);
        ZoneSend(kMsgRedrawShow);
    }
    e.clicked = false;
}

bool inOwnZone() {
    const Actor& a = *CurrentActor;
    if (a.ownZone < 0) return false;
    const Zone& z = Zones[static_cast<size_t>(a.ownZone)];
    // The coordinates are read as signed words, so a position left of or above the screen stays
    // negative. The right and bottom edges are outside: the doorway's zone from 130 to 190 takes x
    // = 189 but not 190.
    int x = static_cast<int16_t>(CurrentMessage->c), y = static_cast<int16_t>(CurrentMessage->d);
    return x >= z.x && x < z.x + z.width && y >= z.y && y < z.y + z.height;
}

void doorwayMessage() {
    if (FreezeOrThaw() || Frozen()) return;
    if (!(ms(kHubProgress) & kStoryDone) || !inOwnZone()) return;
    // Priority 297 is a weak offer just under the 300 that loses to the reset, so a shape offered
    // with a lower number replaces it.
    if (CurrentMessage->code == kMsgHover) OfferCursorShape(12, 297);
    else if (CurrentMessage->code == kMsgButtons && leftPress()) ex().clicked = true;
}

// ---- the board ----

const int kColumnLeft[5] = {77, 111, 146, 182, 218};
const ScreenRect kLabelStrip{38, 182, 283, 193};

// The stage as the board was opened, for putting back what an outline
// covered (taken at the first hover, while nothing is drawn on the board).
std::vector<uint8_t> g_boardClean;

// What was drawn on the stage reaches both shown pages (the destination is
// the stage only while it is marked: the clip window stays the close-up's).
void stageDrawn(std::initializer_list<ScreenRect> rects) {
    DispEx(DisplayList().cmd(STGDESTIN));
    for (const ScreenRect& r : rects) MarkDirty(r);
    DispEx(DisplayList().cmd(MEMDESTIN));
}

// Drawn straight onto the stage page, so that the close-up's clip for the
// actors stays as it is.
void eraseHover() {
    if (!BoardHover) return;
    // The outline includes the right and bottom edges, so the area grows by one to the left and
    // top and by two to the right and bottom. For cell 0, (77, 33) to (99, 41), that is (76, 32)
    // to (101, 43), and the copy is read from 32 * 320 + 76 = 10316.
    ScreenRect r{static_cast<int16_t>(BoardHoverRect.left - 1), static_cast<int16_t>(BoardHoverRect.top - 1),
                 static_cast<int16_t>(BoardHoverRect.right + 2), static_cast<int16_t>(BoardHoverRect.bottom + 2)};
    IntersectRect(r, ScreenRectangle(), r);
    Handle stage = PageHandle(kSTG);
    if (!g_boardClean.empty() && !EmptyRect(r)) {
        WriteRect(*LockBitmap(stage), r, &g_boardClean[static_cast<size_t>(r.top) * 320 + r.left], 320, -1);
        UnlockBitmap(stage);
    }
    FillRect(stage, kLabelStrip, 0x0101);
    stageDrawn({r, kLabelStrip});
    BoardHover = 0;
}

// Returns a copy, since the list is freed before the name is used. A cell past the end of the list
// gives an empty name.
std::string exhibitName(int cell) {
    Handle list = LoadItemList(28102);
    const Item* items = LockItemList(list);
    std::string name = cell < ItemCount(items) ? items[cell].text : "";
    UnlockItemList(list);
    FreeItemList(list);
    return name;
}

void showHover(int cell, const ScreenRect& rect) {
    Handle stage = PageHandle(kSTG);
    if (g_boardClean.empty()) {
        g_boardClean.assign(320 * 200, 0);
        ReadRect(*LockBitmap(stage), ScreenRect{0, 0, 320, 200}, g_boardClean.data());
        UnlockBitmap(stage);
    }
    eraseHover();
    // Set after eraseHover, which still needs the old rectangle and ends by setting BoardHover to
    // 0.
    BoardHover = static_cast<int16_t>(cell + 1);
    BoardHoverRect = rect;
    // The cell's outline in colour 20, its edges inside right and bottom included.
    const int16_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    for (const ScreenRect& edge : {ScreenRect{l, t, static_cast<int16_t>(r + 1), static_cast<int16_t>(t + 1)},
                                   ScreenRect{l, b, static_cast<int16_t>(r + 1), static_cast<int16_t>(b + 1)},
                                   ScreenRect{l, t, static_cast<int16_t>(l + 1), static_cast<int16_t>(b + 1)},
                                   ScreenRect{r, t, static_cast<int16_t>(r + 1), static_cast<int16_t>(b + 1)}})
        FillRect(stage, edge, 0x1414);
    std::string name = exhibitName(cell);
    uint16_t colour = SetTextColour(0x0F0F);
    DrawText(stage, name.c_str(), -1, 40, 183);
    SetTextColour(colour);
    stageDrawn({ScreenRect{l, t, static_cast<int16_t>(r + 1), static_cast<int16_t>(b + 1)}, kLabelStrip});
}

// Emptying the saved stage makes the first hover take a new copy; an older one would put back
// pixels from the previous time the board was open.
void boardInit() {
    fresh();
    BoardHover = 0;
    g_boardClean.clear();
}

void boardMessage() {
    Extra& e = ex();
    // The third message shows the greeting, once as long as kBoardGreeted stays set. The first
    // four are otherwise ignored, and hovering and clicking work from the fifth.
    if (++e.messages == 3 && !ms(kBoardGreeted)) {
        ShowText(28143, 1);
        ms(kBoardGreeted) = 1;
    }
    if (e.messages < 5) return;
    int x = static_cast<int16_t>(CurrentMessage->c), y = static_cast<int16_t>(CurrentMessage->d);
    ScreenRect rect;
    int cell = BoardCellAt(x, y, rect);
    if (CurrentMessage->code == kMsgHover) {
        if (cell < 0) {
            eraseHover();
            return;
        }
        OfferCursorShape(10, 297);
        if (cell + 1 != BoardHover) showHover(cell, rect);
    } else if (CurrentMessage->code == kMsgButtons && leftPress() && (cell == 8 || cell == 9)) {
        // Only cells 8 and 9 lead anywhere, as exits 4 and 5. ResumeAfterExhibit adds the 4 again
        // to find the cell. The state is saved first because that routine loads it back.
        SaveGameState();
        KeepClip = false;
        QuitRequested = 1;
        ExitChoice = static_cast<int16_t>(cell - 4);
    }
}

// ---- the story teller (view 23) ----

void storyTellerInit() {
    fresh();
    Extra& e = ex();
    e.font = LoadFont(32034);
    // The font in use before is kept so that it can be put back when the story ends.
    e.previousFont = SetFont(e.font);
    e.list = LoadItemList(28120);
    e.item = -1;
    ScreenRect all{0, 0, 320, 200};
    DispEx(DisplayList().cmd(RESETWINDOW).cmd(STGDESTIN).cmd(CLRDESTIN, {0x0101}).cmd(MEMDESTIN).cmd(MOVECURSOR, {160, 100}));
    MarkDirty(all);
}

void storyTellerBehaviour() {
    Extra& e = ex();
    ClearZoneSends();
    Actor& a = *CurrentActor;
    if (e.step == 2) return;
    bool talking = a.animSpeed != 0;
    if (!talking) ++e.frames;
    // The pause of 128 frames counts only while no animation runs, so a long speech does not use
    // it up. A press moves on even in the middle of the speech.
    bool next = e.item < 0 || e.clicked || (!talking && e.frames >= 128);
    e.clicked = false;
    if (!next) return;
    const Item* items = LockItemList(e.list);
    int count = ItemCount(items);
    ++e.item;
    e.frames = 0;
    if (e.item < count) {
        int speaker = items[e.item].parameter == 5 ? 1 : 0;
        int x = speaker ? 160 : 0;
        ScreenRect area{0, 0, 320, 160};
        drawTextPicture(items[e.item].text, 160, x, 100, &area);
        // The speaker starts as -1, so the first item places the figure in any case; later it
        // moves only when the other side speaks, to the middle of the left or right half of the
        // screen.
        if (speaker != e.speaker) {
            e.speaker = speaker;
            MoveTo((speaker ? 240 : 80) * kOne, 196 * kOne, a.z);
        }
        PlayAnim(6, speaker, 3);
    }
    UnlockItemList(e.list);
    if (e.item < count) return;
    // The end mark: back to the hall.
    FreeItemList(e.list);
    // The old font is selected before the story's font is freed, so the current font is not a
    // freed one.
    SetFont(e.previousFont);
    FreeBitmap(e.font);
    e.list = e.font = 0;
    e.step = 2;
    goTo(kHallView, 160, 180);
}

// ---- the scene scripts ----

constexpr uint16_t kSignals = kZoneSignals;
constexpr uint16_t kPersistent = kPersistentActor;

SceneRecord actor(uint8_t kind, uint16_t mask, int x, int y, uint16_t flagsA, uint16_t flagsB, uint16_t set, uint16_t base,
                  int32_t user0 = 0, uint8_t zoneKind = kSignalZone, ScreenRect zone = {0, 0, 320, 200}) {
    // Zones are written by their edges and stored with a width and height: {208, 102, 232, 150}
    // becomes 208, 102, 24, 48. The default covers the whole screen, which lets an opening actor
    // take a press anywhere.
    Box box{zone.left, zone.top, static_cast<int16_t>(zone.right - zone.left), static_cast<int16_t>(zone.bottom - zone.top)};
    return ActorRecord(kind, mask, x, y, static_cast<uint8_t>(flagsA), static_cast<uint8_t>(flagsB), set, base, user0,
                       zoneKind, box);
}

SceneRecord area(uint8_t kind, int x, int y, int w, int h, bool persistent) {
    return AreaRecord(kind, kind == kHubKinds.walkArea ? kHubKinds.walkWall : 0, x, y, w, h, persistent);
}

SceneRecord end() { return EndRecord(); }

// The view table points into these vectors, and the scene is started with a pointer to the
// residents, so they must not grow or be replaced once hubScenes has filled them.
struct HubScenes {
    std::vector<SceneRecord> residents;
    std::array<std::vector<SceneRecord>, kHubViews + 1> views;
    ModuleData data;
    RoutineTables tables;
};

HubScenes* g_hub = nullptr;

HubScenes& hubScenes() {
    static HubScenes hub;
    // g_hub marks that the tables are built. They are filled at the first call and, being static,
    // keep their addresses for later hub starts.
    if (g_hub) return hub;
    g_hub = &hub;
    constexpr uint16_t kCharacterA = 0x80 | kPersistent, kCharacterB = 0x80 | 0x40 | 0x20 | 0x04;
    hub.residents = {
        actor(kKindGuide, 0xF00B, 10, 190, kCharacterA, kCharacterB, 0, 0, 0, 1, {-5, 130, 25, 190}),
        actor(kKindCompanion, 0xF00B, -70, 180, kCharacterA, kCharacterB, 0, 6, 0, 2, {-82, 132, -58, 180}),
        area(kHubKinds.walkArea, 0, 160, 319, 39, true),
        actor(kHubKinds.tracker, 0, 160, 100, kPersistent, 0x80, 0, 0, 0, kHubKinds.trackerZone, {160, 100, 161, 101}),
        actor(kKindInfoSpot, 0x000B, 1, 133, kPersistent, kSignals, 0, 17, 0, 4, {1, 133, 17, 149}),
        actor(kKindViewManager, 0x0001, 24, 12, kPersistent, 0x40, 1, 0, 0, 0),
        actor(kHubKinds.bag, 0x000C, 236, 18, kPersistent, 0x40, 1, 23, 0, 0),
        actor(kEscWatcher, 0, 0, 0, kPersistent, 0x80, 0, 0),
        actor(kGameMenu, 0, 0, 0, kPersistent, 0x80, 0, 0),
        end(),
    };
    auto noWalk = area(kHubKinds.noWalkArea, 0, 150, 320, 50, false);
    hub.views[1] = {actor(kAnimation, 0, 160, 100, 0, 0, 1, 29, 0, 0), noWalk, end()};
    for (int v : {2, 3, 4}) hub.views[static_cast<size_t>(v)] = {actor(kTimedAdvance, 0x0008, 160, 90, 0, kSignals, 1, 26), noWalk, end()};
    hub.views[5] = {actor(kBranch, 0, 0, 0, 0, kSignals, 1, 0), end()};
    hub.views[6] = {actor(kStorySpeech, 0x0008, 0, 0, 0, kSignals, 1, 0), end()};
    hub.views[7] = {actor(kStoryReveal, 0x0008, 60, 160, 0, kSignals, 1, 29), end()};
    hub.views[8] = {actor(kTimedExit, 0x0008, 120, 110, 0, kSignals, 1, 27), actor(kAnimation, 0, 200, 110, 0, 0, 1, 28, 0, 0), end()};
    hub.views[9] = {actor(kTitle, 0x0008, 0, 0, 0, kSignals, 1, 0), end()};
    hub.views[21] = {
        actor(kDoorway, 0x000A, 0, 0, 0, kSignals, 1, 0, 0, kSignalZone, {130, 40, 190, 120}),
        actor(kReceptionist, 0x000A, 220, 150, 0, kSignals, 0, 8, 0, kSignalZone, {208, 102, 232, 150}),
        actor(kHubKinds.closeUp, 0x000B, 0, 0, 0, kSignals, 1, 24, 23, kHubKinds.closeUpZone),
        area(kHubKinds.walkArea, 0, 160, 319, 39, false),
        area(kHubKinds.noWalkArea, 0, 0, 320, 100, false),
        end(),
    };
    hub.views[22] = {actor(kHubKinds.puzzle, 0x0002, 0, 0, 0, kSignals, 1, 0, 0, kHubKinds.puzzleZone), noWalk, end()};
    hub.views[23] = {actor(kStoryTeller, 0x0008, 80, 196, 0, kSignals, 1, 19), end()};
    hub.views[24] = {actor(kBoard, 0x0008, 0, 0, 0x04, 0x40, 1, 0, 0, 0), end()};

    ModuleData& d = hub.data;
    d.kinds = kHubKinds;
    // Indexed by view number, so slot 0 is unused. Views 10 to 20 get no records above and stay
    // null.
    d.viewTable.assign(kHubViews + 1, nullptr);
    for (int v = 1; v <= kHubViews; ++v)
        if (!hub.views[static_cast<size_t>(v)].empty()) d.viewTable[static_cast<size_t>(v)] = hub.views[static_cast<size_t>(v)].data();
    d.viewPictures = {0, 5, 0, 1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 38};
    d.viewTexts.assign(kHubViews + 1, 0);
    d.bagFirstIndex = kHubItems;

    RoutineTables& t = hub.tables;
    InstallTemplate(t, kHubKinds);
    t.kind(kAnimation, animationInit, nullptr, nullptr);
    t.kind(kTimedAdvance, fresh, timedAdvanceBehaviour, clickMessage);
    t.kind(kBranch, fresh, branchBehaviour, nullptr);
    t.kind(kStorySpeech, fresh, storySpeechBehaviour, clickMessage);
    t.kind(kStoryReveal, storyRevealInit, storyRevealBehaviour, nullptr);
    t.kind(kTimedExit, timedExitInit, timedExitBehaviour, clickMessage);
    t.kind(kTitle, fresh, titleBehaviour, clickMessage);
    t.kind(kReceptionist, receptionistInit, receptionistBehaviour, receptionistMessage);
    t.kind(kDoorway, fresh, doorwayBehaviour, doorwayMessage);
    t.kind(kStoryTeller, storyTellerInit, storyTellerBehaviour, clickMessage);
    t.kind(kBoard, boardInit, nullptr, boardMessage);
    t.kind(kEscWatcher, fresh, escWatcherBehaviour, nullptr);
    t.kind(kGameMenu, fresh, gameMenuBehaviour, nullptr);
    // Messages queued by goTo leave through the test of this zone kind, so an actor that changes
    // views needs a zone of kind kSignalZone.
    t.zoneTest[kSignalZone] = PostZoneSends;
    return hub;
}

}  // namespace

int BoardCellAt(int x, int y, ScreenRect& rect) {
    DispEx(DisplayList().cmd(PENCOLOR, {0x1414}));
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            // Rows are 8 high with a gap of 2, and cells are numbered down the columns. The point
            // (115, 65) lies in column 1, from 111 to 133, and row 3, from 63 to 71, which gives 1
            // * 5 + 3 = 8. A point in a gap gives -1 and leaves `rect` unchanged.
            ScreenRect cell{static_cast<int16_t>(kColumnLeft[c]), static_cast<int16_t>(33 + 10 * r),
                            static_cast<int16_t>(kColumnLeft[c] + 22), static_cast<int16_t>(41 + 10 * r)};
            if (x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom) {
                rect = cell;
                return c * 5 + r;
            }
        }
    return -1;
}

int HubItemHook(PanelEntry* entries, int index, int, int, int doubleClick) {
    // Only a double-click on the entry holding item 0 is handled here, with 0 as the answer;
    // anything else returns 1 untouched. The menu itself is opened later by gameMenuBehaviour, and
    // is not requested while a close-up is open.
    if (!doubleClick || entries[index].item != 0) return 1;
    LastKey = 0x11B;
    SetItemCursor(-1, 0, 0);
    ms(kCarriedItem) = -1;
    if (!ms(kMsCloseUpOpen)) ms(kHubProgress) |= kMenuRequested;
    return 0;
}

void ResumeAfterExhibit(int completedBit) {
    LoadGameState();
    // The names of the hub's items are the hub's, whatever the file says.
    ms(kItemNamesId) = 28101;
    // Changed after the load, which would otherwise bring back the saved value; a returning player
    // is not greeted again.
    ms(kGreetingPending) = 0;
    ReminderActive = 1;
    // Turns the exit number back into a board cell: 5 becomes 9. The range is tested before the
    // table is written. With cells 8 and 9 both done, the receptionist ends the hub at her fourth
    // frame.
    VisitedExhibit = static_cast<int16_t>(VisitedExhibit + 4);
    if ((completedBit & ExhibitResult) && VisitedExhibit >= 0 && VisitedExhibit < kBoardCells)
        CompletionTable[static_cast<size_t>(VisitedExhibit)] = 1;
    if (CompletionTable[8] && CompletionTable[9]) ms(kHubProgress) |= kBothExhibitsDone;
}

void HubEntry() {
    HubScenes& hub = hubScenes();
    SeedRandom();
    ResetActors();
    StartTemplate(hub.data);
    // These variables live outside ModuleState and would keep their values from an earlier run of
    // the hub.
    g_extra.fill(Extra{});
    ReminderActive = 0;
    HallFrames = 0;
    BoardHover = 0;
    ReceptionistTalks = 0;
    CompletionTable.fill(0);
    // A start room outside the hub's views counts as the first.
    if (StartRoom < 1 || StartRoom > kHubViews) StartRoom = 1;
    // Room 1 stands for the whole opening: it begins at the title in view 9, and kFirstOpening
    // sends view 8 on to view 2.
    if (StartRoom == 1) {
        StartRoom = 9;
        ms(kFirstOpening) = 1;
    }
    ms(kMsCurrentView) = StartRoom;
    ms(kMsRedrawFrame) = 0;
    ms(kCarriedItem) = -1;
    ms(kItemPanelFixed) = 0;
    ms(kItemNamesId) = 28101;
    ms(kOpeningDone) = 0;
    ms(69) = 1;
    for (int i : {2, 3, 4, 5, 6}) ms(kHubItems + i) = 1;
    // Starting in the hall means coming back from an exhibit, so the saved state is loaded over
    // the defaults set above. The assignments after this branch hold whatever was loaded.
    if (StartRoom == kHallView) {
        ResumeAfterExhibit(1);
    } else {
        ms(kGreetingPending) = 1;
        ms(kHubItems + 1) = 1;
        ms(kHubItems + 17) = 1;
        DispEx(DisplayList().cmd(DISABLECURSOR));
    }
    ms(kHubItems + 2) = 1;
    ms(kHubItems + 6) = 1;
    ms(kMsInfoSpotsOff) = 1;
    ms(kPanelBlocked) = 1;
    ms(kMsNoViewLine) = 1;
    ViewRect = Box{0, 0, 320, 200};
    PlayArea = Box{0, 0, 320, 200};
    LoadedSpriteSets[0] = LoadSpriteSet(0, false);
    LoadedSpriteSets[1] = LoadSpriteSet(28000, false);
    StartScene(hub.residents.data(), hub.tables.tables());
    ItemPanelHook = HubItemHook;
}

}  // namespace exhibit
