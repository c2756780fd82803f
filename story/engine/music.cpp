/*
 * Answers requests for mood music, the page turn, effects and the opening tune by loading a song
 * file for the configured device and starting it in the music kit. LoadMusicFile is the common
 * path: it builds the file name, decodes into a buffer of fixed size and hands the result to the
 * kit. The mood, page turn and effect functions test the quiet flag before they load; PlayMusic
 * and LoadOpeningMusic do not.
 */
#include "story/engine/music.h"

#include <vector>

#include "platform/kits/music/music.h"
#include "story/engine/app.h"
#include "story/engine/fileutil.h"
#include "story/engine/lzhuf.h"

namespace story {

namespace {

const char* const kMoods[15] = {"",           "aspooky.cmp",  "asad.cmp",     "ahappy.cmp", "alight.cmp",
                                "aadvntur.cmp", "amystera.cmp", "amysterb.cmp", "aromance.cmp", "aafro.cmp",
                                "aspacy.cmp", "asilly.cmp",   "abusy.cmp",    "afiesta.cmp", "asky.cmp"};

bool soundOff() { return app().quiet; }

}  // namespace

const char* MoodFile(int n) { return n > 0 && n < 15 ? kMoods[n] : ""; }

bool MusicPlaying() { return music::IsPlaying(); }
void PlayMusic(int n, bool repeat) { music::Play(n, repeat); }
void StopMusic() { music::Stop(); }
void ShutdownMusic() { music::Shutdown(); }
void MusicTick() { music::Tick(); }

char DeviceLetter() {
    switch (app().soundDevice) {
    case kDeviceSpeaker: return 'I';
    case kDeviceTandy: return 'T';
    case kDeviceAdLib: return 'A';
    case kDeviceMpu: return 'M';
    default: return 0;
    }
}

bool LoadMusicFile(const std::string& name, size_t capacity) {
    const char letter = DeviceLetter();
    if (!letter || name.empty()) return false;
    // With the device letter T, "asad.cmp" is read as "Tsad.cmp" from the program's directory.
    const std::string path = ProgramDirectory() + letter + name.substr(1);
    const std::vector<uint8_t> file = ReadDataFile(path);
    std::vector<uint8_t> song(capacity);
    MemorySource src(file.data(), file.size());
    // A song larger than its buffer stays silent.
    const long got = LzhufDecode(src, song.data(), song.size());
    if (got < 0) return false;
    return music::Load(song.data(), static_cast<size_t>(got), app().soundDevice);
}

void PlayMoodMusic(int n) {
    if (soundOff()) return;
    // Stopping comes before the range test, so mood 0 silences what is playing and starts nothing.
    if (MusicPlaying()) StopMusic();
    if (n < 1 || n > 14) return;
    if (LoadMusicFile(kMoods[n], kMusicBufferBytes)) PlayMusic(0);
}

void PlayPageTurn() {
    // A page turn gives way to music that is playing, while an effect or a new mood stops it.
    if (soundOff() || MusicPlaying()) return;
    if (LoadMusicFile("apagturn.cmp", kMusicBufferBytes)) PlayMusic(0);
}

void PlayEffect(int n) {
    if (n == 0 || soundOff()) return;
    // The effects share one file, and n picks the one to start after loading.
    if (MusicPlaying()) StopMusic();
    if (LoadMusicFile("asfx.cmp", kMusicBufferBytes)) PlayMusic(n);
}

void LoadOpeningMusic() { LoadMusicFile("aopenab.cmp", kOpeningTuneBytes); }

void FreeOpeningMusic() {
    // The opening tune's buffer was the kit's copy; nothing else holds it.
}

}  // namespace story
