#include "trail/engine/preferences.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win16/windows.h"

namespace trail {
namespace {

constexpr char kConfigSection[] = "Game Configuration";
constexpr char kScoreSection[] = "High Score List";
// The prefix of every hash crypto_pwhash_str makes; a hash is also longer
// than the 10 characters a clear password ever had.
constexpr char kHashPrefix[] = "$argon2";

void copyText(char* dest, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, size - n);
}

std::string readString(const char* section, const std::string& key, const char* defaultValue, int maxChars) {
    std::string buffer(static_cast<size_t>(maxChars) + 1, '\0');
    int n = win16::GetPrivateProfileString(section, key.c_str(), defaultValue, buffer.data(), maxChars + 1,
                                           kSettingsFile);
    if (n < 0) n = 0;
    if (n > maxChars) n = maxChars;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

uint16_t readFlag(const char* key, uint16_t current) {
    return static_cast<uint16_t>(win16::GetPrivateProfileInt(kConfigSection, key, current, kSettingsFile));
}

// The standard decimal conversion (leading blanks, a sign, digits; anything
// else gives 0), kept inside the 32 bits of a score.
int32_t scoreValue(const std::string& text) {
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void writeString(const char* section, const std::string& key, const std::string& value) {
    win16::WritePrivateProfileString(section, key.c_str(), value.c_str(), kSettingsFile);
}

void writeNumber(const char* section, const std::string& key, long value) {
    writeString(section, key, std::to_string(value));
}

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The costs of our hashes: 16 MiB of memory and four passes, so that the
// program stays within its 64 MiB while it hashes (the library's interactive
// costs take 64 MiB on their own).
constexpr unsigned long long kHashPasses = 4;
constexpr size_t kHashMemory = size_t{16} << 20;

// A stored hash we can check a password against: a well-formed one whose
// costs stay within the moderate memory and the sensitive time that the
// library names, so a check never takes hours or more memory than a machine
// has. Its costs may be other than ours (an older or another tool's hash).
bool checkableHash(const std::string& stored) {
    if (!sodiumReady() || !isPasswordHash(stored)) return false;
    if (crypto_pwhash_str_needs_rehash(stored.c_str(), kHashPasses,
                                       kHashMemory) < 0)
        return false;
    size_t at = stored.find("$m=");
    unsigned long long memoryKb = 0, passes = 0;
    if (at == std::string::npos || std::sscanf(stored.c_str() + at, "$m=%llu,t=%llu,", &memoryKb, &passes) != 2)
        return false;
    return memoryKb * 1024 <= crypto_pwhash_MEMLIMIT_MODERATE && passes <= crypto_pwhash_OPSLIMIT_SENSITIVE;
}

// A value an older file holds in the clear: at most the 10 characters of the
// record, and not the start of a hash.
bool isClearPassword(const std::string& stored) {
    return stored.size() <= 10 && stored.rfind(kHashPrefix, 0) != 0;
}

std::string hashPassword(const std::string& normal) {
    if (!sodiumReady()) return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, normal.data(), normal.size(), kHashPasses,
                          kHashMemory) != 0)
        return {};
    return out;
}

}  // namespace

Preferences* gPreferences = nullptr;

