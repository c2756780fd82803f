/*
 * Joins the game's screens to the engine's global objects: conditions, cached pictures and sounds,
 * preferences, the stage, painting and screen requests. The helpers test those globals before use
 * and fall back to a fixed answer, such as null, zero or doing nothing, so that a screen can be
 * built and run without them. What the two acquire functions hand out is counted by its cache and
 * has to go back through releaseCached. Requests made here are only queued on the screen manager.
 */
#include "trail/game/screen_support.h"

#include "platform/crt/crt.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/preferences.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/engine/winmain.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"

namespace trail {

// Callers write through this reference too. Without a running game those writes land in one
// fallback object that lives until the program ends and keeps them.
GameContext& game() {
    if (gGameContext) return *gGameContext;
    // Made only when first needed: a new context draws a random number.
    static GameContext none;
    return none;
}

bool conditionHolds(uint16_t subject, uint16_t place, Condition condition) {
    PreferenceFlags flags;
    if (gPreferences) {
        flags.allowWagering = gPreferences->allowWagering;
        flags.allowCardGame = gPreferences->allowCardGame;
        flags.metricUnits = gPreferences->metricUnits;
    }
    // With no simulation the day event is 0, and with no preferences the flags keep their
    // defaults, so a condition can still be evaluated.
    const int16_t dayEvent = gDailySimulation ? gDailySimulation->dayEventCode() : 0;
    return evaluateCondition({game(), dayEvent, flags, screenWords()}, subject, place, condition) != 0;
}

int randomBelow(int n) { return n > 0 ? crt::rand() % n : 0; }

bool speechless() { return gEdition == 2; }

CelSource* acquirePicture(uint16_t id) {
    if (!gPictureCache) return nullptr;
    CachedObject* object = gPictureCache->acquire(id);
    auto* source = dynamic_cast<CelSource*>(object);
    // An object of another class was still acquired, so it goes back to the cache before null is
    // returned; otherwise that use would never be released.
    if (!source && object) releaseCached(object);
    return source;
}

MediaObject* acquireSound(uint16_t kind, uint16_t id) {
    SoundManager* sounds = gameSoundManager();
    if (!sounds) return nullptr;
    CachedObject* object = sounds->acquire(soundKey(kind, id));
    auto* media = dynamic_cast<MediaObject*>(object);
    if (!media && object) releaseCached(object);
    return media;
}

// Without preferences speech is off while balloons stay on, with reading speed 2, so the lines can
// still be read as text.
bool speechAllowed() { return !speechless() && gPreferences && gPreferences->speechOn(); }
bool balloonsOn() { return !gPreferences || gPreferences->balloonsSwitch != 0; }
uint16_t readingSpeed() { return gPreferences ? gPreferences->readingSpeed : 2; }

void paintScreen(Screen& screen, bool redrawStage) {
    if (!gMainWindow) {
        screen.draw();
        return;
    }
    const bool pictures = gMainStage && gMainStage->background;
    // When beginPaint refuses there must be no endPaint. The stage is redrawn only when it has a
    // background to redraw.
    if (!gMainWindow->beginPaint(redrawStage && pictures ? 1 : 0)) return;
    if (!pictures) {
        // Without the library there is nothing to show: the bare client area.
        win16::RECT client;
        win16::GetClientRect(gMainWindow->hwnd, &client);
        win16::HBRUSH brush = win16::CreateSolidBrush(win16::RGB(102, 51, 0));
        win16::FillRect(gPaint.hdc, &client, brush);
        win16::DeleteObject(brush);
    }
    gMainWindow->paintHook();
    // Drawn after the stage and the hook, so what the screen paints itself lies on top of them.
    screen.draw();
    gMainWindow->endPaint();
}

Sprite* stageSprite(uint32_t id) { return gMainStage ? gMainStage->findSprite(id) : nullptr; }

void KeptStage::keep() {
    if (!gMainStage) return;
    sprites = gMainStage->sprites;
    background = gMainStage->background;
}

void KeptStage::restore() const {
    // A null sprite list means keep never stored one, and then the present stage is left as it is.
    // Only pointers are kept, so the list and the background must still exist here.
    if (!gMainStage || !sprites) return;
    gMainStage->sprites = sprites;
    gMainStage->setBackground(background);
}

void removeStageSprite(Sprite*& sprite) {
    // A sprite on a stage is taken off that stage; one without a stage is deleted directly. Either
    // way the caller's pointer becomes null, so a second call does nothing.
    if (sprite && sprite->stage) sprite->stage->removeSprite(sprite);
    else delete sprite;
    sprite = nullptr;
}

void queueScreen(uint16_t kind, uint16_t id, uint16_t value) {
    if (gScreenManager) gScreenManager->queueRequest({kind, id, value, 0});
}

void queueAction(const ActionRecord& action) {
    // Code, arg and value become kind, id and value. Only the low 16 bits of the value travel:
    // 0x12345 arrives as 0x2345.
    queueScreen(action.code, action.arg, static_cast<uint16_t>(action.value & 0xFFFF));
}

Screen* firstScreenBelowWithId(const Screen* screen, uint16_t id) {
    if (!gScreenManager) return nullptr;
    // The search starts below the given screen, so that screen is never its own answer, even when
    // its id matches.
    for (Screen* s = gScreenManager->screenBelow(screen); s; s = gScreenManager->screenBelow(s))
        if (s->id == id) return s;
    return nullptr;
}

Screen* firstScreenBelowTalks(const Screen* screen) {
    if (!gScreenManager) return nullptr;
    Screen* s = gScreenManager->screenBelow(screen);
    while (s && s->id == 300) s = gScreenManager->screenBelow(s);
    return s;
}

bool isTopScreen(const Screen* screen) { return gScreenManager && gScreenManager->current() == screen; }

uint32_t gameGeneration() { return gGameDocument ? gGameDocument->generation() : 0; }

}  // namespace trail
