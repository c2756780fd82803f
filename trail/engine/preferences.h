// The Management settings, the password and its hint, the high-score list
// (all kept in the settings file tavik.ini), and the player's own switches and
// reading speed (kept only while the program runs).
//
// The password is never written in the clear: the file holds a salted hash of
// its normal form (letters A to Z in upper case, at most 9 characters), so the
// comparison rules stay those of the game (case of letters ignored, the first
// 9 characters count). A clear value found in an older file is accepted and
// replaced by its hash on the next save. A hash made with other costs is
// checked as it stands and replaced by one with ours once the password has
// been given; a stored value that is neither keeps Management locked and is
// left in the file untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace trail {

// The Management password of a fresh installation; set here and nowhere else.
inline constexpr char kDefaultPassword[] = "TULV";
inline constexpr char kDefaultHint[] = "The wagon master's name";
inline constexpr char kSettingsFile[] = "tavik.ini";

// Characters of a password that count, and the most a dialog field reads.
inline constexpr int kPasswordChars = 9;

struct HighScoreEntry {
    char name[21] = {};
    int32_t score = 0;
    char date[25] = {};
    uint16_t screenWord = 0;  // kept for the high-score screen
};
inline constexpr int kMaxHighScores = 10;

// What a change of the music permission or switch asks of the screen manager.
struct PreferencesHooks {
    std::function<void()> playCurrentMusic;  // leaves music already playing alone
    std::function<void()> stopMusic;
};

// The answers of the Set Preferences dialog (103).
struct PreferencesChoices {
    bool cardGame = true;
    bool wagering = true;
    bool metric = false;
    bool sound = true;
    bool music = true;
    bool voice = true;  // the speech-less edition hides the box: always false there
};

class Preferences {
public:
    // Defaults, then the settings file, then a save so the file holds every key.
    Preferences();
    struct DefaultsOnly {};
    explicit Preferences(DefaultsOnly);

    // 1 when the whole list was read; 0 when an empty name ended it early.
    int load();
    void save();

    // Menu actions.
    void toggleSoundEffects();
    void toggleMusic();
    void toggleSpeech();
    void toggleBalloons();
    void disableManagement() { managementEnabled = 0; }

    // The password rules of the Management dialogs.
    bool passwordMatches(const std::string& typed) const;
    // Enable Management (106): true when `typed` matches; management is then on.
    bool enableManagement(const std::string& typed);
    // Change Password (105): false, and nothing changes, when `oldPassword`
    // does not match; otherwise the new password and hint replace the stored
    // ones and the file is saved.
    bool changePassword(const std::string& oldPassword, const std::string& newPassword, const std::string& hint);
    // Set Preferences (103).
    PreferencesChoices currentChoices(bool speechless) const;
    void applyChoices(const PreferencesChoices& choices, bool speechless);

    bool soundOn() const { return (allowSound & soundSwitch) != 0; }
    bool musicOn() const { return (allowMusic & musicSwitch) != 0; }
    bool speechOn() const { return (allowVoice & speechSwitch) != 0; }

    // The stored form of the password (a hash), for tests and the file.
    const std::string& passwordHash() const { return passwordHash_; }
    void setHooks(PreferencesHooks hooks) { hooks_ = std::move(hooks); }

    // The record, in the game's order.
    char password[11] = {};  // the normal form while known in this run; never saved
    char hint[26] = {};
    uint16_t allowSound = 1;
    uint16_t allowMusic = 1;
    uint16_t allowVoice = 1;
    uint16_t allowWagering = 1;
    uint16_t allowCardGame = 1;
    uint16_t metricUnits = 0;
    int16_t highScoreCount = -1;
    uint16_t nameLimit = 20;
    HighScoreEntry highScores[kMaxHighScores];
    uint16_t managementEnabled = 0;
    uint16_t soundSwitch = 1;
    uint16_t musicSwitch = 1;
    uint16_t speechSwitch = 1;
    uint16_t balloonsSwitch = 1;
    uint16_t readingSpeed = 2;

private:
    void setPassword(const std::string& typed);
    // After a successful check: a stored hash of other costs is made again
    // with ours and written to the file.
    void rehashWithOurCosts(const std::string& typed);

    std::string passwordHash_;
    bool passwordLocked_ = false;  // the stored value could not be read
    PreferencesHooks hooks_;
};

// The one Preferences of the program: made at start-up, deleted at shutdown.
extern Preferences* gPreferences;

// The normal form of a typed password: letters a to z in upper case, cut to
// 9 characters.
std::string normalPassword(const std::string& typed);
// True when a stored value is a hash rather than a clear password.
bool isPasswordHash(const std::string& stored);

}  // namespace trail
