/*
 * Owns the screens on the stack and switches between them, either directly or through a single
 * queued request that step carries out. Each switch builds its screen through createScreen, which
 * looks up the creator registered for the id, and busy_ is set meanwhile so that events and nested
 * pushes cannot reach a half-changed stack. A screen covered by another gets a suspend event and
 * the covered flag, and a resume event when it is uncovered. The id and value of the screen
 * removed last are kept so that queueReturn can go back to it.
 */
#include "trail/engine/screenmanager.h"

#include <map>

#include "trail/engine/mediaobject.h"
#include "trail/engine/preferences.h"
#include "trail/engine/shell.h"

namespace trail {

ScreenManager* gScreenManager = nullptr;

namespace {

// The table is built on first use, so registration works even from static initialisers that run
// before this file's own.
std::map<uint16_t, ScreenCreator>& classes() {
    static std::map<uint16_t, ScreenCreator> table;
    return table;
}

// Resource id, id in the speech-less edition, loop flag.
struct MusicEntry {
    uint16_t id, speechlessId, loop;
};
// Indexed by playMusic's argument: tune 2 is resource 50002, or 1000 in the speech-less edition,
// and loops.
constexpr MusicEntry kMusic[ScreenManager::kMusicCount] = {
    {50000, 20000, 0}, {50001, 21000, 0}, {50002, 1000, 1},  {50003, 8000, 1},  {50004, 9000, 0},
    {50005, 10000, 0}, {50006, 11000, 0}, {50007, 12000, 0}, {50008, 16000, 0}, {50009, 22000, 0},
    {50010, 17000, 0}, {50011, 18000, 0}, {50012, 19000, 0}, {50013, 3000, 0},  {50014, 4000, 0},
    {50015, 5000, 0},  {50016, 2000, 1},  {50017, 13000, 0}, {50018, 6000, 0},  {50019, 7000, 1},
    {50020, 15000, 1},
};

}  // namespace

void Screen::mouseMoved(Point) { shell().setCursor(0); }

void registerScreenClass(uint16_t id, ScreenCreator creator) { classes()[id] = std::move(creator); }
void clearScreenClasses() { classes().clear(); }
bool hasScreenClass(uint16_t id) { return classes().count(id) > 0; }
ScreenCreator screenClass(uint16_t id) {
    auto it = classes().find(id);
    return it == classes().end() ? ScreenCreator{} : it->second;
}

// busy_ starts as 1 in the class; until it is cleared, postEvent drops events and step does
// nothing.
ScreenManager::ScreenManager() { busy_ = 0; }

ScreenManager::~ScreenManager() { removeAll(); }

// Goes straight to the screen, without postEvent's busy check, and ignores the result.
void ScreenManager::send(Screen* screen, uint16_t code) {
    if (screen) screen->handleEvent(screenEvent(code), 0);
}

void ScreenManager::remember(const Screen* screen) {
    removedId_ = screen->id;
    removedValue_ = screen->value;
}

void ScreenManager::afterSwitch(bool drain) {
    shell().updateMenuState();
    shell().invalidateWindow();
    if (drain) shell().drainMouseMessages();
}

// Events arriving while a screen is being built are dropped, not queued, and count as unhandled.
uint32_t ScreenManager::postEvent(uint32_t event, uint32_t parameter) {
    if (busy_ || !stack_[0]) return 0;
    return stack_[0]->handleEvent(event, parameter) != 0 ? 1 : 0;
}

Screen* ScreenManager::createScreen(uint32_t key) {
    const uint16_t id = static_cast<uint16_t>(key >> 16);
    const uint16_t value = static_cast<uint16_t>(key & 0xFFFF);
    shell().setCursor(1);
    Screen* screen = nullptr;
    if (id >= 200 && id <= 2400 && id % 100 == 0 && id != 1900) {
        auto it = classes().find(id);
        // The creator is told the value of the screen on top at this moment. After goTo has
        // emptied the stack that is 0.
        if (it != classes().end()) screen = it->second(value, stack_[0] ? stack_[0]->value : 0);
    }
    if (screen) {
        // Set after the creator returns, so these replace whatever it stored; code in a screen's
        // constructor cannot rely on them.
        screen->value = value;
        screen->id = id;
    }
    shell().setCursor(0);
    return screen;
}

uint32_t ScreenManager::goTo(uint32_t key) {
    removeAll();
    busy_ = 1;
    // Cleared after the old screens are gone but before the new one is built: a request queued
    // during removal is discarded, one queued by the new screen's creator survives.
    pending_ = 0;
    shell().drainMouseMessages();
    stack_[0] = createScreen(key);
    busy_ = 0;
    afterSwitch(false);
    const uint16_t id = static_cast<uint16_t>(key >> 16);
    const uint16_t value = static_cast<uint16_t>(key & 0xFFFF);
    if (id != 1000 && id != 1100 && id != 900 && value != 4000) shell().markGameChanged();
    Screen* screen = stack_[0];
    if (!busy_ && screen) send(screen, kEventPaint);
    return screen ? 1 : 0;
}

// Shifts the stack down and puts the screen on top; false (the screen deleted)
// when the stack is full.
bool ScreenManager::putOnTop(Screen* screen) {
    if (stack_[kStackSize - 1]) {
        delete screen;
        return false;
    }
    // Runs from the bottom up so that each pointer is copied before its slot is overwritten. The
    // last slot was checked to be empty, so no screen is lost.
    for (int i = kStackSize - 1; i > 0; --i) stack_[i] = stack_[i - 1];
    stack_[0] = screen;
    afterSwitch(false);
    send(screen, kEventPaint);
    return true;
}

uint32_t ScreenManager::push(uint32_t key) {
    // A screen being built that pushes another (an opener's action, a money
    // remark) gets it on the next tick, over itself once it is in place.
    if (busy_) {
        // The 1 returned here means accepted, not shown.
        queueRequest({ScreenRequest::kPush, static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key & 0xFFFF), 0});
        return 1;
    }
    if (!busy_ && stack_[0]) {
        send(stack_[0], kEventSuspend);
        stack_[0]->covered = 1;
    }
    shell().drainMouseMessages();
    busy_ = 1;
    // Must come before createScreen; clearing it afterwards would lose a push that the new screen
    // queued while being built.
    pending_ = 0;
    Screen* screen = createScreen(key);
    busy_ = 0;
    if (screen && putOnTop(screen)) return 1;
    // No new screen: the one that was covered for it is uncovered again.
    if (stack_[0]) {
        send(stack_[0], kEventResume);
        stack_[0]->covered = 0;
    }
    return 0;
}