std::string normalPassword(const std::string& typed) {
    std::string out = typed.substr(0, kPasswordChars);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool isPasswordHash(const std::string& stored) { return stored.size() > 10 && stored.rfind(kHashPrefix, 0) == 0; }

Preferences::Preferences(DefaultsOnly) {
    copyText(password, sizeof password, normalPassword(kDefaultPassword));
    copyText(hint, sizeof hint, kDefaultHint);
}

Preferences::Preferences() : Preferences(DefaultsOnly{}) {
    load();
    save();
}

int Preferences::load() {
    // A sentinel tells a missing key (keep what we have) from a present one.
    const char* absent = "\x01";
    std::string stored = readString(kConfigSection, "Password", absent, crypto_pwhash_STRBYTES - 1);
    if (stored != absent) {
        passwordLocked_ = false;
        if (checkableHash(stored)) {
            passwordHash_ = stored;
            std::memset(password, 0, sizeof password);
        } else if (isClearPassword(stored)) {
            setPassword(stored);  // an older file's clear value
        } else {
            // Neither a hash we can check nor a clear value: no password
            // opens Management, and the value stays in the file as it is,
            // never replaced by the default.
            passwordHash_.clear();
            std::memset(password, 0, sizeof password);
            passwordLocked_ = true;
        }
    }
    copyText(hint, sizeof hint, readString(kConfigSection, "Clue", hint, 25));
    allowSound = readFlag("Allow sound", allowSound);
    allowMusic = readFlag("Allow music", allowMusic);
    allowVoice = readFlag("Allow voice", allowVoice);
    allowWagering = readFlag("Allow wagering", allowWagering);
    allowCardGame = readFlag("Allow card game", allowCardGame);
    metricUnits = readFlag("Metric units", metricUnits);

    int count = static_cast<int16_t>(
        win16::GetPrivateProfileInt(kScoreSection, "Entries", highScoreCount, kSettingsFile));
    if (count > kMaxHighScores) count = kMaxHighScores;
    if (count < -1) count = -1;
    highScoreCount = static_cast<int16_t>(count);
    for (int n = 0; n < count; ++n) {
        std::string name = readString(kScoreSection, "Name" + std::to_string(n), "error", 19);
        if (name.empty()) {
            // The list ends here; the count says only what was read, so no
            // stale entry is ever shown.
            highScoreCount = static_cast<int16_t>(n);
            return 0;
        }
        HighScoreEntry& e = highScores[n];
        copyText(e.name, sizeof e.name, name);
        e.score = scoreValue(readString(kScoreSection, "Score" + std::to_string(n), "error", 11));
        copyText(e.date, sizeof e.date, readString(kScoreSection, "Date" + std::to_string(n), "", 24));
    }
    return 1;
}

void Preferences::save() {
    if (passwordHash_.empty() && !passwordLocked_) passwordHash_ = hashPassword(password);
    // Without a hash (out of memory, or a stored value we cannot read) the old
    // value stays; never the clear one.
    if (!passwordHash_.empty()) writeString(kConfigSection, "Password", passwordHash_);
    writeString(kConfigSection, "Clue", hint);
    writeNumber(kConfigSection, "Allow sound", allowSound);
    writeNumber(kConfigSection, "Allow music", allowMusic);
    writeNumber(kConfigSection, "Allow voice", allowVoice);
    writeNumber(kConfigSection, "Allow wagering", allowWagering);
    writeNumber(kConfigSection, "Allow card game", allowCardGame);
    writeNumber(kConfigSection, "Metric units", metricUnits);
    writeNumber(kScoreSection, "Entries", highScoreCount);
    for (int n = 0; n < highScoreCount && n < kMaxHighScores; ++n) {
        const HighScoreEntry& e = highScores[n];
        writeString(kScoreSection, "Name" + std::to_string(n), std::string(e.name, strnlen(e.name, sizeof e.name)));
        writeNumber(kScoreSection, "Score" + std::to_string(n), e.score);
        writeString(kScoreSection, "Date" + std::to_string(n), std::string(e.date, strnlen(e.date, sizeof e.date)));
    }
}

void Preferences::setPassword(const std::string& typed) {
    copyText(password, sizeof password, normalPassword(typed));
    passwordHash_.clear();  // made on the next save
    passwordLocked_ = false;
}

bool Preferences::passwordMatches(const std::string& typed) const {
    if (passwordLocked_) return false;
    std::string normal = normalPassword(typed);
    if (passwordHash_.empty()) return normal == std::string(password, strnlen(password, sizeof password));
    if (!sodiumReady()) return false;
    return crypto_pwhash_str_verify(passwordHash_.c_str(), normal.data(), normal.size()) == 0;
}

bool Preferences::enableManagement(const std::string& typed) {
    if (!passwordMatches(typed)) return false;
    managementEnabled = 1;
    rehashWithOurCosts(typed);
    return true;
}

void Preferences::rehashWithOurCosts(const std::string& typed) {
    if (passwordHash_.empty() || crypto_pwhash_str_needs_rehash(passwordHash_.c_str(), kHashPasses,
                                                                kHashMemory) != 1)
        return;
    std::string renewed = hashPassword(normalPassword(typed));
    if (renewed.empty()) return;
    passwordHash_ = renewed;
    writeString(kConfigSection, "Password", passwordHash_);
}

bool Preferences::changePassword(const std::string& oldPassword, const std::string& newPassword,
                                 const std::string& newHint) {
    if (!passwordMatches(oldPassword)) return false;
    setPassword(newPassword);
    copyText(hint, sizeof hint, newHint.substr(0, 24));
    save();
    return true;
}

PreferencesChoices Preferences::currentChoices(bool speechless) const {
    PreferencesChoices c;
    c.cardGame = allowCardGame != 0;
    c.wagering = allowWagering != 0;
    c.metric = metricUnits != 0;
    c.sound = allowSound != 0;
    c.music = allowMusic != 0;
    c.voice = !speechless && allowVoice != 0;
    return c;
}

void Preferences::applyChoices(const PreferencesChoices& c, bool speechless) {
    allowCardGame = c.cardGame;
    allowWagering = c.wagering;
    metricUnits = c.metric;
    allowSound = c.sound;
    allowMusic = c.music;
    allowVoice = !speechless && c.voice;
    // Spoken text is never left without a display.
    if (!allowVoice && !balloonsSwitch) balloonsSwitch = 1;
    save();
    if (musicOn()) {
        if (hooks_.playCurrentMusic) hooks_.playCurrentMusic();
    } else if (hooks_.stopMusic) {
        hooks_.stopMusic();
    }
}

void Preferences::toggleSoundEffects() {
    if (allowSound) soundSwitch = !soundSwitch;
}

void Preferences::toggleMusic() {
    if (!allowMusic) return;
    musicSwitch = !musicSwitch;
    if (musicSwitch) {
        if (hooks_.playCurrentMusic) hooks_.playCurrentMusic();
    } else if (hooks_.stopMusic) {
        hooks_.stopMusic();
    }
}

void Preferences::toggleSpeech() {
    if (allowVoice) speechSwitch = !speechSwitch;
}

void Preferences::toggleBalloons() { balloonsSwitch = !balloonsSwitch; }

}  // namespace trail
