// The headless back end: no window, no audio device. The clock is virtual and
// moves only when the program waits; input comes from a script placed on the
// same timeline; shots and audio go to files and buffers.
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/monkey.h"
#include "platform/host/script.h"

// Prints the stack when the sanitizers are linked in.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace host::detail {
namespace {

constexpr int kRate = 44100;
// Without --run-ms a run still ends after an hour of virtual time.
constexpr uint64_t kDefaultLimitUs = 3600ull * 1000 * 1000;
// A program that reads the clock or polls this often without ever waiting
// is spinning; let a millisecond pass so that it can get anywhere.
constexpr int kSpinPolls = 10000;
constexpr int kSpinClockReads = 100000;
// The longest stretch of audio kept in memory (20 minutes).
constexpr uint64_t kMaxStoredFrames = uint64_t(kRate) * 60 * 20;
constexpr size_t kChunkFrames = 4096;
// The exit code of a run the hang watchdog ended.
constexpr int kHangExit = 125;

// The stack of the thread that hangs, then the end of the run.
void printStackAndExit(int) {
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    _exit(kHangExit);
}

// Watches the program's thread from a thread of its own: when the program
// computes for `seconds` of processor time without waiting once, it names
// the script that replays the run and ends it with the program's stack.
class Watchdog {
public:
    Watchdog(int seconds, std::string replay) : limitNs_(uint64_t(seconds) * 1'000'000'000), replay_(std::move(replay)) {
        main_ = pthread_self();
        if (pthread_getcpuclockid(main_, &clock_) != 0) return;
        std::signal(SIGUSR2, printStackAndExit);
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    // The program waits: called on its thread.
    void waited(uint64_t virtualUs) {
        waits_.fetch_add(1, std::memory_order_relaxed);
        virtualMs_.store(virtualUs / 1000, std::memory_order_relaxed);
    }

private:
    uint64_t cpuNs() const {
        timespec t{};
        clock_gettime(clock_, &t);
        return uint64_t(t.tv_sec) * 1'000'000'000 + uint64_t(t.tv_nsec);
    }

    void watch() {
        uint64_t seen = waits_.load(std::memory_order_relaxed);
        uint64_t since = cpuNs();
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; })) {
            const uint64_t waits = waits_.load(std::memory_order_relaxed);
            const uint64_t cpu = cpuNs();
            if (waits != seen) {
                seen = waits;
                since = cpu;
                continue;
            }
            if (cpu - since < limitNs_) continue;
            std::fprintf(stderr,
                         "headless: HANG: the program computed for %llu s without waiting, at %llu ms of virtual "
                         "time%s\n",
                         static_cast<unsigned long long>(limitNs_ / 1'000'000'000),
                         static_cast<unsigned long long>(virtualMs_.load(std::memory_order_relaxed)),
                         replay_.c_str());
            std::fflush(stderr);
            pthread_kill(main_, SIGUSR2);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            _exit(kHangExit);
        }
    }

    uint64_t limitNs_;
    std::string replay_;
    pthread_t main_{};
    clockid_t clock_{};
    std::atomic<uint64_t> waits_{0};
    std::atomic<uint64_t> virtualMs_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// What to say about replaying a run: the random session's script, or the
// script the run was given.
std::string replayNote(const Options& options, const PlayerOptions& player, const std::string& monkeyOut) {
    if (player.monkey) {
        return "; random session " + std::to_string(*player.monkey) + ", replay with --script " + monkeyOut;
    }
    if (!options.scriptFile.empty()) return "; script " + options.scriptFile;
    return "";
}

class Headless final : public Backend {
public:
    Headless(const Options& options, const PlayerOptions& player, std::vector<ScriptItem> items)
        : options_(options), player_(player), queue_(items.begin(), items.end()) {
        limitUs_ = options.runMs ? static_cast<uint64_t>(*options.runMs) * 1000 : kDefaultLimitUs;
        storeAudio_ = !options.audioOut.empty() || options.keepAudio.value_or(false);
    }

    ~Headless() override {
        if (monkeyOut_) std::fclose(monkeyOut_);
    }

    // The random player takes over where the script, parsed by `parser`,
    // ends; what it plays goes to `out` after the script's own text.
    void startMonkey(ScriptParser parser, FILE* out) {
        monkey_.emplace(*player_.monkey, player_.monkeyKeys);
        parser_ = parser;
        monkeyOut_ = out;
        played(monkey_->pause());
    }