// Removes up to count screens and stops early on an empty stack. The uncovered screen gets no
// resume event here; step and replaceTop send it themselves.
void ScreenManager::pop(int count) {
    for (int n = 0; n < count && stack_[0]; ++n) {
        remember(stack_[0]);
        delete stack_[0];
        for (int i = 0; i < kStackSize - 1; ++i) stack_[i] = stack_[i + 1];
        stack_[kStackSize - 1] = nullptr;
    }
    afterSwitch(true);
}

// Works from the top down, so the screen remembered at the end is the lowest one: with 500 over
// 300, removedId_ becomes 300. Covered screens are resumed before deletion, which pairs off their
// earlier suspend.
void ScreenManager::removeAll() {
    for (int i = 0; i < kStackSize; ++i) {
        Screen* screen = stack_[i];
        if (!screen) continue;
        remember(screen);
        if (screen->covered) {
            send(screen, kEventResume);
            screen->covered = 0;
        }
        delete screen;
        stack_[i] = nullptr;
    }
}

void ScreenManager::replaceTop(uint32_t key) {
    pop(1);
    // The screen beneath is still marked covered from the earlier push. It gets a resume for the
    // screen that left and a suspend for the one about to come; if none comes, the code at the end
    // uncovers it.
    if (stack_[0]) {
        send(stack_[0], kEventResume);
        send(stack_[0], kEventSuspend);
    }
    busy_ = 1;
    pending_ = 0;
    Screen* screen = createScreen(key);
    busy_ = 0;
    if (screen && putOnTop(screen)) return;
    if (stack_[0]) {
        send(stack_[0], kEventResume);
        stack_[0]->covered = 0;
    }
}

// Null for the bottom screen, for one not on the stack and for a null argument, which would
// otherwise match an empty slot.
Screen* ScreenManager::screenBelow(const Screen* screen) const {
    for (int i = 0; i + 1 < kStackSize; ++i)
        if (stack_[i] == screen && screen) return stack_[i + 1];
    return nullptr;
}

// Does not look at pending_, and request_ keeps its content after being carried out, so call it
// only while pending() is true. While busy it leaves the request waiting.
uint32_t ScreenManager::step() {
    if (busy_) return 1;
    pending_ = 0;
    // Copied because a screen may queue a new request, overwriting request_, while this one is
    // carried out.
    const ScreenRequest r = request_;
    const uint32_t key = screenKey(r.idOrCount, r.value);
    switch (r.kind) {
    case ScreenRequest::kGoTo:
        goTo(key);
        break;
    case ScreenRequest::kPush:
        push(key);
        break;
    case ScreenRequest::kPop:
        // queuePop sends a count of 0, which removes one screen, as 1 does.
        pop(r.idOrCount < 2 ? 1 : r.idOrCount);
        if (stack_[0]) {
            send(stack_[0], kEventResume);
            stack_[0]->covered = 0;
            send(stack_[0], kEventPaint);
        }
        break;
    case ScreenRequest::kReplaceTop:
        replaceTop(key);
        break;
    case ScreenRequest::kQuit:
        return 0;
    default:
        break;
    }
    return 1;
}

// There is one slot, so a later request replaces one still waiting.
void ScreenManager::queueRequest(const ScreenRequest& request) {
    request_ = request;
    pending_ = 1;
}

void ScreenManager::queuePop() { queueRequest({ScreenRequest::kPop, 0, 0, 0}); }

void ScreenManager::queueReturn() {
    if (removedId_ != 0) queueRequest({ScreenRequest::kGoTo, removedId_, removedValue_, 0});
}

void ScreenManager::playMusic(int16_t index) {
    Shell& s = shell();
    if (index == -1) {
        s.releaseMusic();
        musicIndex_ = -1;
        return;
    }
    if (index < 0 || index >= kMusicCount) return;  // no such tune
    // The same tune is left alone only while it is playing; once it has ended, asking again
    // restarts it.
    if (index == musicIndex_ && s.musicPlaying()) return;
    s.stopMusic();
    s.releaseMusic();
    if (s.musicAllowed()) {
        const MusicEntry& e = kMusic[index];
        s.startMusic(s.speechless() ? e.speechlessId : e.id, e.loop != 0);
    }
    // Recorded even when music is not allowed and nothing was started.
    musicIndex_ = index;
}

void ScreenManager::stopMusic() { shell().stopMusic(); }

void playSoundEffect(MediaObject* sound) {
    if (sound && gPreferences && gPreferences->soundOn()) sound->play(false);
}

}  // namespace trail
