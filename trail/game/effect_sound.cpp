/*
 * Holds at most one sound: fetching gives back the old one first, and an empty holder ignores play
 * and reports that nothing is playing.
 */
#include "trail/game/effect_sound.h"

#include "trail/engine/soundmanager.h"
#include "trail/game/screen_support.h"

namespace trail {

void HeldSound::fetch(uint16_t kind, uint16_t id) {
    release();
    sound_ = acquireSound(kind, id);
}

void HeldSound::release() {
    if (sound_) releaseCached(sound_);
    sound_ = nullptr;
}

void HeldSound::play() {
    if (sound_) sound_->play(false);
}

bool HeldSound::playing() const { return sound_ && sound_->state() == kMediaBusy; }

}  // namespace trail
