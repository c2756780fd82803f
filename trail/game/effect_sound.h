// A sound of the game's sound manager held by a screen or sprite: fetched by
// kind and id, played, asked whether it plays, given back.
#pragma once

#include <cstdint>

namespace trail {

class MediaObject;

class HeldSound {
public:
    HeldSound() = default;
    HeldSound(uint16_t kind, uint16_t id) { fetch(kind, id); }
    ~HeldSound() { release(); }
    HeldSound(const HeldSound&) = delete;
    HeldSound& operator=(const HeldSound&) = delete;

    void fetch(uint16_t kind, uint16_t id);
    void release();
    void play();
    bool playing() const;
    bool held() const { return sound_ != nullptr; }

private:
    MediaObject* sound_ = nullptr;
};

}  // namespace trail
