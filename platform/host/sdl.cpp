// The SDL2 back end: a window showing the screen at an integer scale, the
// keyboard as PC scan codes, the mouse in screen pixels, and an audio device
// fed from the program's thread (SDL_QueueAudio), so that no program code
// ever runs on the audio thread.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

#include "platform/host/host_internal.h"

namespace host::detail {
namespace {

// Audio kept queued on the device: refilled below the low mark up to the high.
constexpr int kQueueLowMs = 50;
constexpr int kQueueHighMs = 80;

// Everything here runs on the program's thread, so the fields need no locks. SDL's own queue is
// emptied by drainSdl or by the wait in waitUntil; translate turns what it finds into entries of
// events_, and poll hands those out one at a time. Window damage becomes dirty_ instead of an
// event, and the next present acts on it.
class Sdl final : public Backend {
public:
    explicit Sdl(const Options& options) : scale_(std::clamp(options.scale, 1, 16)) {
        if (!options.args.empty() && !options.args[0].empty()) {
            // Only the last part of the path becomes the title: "bin/mines" and "bin\mines" both
            // give "mines". With no first argument, or an empty one, the default title stays.
            const std::string& a = options.args[0];
            const size_t slash = a.find_last_of("/\\");
            title_ = slash == std::string::npos ? a : a.substr(slash + 1);
        }
    }

    ~Sdl() override {
        // Each handle is checked because open can fail half way and leave the later ones null. The
        // order matters: the texture belongs to the renderer and the renderer to the window, and
        // SDL_Quit must come after all of them.
        if (audio_) SDL_CloseAudioDevice(audio_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Without video or a window there is nothing to run, so those failures return false with SDL's
    // message. Sound is optional: openAudio reports nothing, and pumpAudio copes without a device.
    bool open(std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        start_ = SDL_GetPerformanceCounter();
        frequency_ = SDL_GetPerformanceFrequency();
        const Screen& s = screen();
        const int w = outputWidth(s), h = outputHeight(s);
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale_, h * scale_,
                                   SDL_WINDOW_SHOWN);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        // SDL reads this hint when a texture is created, so it has to be set before the first
        // present, which creates the texture.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Lock keys may already be on when the program starts. Later key events only flip the
        // locks, so they need the right starting state.
        const SDL_Keymod mod = SDL_GetModState();
        setLocks(mod & KMOD_CAPS, mod & KMOD_NUM);
        openAudio();
        present();
        return true;
    }

    uint64_t now() override {
        const uint64_t ticks = SDL_GetPerformanceCounter() - start_;
        // The product needs more than 64 bits: with a counter of 1 GHz, ticks * 1000000 would pass
        // 2^64 after about five hours.
        return static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * 1000000u / frequency_);
    }

    // Returns at the deadline or as soon as input is queued, whichever is first; the input stays
    // in events_ for poll. Events and audio are served before the clock is looked at, so even a
    // deadline already past keeps both moving.
    void waitUntil(uint64_t untilUs) override {
        for (;;) {
            if (drainSdl()) return;  // input arrived
            pumpAudio();
            const uint64_t t = now();
            if (t >= untilUs) return;
            // Rounded up, so a remainder of 1500 us sleeps 2 ms and not 1 ms followed by another
            // short sleep. The audio queue can shorten the sleep, as it must be refilled before it
            // runs dry. The lower bound of 1 prevents a busy loop, the upper one fits SDL's int.
            const uint64_t ms = std::clamp<uint64_t>(std::min((untilUs - t + 999) / 1000, audioSlackMs()), 1, INT32_MAX);
            SDL_Event ev;
            ++sleeps;
            // SDL_WaitEventTimeout removes the event it returns from SDL's queue, so it must be
            // translated here or it would be lost.
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(ms)) && translate(ev)) return;
            if (dirty_) present();
        }
    }

    bool poll(Event& e) override {
        drainSdl();
        pumpAudio();
        if (dirty_) present();
        if (events_.empty()) return false;
        e = events_.front();
        events_.pop_front();
        // Modifiers and mouse state are updated on delivery, not when the event was queued. With
        // Shift down, A and Shift up all waiting, A is still delivered with Shift held.
        noteEvent(e);
        return true;
    }

