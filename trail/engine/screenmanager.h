// The screen manager: a stack of at most 10 screens (the top one current), the
// screen factory, event delivery, one queued screen request carried out per
// idle tick, and the background music.
#pragma once

#include <cstdint>
#include <functional>

#include "trail/engine/screen.h"

namespace trail {

struct ScreenRequest {
    enum Kind : uint16_t { kGoTo = 1, kPush = 2, kPop = 3, kReplaceTop = 5, kQuit = 7 };
    uint16_t kind = 0;
    uint16_t idOrCount = 0;
    uint16_t value = 0;
    uint16_t spare = 0;
};

// Builds the screen class of one screen id; `current` is the value of the
// screen current at that moment (0 when none). Null when it cannot.
using ScreenCreator = std::function<Screen*(uint16_t value, uint16_t current)>;

// The game's screen classes register themselves by id (multiples of 100 from
// 200 to 2400, except 1900, which has no class).
void registerScreenClass(uint16_t id, ScreenCreator creator);
void clearScreenClasses();
bool hasScreenClass(uint16_t id);
// The creator registered for an id (empty when none).
ScreenCreator screenClass(uint16_t id);

class ScreenManager : public RootObject {
public:
    static constexpr int kStackSize = 10;
    static constexpr int kMusicCount = 21;

    ScreenManager();
    ~ScreenManager() override;

    uint32_t postEvent(uint32_t event, uint32_t parameter);
    uint32_t goTo(uint32_t key);
    uint32_t push(uint32_t key);
    void replaceTop(uint32_t key);
    void pop(int count);
    void removeAll();
    Screen* screenBelow(const Screen* screen) const;
    // Carries out the queued request; 0 only for a quit request.
    uint32_t step();
    Screen* createScreen(uint32_t key);

    void queueRequest(const ScreenRequest& request);
    void queuePop();
    void queueReturn();

    void playMusic(int16_t index);
    void stopMusic();

    Screen* current() const { return stack_[0]; }
    Screen* at(int i) const { return i >= 0 && i < kStackSize ? stack_[i] : nullptr; }
    bool pending() const { return pending_ != 0; }
    bool busy() const { return busy_ != 0; }
    const ScreenRequest& queued() const { return request_; }
    uint16_t removedId() const { return removedId_; }
    uint16_t removedValue() const { return removedValue_; }
    int16_t musicIndex() const { return musicIndex_; }
    uint16_t musicVolume() const { return musicVolume_; }

private:
    void send(Screen* screen, uint16_t code);
    void afterSwitch(bool drain);
    void remember(const Screen* screen);
    bool putOnTop(Screen* screen);

    uint16_t busy_ = 1;
    uint16_t pending_ = 0;
    ScreenRequest request_;
    int16_t musicIndex_ = 0;
    Screen* stack_[kStackSize] = {};
    uint16_t removedId_ = 0;
    uint16_t removedValue_ = 0;
    uint16_t musicVolume_ = 255;
};

class MediaObject;
// Plays a sound effect once when the sound-effect permission and switch are
// both on; nothing for a null object.
void playSoundEffect(MediaObject* sound);

// The one screen manager of the program (null before start-up and after shutdown).
extern ScreenManager* gScreenManager;

}  // namespace trail