    void startWatchdog(const std::string& replay) {
        if (player_.hangSeconds) watchdog_.emplace(*player_.hangSeconds, replay);
    }

    uint64_t now() override {
        if (++clockReads_ >= kSpinClockReads) {
            clockReads_ = 0;
            wait(now_ + 1000, false);
        }
        return now_;
    }

    void waitUntil(uint64_t untilUs) override { wait(untilUs, true); }

    // `asked`: the program asked to wait, rather than spinning without.
    void wait(uint64_t untilUs, bool asked) {
        play();
        takeShots(false);
        if (now_ >= limitUs_) end();
        if (untilUs <= now_) {
            // Waiting for a time already past is no wait: it counts as a spin.
            if (++polls_ >= kSpinPolls) {
                untilUs = now_ + 1000;
                asked = false;
            } else {
                pumpAudio();
                return;
            }
        }
        if (asked && watchdog_) watchdog_->waited(now_);
        polls_ = 0;
        clockReads_ = 0;
        // The next moment something is scheduled; items already due are
        // events the program has not read yet and do not hold the clock.
        uint64_t next = monkey_ ? monkeyAt_ : UINT64_MAX;
        for (const ScriptItem& item : queue_) {
            if (item.timeUs > now_) {
                next = std::min(next, item.timeUs);
                break;
            }
        }
        if (untilUs == UINT64_MAX && next == UINT64_MAX) {
            std::fprintf(stderr, "headless: the program waits at %llu ms with nothing left to wake it\n",
                         static_cast<unsigned long long>(now_ / 1000));
            end();
        }
        now_ = std::min({untilUs, next, limitUs_});
        ++sleeps;
        pumpAudio();
        if (now_ >= limitUs_) {
            if (!options_.runMs) {
                std::fprintf(stderr, "headless: the run reached its limit of %llu virtual seconds\n",
                             static_cast<unsigned long long>(limitUs_ / 1000000));
            }
            end();
        }
    }

    bool poll(Event& e) override {
        if (++polls_ >= kSpinPolls) {
            polls_ = 0;
            wait(now_ + 1000, false);
        }
        play();
        takeShots(true);
        if (now_ >= limitUs_) end();
        if (!queue_.empty() && queue_.front().kind == ScriptItem::Kind::Event && queue_.front().timeUs <= now_) {
            e = queue_.front().event;
            queue_.pop_front();
            noteEvent(e);
            pumpAudio();
            return true;
        }
        pumpAudio();
        return false;
    }

    void present() override {}

    void pumpAudio() override {
        // Exactly the frames the clock has reached: no drift however the
        // program waits.
        const uint64_t target = (now_ / 1000000) * kRate + (now_ % 1000000) * kRate / 1000000;
        if (target <= frames_) return;
        const AudioRender& source = audioSource();
        std::vector<int16_t>& buffer = renderedAudioBuffer();
        if (!storeAudio_ || frames_ >= kMaxStoredFrames) {
            // Rendered all the same, so that sounds end when they would, and
            // then let go: a long run keeps no more than one chunk.
            if (source) {
                scratch_.resize(kChunkFrames * 2);
                while (frames_ < target) {
                    const size_t n = static_cast<size_t>(std::min<uint64_t>(target - frames_, kChunkFrames));
                    std::fill_n(scratch_.begin(), n * 2, 0);
                    source(scratch_.data(), n);
                    frames_ += n;
                }
            }
            frames_ = target;
            return;
        }
        // Frames before the source was set were silence.
        buffer.resize(static_cast<size_t>(frames_) * 2, 0);
        const uint64_t end = std::min(target, kMaxStoredFrames);
        while (frames_ < end) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(end - frames_, kChunkFrames));
            buffer.resize(buffer.size() + n * 2, 0);
            if (source) source(buffer.data() + buffer.size() - n * 2, n);
            frames_ += n;
        }
        if (target > end) {
            std::fprintf(stderr, "headless: audio beyond %llu minutes is not kept\n",
                         static_cast<unsigned long long>(kMaxStoredFrames / kRate / 60));
        }
        frames_ = target;
    }

    int audioRate() const override { return kRate; }

    bool finish() override {
        bool ok = true;
        try {
            pumpAudio();
        } catch (...) {
            ok = false;  // a source failing at the end loses only the tail
        }
        ok = takeShots(false) && ok;
        for (const ScriptItem& item : queue_) {
            if (item.kind == ScriptItem::Kind::Shot) {
                std::fprintf(stderr, "headless: shot %s (line %d, at %llu ms) not taken: the program ended at %llu ms\n",
                             item.file.c_str(), item.line, static_cast<unsigned long long>(item.timeUs / 1000),
                             static_cast<unsigned long long>(now_ / 1000));
            }
        }
        queue_.clear();
        if (!options_.audioOut.empty()) {
            if (!writeWav(options_.audioOut, renderedAudioBuffer(), kRate)) {
                std::fprintf(stderr, "headless: cannot write the audio to %s\n", options_.audioOut.c_str());
                ok = false;
            }
        }
        return ok;
    }

