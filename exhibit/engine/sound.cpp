/*
 * Passes numbered calls to one native driver object and manages the memory blocks those calls
 * point into. LoadDriver must come first, then StartDriver, then the banks and the song. Blocks
 * the driver goes on using stay locked: banks until FreeBank, a song until StopSong, an effect
 * until StopEffect. Without a driver, CallDriver does nothing, so the game can run silently
 * through the same functions.
 */
#include "exhibit/engine/sound.h"

#include <memory>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/startup.h"
#include "platform/kits/sounddrivers/sounddrivers.h"

namespace exhibit {

namespace {

constexpr uint32_t kInstruments = 128;
constexpr uint32_t kWaveHeader = 44;

std::unique_ptr<sounddrivers::SoundDriver> g_driver;
Handle g_image = 0;
Handle g_song = 0;
Handle g_effect = 0;

// A resource in a new block (from the top of the arena when `top`).
Handle loadBlock(uint16_t id, bool top) {
    uint32_t size = ResourceSize(id);
    if (size == 0) return 0;
    Handle h = HandleAlloc(top ? kMemTop : 0, size);
    LoadWholeResource(id, HandleLock(h));
    HandleUnlock(h);
    return h;
}

}  // namespace

bool DriverLoaded() { return g_driver != nullptr; }

// With `farSize` 0 the whole block is passed. No lock is taken here, so the caller must keep the
// block locked for as long as the driver reads it.
uint32_t CallDriver(uint16_t n, std::initializer_list<uint16_t> args, Handle far, uint32_t farSize) {
    if (!g_driver) return 0;
    sounddrivers::FarData data;
    if (far) {
        data.bytes = HandleAddress(far);
        data.size = farSize ? farSize : HandleSize(far);
    }
    return g_driver->Call(n, args, data);
}

Handle LoadDriver(uint16_t id) {
    uint32_t size = ResourceSize(id);
    auto driver = sounddrivers::SoundDriver::ForImage(id);
    if (size == 0 || !driver) return 0;
    // The image is kept as the game kept it, locked for good; it is never run.
    Handle h = HandleAlloc(kMemTop, size + 16);
    LoadWholeResource(id, HandleLock(h));
    g_image = h;
    g_driver = std::move(driver);
    return h;
}

int StartDriver(uint16_t port, uint16_t dma, uint16_t irq) {
    CallDriver(12, {port});
    CallDriver(14, {dma});
    CallDriver(13, {irq});
    uint32_t version = CallDriver(0, {4});
    // The 32-bit answer goes back as two words, low one first: 0x12345678 becomes 0x5678 and
    // 0x1234.
    CallDriver(9, {0, 10000, static_cast<uint16_t>(version), static_cast<uint16_t>(version >> 16)});
    if ((CallDriver(16, {}) & 0xFFFF) == 0xFFFF) {
        CallDriver(11, {});
        // Dropping the driver makes later CallDriver calls return 0; the image block is left for
        // the caller to release with FreeDriver.
        g_driver.reset();
        return 0;
    }
    CallDriver(48, {});
    CallDriver(10, {0});
    return 1;
}

void StopDriver() {
    CallDriver(19, {});
    CallDriver(17, {});
    CallDriver(49, {});
    CallDriver(11, {});
}

void StopDriverIfLoaded() {
    if (DriverLoaded()) StopDriver();
}

void FreeDriver(Handle h) {
    g_driver.reset();
    if (h) {
        // Undoes the lock that LoadDriver left on the image.
        HandleUnlock(h);
        HandleFree(h);
    }
    if (h == g_image) g_image = 0;
}

void ForgetDriver() {
    g_driver.reset();
    g_image = g_song = g_effect = 0;
}

void SetMusicParams(uint16_t a, uint16_t b) {
    CallDriver(21, {a});
    CallDriver(30, {1, b});
}

Handle LoadBank(uint16_t id, uint16_t firstProgram) {
    uint32_t size = ResourceSize(id);
    // Guards the loop below, which hands out 128 instruments without looking at the size again.
    if (size < kInstruments * sounddrivers::kInstrumentSize) return 0;
    Handle h = loadBlock(id, true);
    HandleLock(h);  // the driver keeps using the instruments
    for (uint32_t i = 0; i < kInstruments; ++i) {
        // Each instrument is passed by its own address inside the bank.
        sounddrivers::FarData data{HandleAddress(h) + i * sounddrivers::kInstrumentSize, sounddrivers::kInstrumentSize};
        // A firstProgram of 128 numbers the instruments 128 to 255.
        if (g_driver) g_driver->Call(15, {static_cast<uint16_t>(firstProgram + i)}, data);
    }
    return h;
}

void FreeBank(Handle h) {
    if (!h) return;
    HandleUnlock(h);
    HandleFree(h);
}

Handle LoadSong(uint16_t id) { return loadBlock(id, true); }

// Takes over the handle: the block stays locked while it is the current song, and on failure it is
// freed here, so the caller must go on with the returned handle alone.
Handle PlaySong(Handle h) {
    if (!h) return 0;
    HandleLock(h);
    g_song = h;
    if (CallDriver(18, {}, h) == sounddrivers::kFailed) {
        HandleUnlock(h);
        HandleFree(h);
        g_song = 0;
        return 0;
    }
    return h;
}

void StopSong(Handle h) {
    CallDriver(19, {});
    // The lock belongs to the current song, so a different handle is not unlocked.
    if (h && h == g_song) HandleUnlock(h);
    g_song = 0;
}

void FreeSong(Handle h) {
    if (h) HandleFree(h);
}

Handle CurrentSong() { return g_song; }

void MusicSwitchOn() {
    if (!g_song) return;
    MusicOn = 1;
    CallDriver(18, {}, g_song);
}

void MusicSwitchOff() {
    // The song handle is kept, so MusicSwitchOn can start the same song again.
    MusicOn = 0;
    CallDriver(19, {});
}

void EffectsSwitchOn() { EffectsOn = 1; }

void EffectsSwitchOff() {
    EffectsOn = 0;
    CallDriver(51, {});
}

Handle LoadEffect(uint16_t id) {
    if (EffectsOn == 0 || id == 0xFFFF) return 0;
    uint32_t size = ResourceSize(id);
    if (size < kWaveHeader) return 0;
    Handle h = HandleTryAlloc(0, size);
    if (!h) return 0;
    LoadWholeResource(id, HandleLock(h));
    HandleUnlock(h);
    return h;
}

void PlayEffect(Handle h, uint16_t parameter) {
    g_effect = h;
    if (!h) return;
    uint8_t* p = HandleLock(h);
    // The lock is taken before this test so that the unlock in StopEffect has its match even when
    // nothing is played.
    if (!EffectsOn) return;
    uint32_t size = HandleSize(h);
    // The rate and the length come from the header. A length of 5000 in a resource of 1044 bytes
    // is cut to 1000, so the driver is not pointed past the block.
    uint16_t rate = ReadU16(p + 24);
    // The header's length is held to the samples the resource has.
    uint32_t length = std::min<uint32_t>(ReadU16(p + 40), size > kWaveHeader ? size - kWaveHeader : 0);
    if (rate == 0 || length == 0) return;
    sounddrivers::FarData data{p + kWaveHeader, length};
    if (g_driver) g_driver->Call(50, {static_cast<uint16_t>(length), rate, parameter}, data);
}

void StopEffect(Handle h) {
    g_effect = 0;
    CallDriver(51, {});
    if (h) HandleUnlock(h);
}

void FreeEffect(Handle h) {
    if (h) HandleFree(h);
}

bool EffectPlaying() {
    // CallDriver would return 0 here, which must not be taken for a driver's answer.
    if (!g_driver) return false;
    return CallDriver(55, {}) != sounddrivers::kFailed;
}

}  // namespace exhibit