    void warpMouse(int x, int y) override {
        if (!renderer_ || SDL_GetMouseFocus() != window_) return;
        int wx = 0, wy = 0;
        // The half aims at the middle of the screen pixel. At scale 3 with no border, x = 10
        // covers window columns 30 to 32, and 10.5 * 3 = 31.5 lands inside them.
        SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, &wx, &wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    void present() override {
        const Screen& s = screen();
        const int w = outputWidth(s), h = outputHeight(s);
        // True on the first call and whenever the output size changes. If creation fails, texture_
        // is left null, so the next present tries again.
        if (!texture_ || w != texW_ || h != texH_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!texture_) return;
            texW_ = w;
            texH_ = h;
            SDL_RenderSetLogicalSize(renderer_, w, h);
            SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
            SDL_SetWindowSize(window_, w * scale_, h * scale_);
            argb_.assign(static_cast<size_t>(w) * h, 0);
            // A new texture has no picture yet, so it must be drawn even if the screen's contents
            // equal the remembered ones.
            dirty_ = true;
        }
        if (!dirty_ && !changed(s)) return;
        remember(s);
        if (s.mode == ScreenMode::Text) {
            renderTextArgb(s, argb_.data());
        } else {
            uint32_t table[256];
            argbTable(s.palette, table);
            // The pixel buffer may be shorter than width * height. Only what both buffers hold is
            // converted, and the rest is filled with colour 0 so that no older picture shows
            // through.
            const size_t n = std::min(argb_.size(), s.pixels.size());
            indicesToArgb(s.pixels.data(), n, table, argb_.data());
            std::fill(argb_.begin() + static_cast<std::ptrdiff_t>(n), argb_.end(), table[0]);
        }
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), w * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        dirty_ = false;
    }

    void pumpAudio() override {
        const AudioRender& source = audioSource();
        if (!audio_) {
            // No device: the mixer's timeline still moves with the clock.
            const uint64_t t = now();
            // Counted from the clock's start, not added up per call, so rounding never
            // accumulates. At 44100 Hz, t = 1500000 gives 44100 + 500000 * 44100 / 1000000 = 66150
            // frames.
            const uint64_t target = (t / 1000000) * rate_ + (t % 1000000) * rate_ / 1000000;
            if (target <= frames_) return;
            uint64_t due = target - frames_;
            // Moved on before the source is checked: time that passes without a source is skipped,
            // and a source set later doesn't have to catch up on it.
            frames_ = target;
            if (!source) return;
            while (due > 0) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(due, 4096));
                // Zeroed for each block of at most 4096 frames, so whatever the source leaves
                // unwritten is silence.
                scratch_.assign(n * 2, 0);
                source(scratch_.data(), n);
                due -= n;
            }
            return;
        }
        // A frame is two 16-bit samples, 4 bytes. At 44100 Hz the low mark is 2205 frames and the
        // high one 3528, so a queue of 1000 frames is topped up with 2528. Without a source,
        // silence is queued.
        const uint64_t queued = SDL_GetQueuedAudioSize(audio_) / 4;
        const uint64_t low = static_cast<uint64_t>(rate_) * kQueueLowMs / 1000;
        const uint64_t high = static_cast<uint64_t>(rate_) * kQueueHighMs / 1000;
        if (queued >= low) return;
        const size_t n = static_cast<size_t>(high - queued);
        scratch_.assign(n * 2, 0);
        if (source) source(scratch_.data(), n);
        SDL_QueueAudio(audio_, scratch_.data(), static_cast<uint32_t>(n * 4));
    }

    int audioRate() const override { return rate_; }