private:
    [[noreturn]] void end() {
        pumpAudio();
        takeShots(false);
        throw ProgramExit{124};
    }

    // Shots whose time has come. At a poll only those before every unread
    // event; when the program waits, all of them.
    bool takeShots(bool leadingOnly) {
        bool ok = true;
        for (auto it = queue_.begin(); it != queue_.end() && it->timeUs <= now_;) {
            if (it->kind != ScriptItem::Kind::Shot) {
                if (leadingOnly) break;
                ++it;
                continue;
            }
            ok = takeShot(*it) && ok;
            it = queue_.erase(it);
        }
        return ok;
    }

    bool takeShot(const ScriptItem& item) {
        const Screen& s = screen();
        const std::string& f = item.file;
        std::string ext = f.size() >= 4 ? f.substr(f.size() - 4) : "";
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool text = ext == ".txt";
        const bool ok = text ? writeTextFile(f, textScreenUtf8(s)) : writePng(f, renderScreen(s));
        if (!ok) std::fprintf(stderr, "headless: cannot write the shot %s (script line %d)\n", f.c_str(), item.line);
        return ok;
    }

    // The random player's next action, once the clock has reached its time,
    // chosen from the screen as it is now, and the pause after it.
    void play() {
        while (monkey_ && now_ >= monkeyAt_) played(monkey_->action(screen()) + monkey_->pause());
    }

    void played(const std::string& text) {
        std::vector<ScriptItem> items;
        std::string error;
        if (!parser_.parse(text, items, error)) throw std::logic_error("random player: " + error + ": " + text);
        queue_.insert(queue_.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        monkeyAt_ = parser_.timeUs();
        if (monkeyOut_) {
            std::fputs(text.c_str(), monkeyOut_);
            std::fflush(monkeyOut_);
        }
    }

    Options options_;
    PlayerOptions player_;
    std::optional<Monkey> monkey_;
    ScriptParser parser_;
    uint64_t monkeyAt_ = UINT64_MAX;
    FILE* monkeyOut_ = nullptr;
    std::optional<Watchdog> watchdog_;
    std::deque<ScriptItem> queue_;
    uint64_t now_ = 0;
    uint64_t limitUs_ = kDefaultLimitUs;
    uint64_t frames_ = 0;
    bool storeAudio_ = false;
    std::vector<int16_t> scratch_;
    int polls_ = 0;
    int clockReads_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeHeadless(const Options& options, const std::string& scriptText,
                                      const std::string& scriptName, const PlayerOptions& player) {
    std::vector<ScriptItem> items;
    std::string error;
    ScriptParser parser;
    if (!parser.parse(scriptText, items, error)) throw std::runtime_error(scriptName + ": " + error);
    auto backend = std::make_unique<Headless>(options, player, std::move(items));
    std::string monkeyOut;
    if (player.monkey) {
        for (const std::string& key : player.monkeyKeys) {
            ScriptParser check;
            std::vector<ScriptItem> ignored;
            if (!check.parse("key " + key + "\n", ignored, error))
                throw std::runtime_error("--monkey-keys: " + error.substr(error.find(": ") + 2));
        }
        monkeyOut = player.monkeyOut.empty() ? "monkey-" + std::to_string(*player.monkey) + ".script"
                                              : player.monkeyOut;
        FILE* out = std::fopen(monkeyOut.c_str(), "w");
        if (!out) throw std::runtime_error("cannot write the random session to " + monkeyOut);
        std::fprintf(out, "# random session %llu\n", static_cast<unsigned long long>(*player.monkey));
        std::fputs(scriptText.c_str(), out);
        if (!scriptText.empty() && scriptText.back() != '\n') std::fputc('\n', out);
        backend->startMonkey(parser, out);
    }
    backend->startWatchdog(replayNote(options, player, monkeyOut));
    return backend;
}

}  // namespace host::detail
