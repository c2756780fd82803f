// The headless back end: no window, no audio device. The clock is virtual and
// moves only when the program waits; input comes from a script placed on the
// same timeline; shots and audio go to files and buffers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <stdexcept>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/script.h"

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

class Headless final : public Backend {
public:
    Headless(const Options& options, std::vector<ScriptItem> items)
        : options_(options), queue_(items.begin(), items.end()) {
        limitUs_ = options.runMs ? static_cast<uint64_t>(*options.runMs) * 1000 : kDefaultLimitUs;
        storeAudio_ = !options.audioOut.empty() || options.keepAudio.value_or(false);
    }

    uint64_t now() override {
        if (++clockReads_ >= kSpinClockReads) {
            clockReads_ = 0;
            waitUntil(now_ + 1000);
        }
        return now_;
    }

    void waitUntil(uint64_t untilUs) override {
        takeShots(false);
        if (now_ >= limitUs_) end();
        if (untilUs <= now_) {
            // Waiting for a time already past is no wait: it counts as a spin.
            if (++polls_ >= kSpinPolls) untilUs = now_ + 1000;
            else {
                pumpAudio();
                return;
            }
        }
        polls_ = 0;
        clockReads_ = 0;
        // The next moment something is scheduled; items already due are
        // events the program has not read yet and do not hold the clock.
        uint64_t next = UINT64_MAX;
        for (const ScriptItem& item : queue_) {
            if (item.timeUs > now_) {
                next = item.timeUs;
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
            waitUntil(now_ + 1000);
        }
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

    Options options_;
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
                                      const std::string& scriptName) {
    std::vector<ScriptItem> items;
    std::string error;
    if (!parseScript(scriptText, items, error)) throw std::runtime_error(scriptName + ": " + error);
    return std::make_unique<Headless>(options, std::move(items));
}

}  // namespace host::detail