private:
    // How long the device can play from its queue before it must be
    // refilled; without a device a sleep need not stop for audio.
    uint64_t audioSlackMs() const {
        // The largest value never wins the min in waitUntil, so the deadline alone sets the sleep.
        if (!audio_) return UINT64_MAX;
        const uint64_t queued = SDL_GetQueuedAudioSize(audio_) / 4;
        const uint64_t low = static_cast<uint64_t>(rate_) * kQueueLowMs / 1000;
        // A queue filled to 3528 frames at 44100 Hz gives (3528 - 2205) * 1000 / 44100 = 30 ms. At
        // or below the low mark the answer is 1, never 0.
        return queued > low ? (queued - low) * 1000 / rate_ : 1;
    }

    static int outputWidth(const Screen& s) {
        return s.mode == ScreenMode::Text ? Screen::kTextCols * 8 : std::clamp(s.width, 1, 4096);
    }
    static int outputHeight(const Screen& s) {
        return s.mode == ScreenMode::Text ? Screen::kTextRows * 16 : std::clamp(s.height, 1, 4096);
    }

    void openAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        // SDL may answer with another rate in have.freq, but must convert to the asked format and
        // channel count itself. That keeps the 4 bytes per frame used elsewhere true.
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!audio_) return;
        // 44.1 or 48 kHz as the device likes; anything else SDL converts.
        if (have.freq == 48000) {
            // audioRate reports this value, so it must be the rate the queue is really played at.
            rate_ = 48000;
        } else if (have.freq != 44100) {
            SDL_CloseAudioDevice(audio_);
            // With no changes allowed, SDL takes 44100 Hz and converts. If this second open fails,
            // audio_ is 0 and the clock drives the source instead.
            audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!audio_) return;
        }
        // SDL opens a device paused; until this call nothing queued would be played.
        SDL_PauseAudioDevice(audio_, 0);
    }

    bool changed(const Screen& s) const {
        // Size isn't compared here, since present has already forced a redraw when the output size
        // changed.
        if (s.mode != lastMode_ || s.palette != lastPalette_) return true;
        if (s.mode == ScreenMode::Text) {
            return s.cells != lastCells_ || s.cursorRow != lastCursorRow_ || s.cursorCol != lastCursorCol_ ||
                   s.cursorVisible != lastCursorVisible_;
        }
        return s.pixels != lastPixels_;
    }

    void remember(const Screen& s) {
        lastMode_ = s.mode;
        lastPalette_ = s.palette;
        if (s.mode == ScreenMode::Text) {
            lastCells_ = s.cells;
            lastCursorRow_ = s.cursorRow;
            lastCursorCol_ = s.cursorCol;
            lastCursorVisible_ = s.cursorVisible;
            // The copy for the other mode can go: a change of mode counts as a change by itself,
            // so it would never be compared.
            lastPixels_.clear();
        } else {
            lastPixels_ = s.pixels;
            lastCells_.clear();
        }
    }

    // Takes every pending SDL event; true when one of them was input.
    bool drainSdl() {
        // In the loop translate must stand before the "||": the other way round, the first input
        // would stop later events from being translated, and they would be lost.
        bool input = false;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) input = translate(ev) || input;
        return input;
    }

    // Returns true only when an event was queued. Keys without a PC scan code, other mouse buttons
    // and window damage return false, so they don't end a wait.
    bool translate(const SDL_Event& ev) {
        Event e;
        e.timeUs = now();
        switch (ev.type) {
            case SDL_QUIT:
                e.type = EventType::Quit;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.type = ev.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
                e.scancode = pcScancodeFromSdl(ev.key.keysym.scancode);
                if (e.scancode == 0) return false;
                break;
            case SDL_MOUSEMOTION:
                e.type = EventType::MouseMove;
                e.x = ev.motion.x;
                e.y = ev.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
                e.x = ev.button.x;
                e.y = ev.button.y;
                e.button = ev.button.button == SDL_BUTTON_LEFT    ? ButtonLeft
                           : ev.button.button == SDL_BUTTON_RIGHT ? ButtonRight
                           : ev.button.button == SDL_BUTTON_MIDDLE ? ButtonMiddle
                                                                   : 0;
                if (e.button == 0) return false;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    e.type = ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? EventType::FocusOut : EventType::FocusIn;
                    events_.push_back(e);
                    return true;
                }
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_RESIZED ||
                    ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    dirty_ = true;
                return false;
            default:
                return false;
        }
        // Positions in the border around the picture are pulled to its edge: at width 640, -3
        // becomes 0 and 640 becomes 639. The inner max keeps the range valid while no texture
        // exists and texW_ is 0.
        if (e.type != EventType::Quit) {
            // SDL gives logical coordinates; keep them on the screen.
            e.x = std::clamp(e.x, 0, std::max(texW_ - 1, 0));
            e.y = std::clamp(e.y, 0, std::max(texH_ - 1, 0));
        }
        events_.push_back(e);
        return true;
    }

    int scale_;
    std::string title_ = "classics";
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Size of the current texture, which also bounds the mouse positions in translate.
    int texW_ = 0, texH_ = 0;
    std::vector<uint32_t> argb_;
    bool dirty_ = true;
    ScreenMode lastMode_ = ScreenMode::Pixels;
    std::array<Rgb, 256> lastPalette_{};
    std::vector<uint8_t> lastPixels_;
    std::vector<uint16_t> lastCells_;
    int lastCursorRow_ = -1, lastCursorCol_ = -1;
    bool lastCursorVisible_ = false;
    std::deque<Event> events_;
    uint64_t start_ = 0, frequency_ = 1;
    SDL_AudioDeviceID audio_ = 0;
    int rate_ = 44100;
    // Frames accounted for by the clock; used only while there is no audio device.
    uint64_t frames_ = 0;
    std::vector<int16_t> scratch_;
};

}  // namespace

std::unique_ptr<Backend> makeSdl(const Options& options, std::string& error) {
    auto sdl = std::make_unique<Sdl>(options);
    // On failure the unique_ptr destroys the half-opened object, and its destructor releases
    // whatever had been created.
    if (!sdl->open(error)) return nullptr;
    return sdl;
}

}  // namespace host::detail
