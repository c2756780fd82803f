/*
 * Decides whether the bytes of a saved game may be loaded, without changing anything.
 * checkSavedGame goes from the length to the signature, title and version, then hands the record
 * to recordFieldsValid and looks for the end of the journal text; the first failure decides the
 * result. The record checks share small helpers for dates, claim ids and resume points.
 */
#include "trail/game/saved_game.h"

#include <algorithm>
#include <cstring>

#include "trail/game/le_bytes.h"
#include "trail/game/place_screen.h"

namespace trail {

// The header starts as all zeros, so the bytes left after each text are its NUL padding;
// checkSavedGame compares the title with that padding included.
savefile::Header savefile::programHeader() {
    Header header{};
    std::copy(kSignatureText.begin(), kSignatureText.end(), header.begin() + kSignature);
    std::copy(kTitleText.begin(), kTitleText.end(), header.begin() + kTitle);
    std::copy(kVersionText.begin(), kVersionText.end(), header.begin() + kVersion);
    return header;
}

namespace {

// A NUL inside the field means that a C-string read of it stops before the field's end.
bool hasNul(std::span<const uint8_t> bytes) { return std::find(bytes.begin(), bytes.end(), 0) != bytes.end(); }

bool validDate(uint16_t day, uint16_t month) {
    const int length = GameContext::monthLength(month);
    return length > 0 && day >= 1 && day <= length;
}

// A claim id is 42040 + the claim's index.
bool validClaimId(uint16_t id) { return id == 0 || (id >= 42040 && id < 42040 + ctx::kClaims); }

// The value is judged by its screen: 31000 passes for screen 400 but not for screen 0, and an
// unlisted screen is refused whatever its value.
bool validResumePoint(uint16_t screen, uint16_t value) {
    switch (screen) {
    case 0: return value == 0;  // a game saved before its first place
    case 200: {
        // Only the places of the place table have a scene to resume in.
        uint16_t region = 0;
        int16_t music = 0;
        return placeRegion(value, region, music);
    }
    case 400:
        return value == 0 || value == 31000 || value == 32000 || value == 32001 || value == 33000 ||
               value == 33001;
    case 800:
    case 2100: return true;  // these screens do not use their value
    default: return false;
    }
}

// Steps of the longest route the travel screens hold, and segments of a step.
constexpr uint16_t kMaxTravelStep = 999;
constexpr uint16_t kMaxTravelSegment = 39;

}  // namespace

bool recordFieldsValid(std::span<const uint8_t, ctx::kRecordSize> r) {
    auto word = [&](size_t offset) { return readLe16(r, offset); };
    auto sword = [&](size_t offset) { return static_cast<int16_t>(readLe16(r, offset)); };

    if (!hasNul(r.subspan(ctx::playerName, ctx::kPlayerNameMax + 1))) return false;
    if (!validDate(word(ctx::day), word(ctx::month))) return false;
    // A pair of zeros passes as no date; a half-filled pair such as day 0, month 6 goes to
    // validDate and is refused.
    for (size_t date : {ctx::firstArrivalDate, ctx::dawsonArrivalDate}) {
        const uint16_t d = word(date), m = word(date + 2);
        if (!(d == 0 && m == 0) && !validDate(d, m)) return false;
    }

    const uint16_t kind = word(ctx::location), index = word(ctx::location + 2);
    if (kind == 200) {
        if (index > 7) return false;  // places 0..7
    } else if (kind == 400 || kind == 0) {
        if (index > 3) return false;  // routes 0..3
    } else {
        return false;
    }

    if (word(ctx::passageClass) > 3) return false;
    if (!validResumePoint(word(ctx::savedScreenId), word(ctx::savedScreenValue))) return false;
    if (!validClaimId(word(ctx::stakedClaimId))) return false;
    for (size_t slot = 0; slot < ctx::kClaimSlots; ++slot)
        if (!validClaimId(word(ctx::claimSlots + 2 * slot))) return false;
    if (word(ctx::claimSlots + 6) >= ctx::kClaimSlots) return false;

    // Read as signed, so the stored word 0xFFFF is -1 and passes, while 0 and 5 are refused.
    const int16_t partner = sword(ctx::partner);
    if (partner != -1 && (partner < 1 || partner > 4)) return false;
    if (word(ctx::travelStep) > kMaxTravelStep) return false;
    if (word(ctx::travelSegment) > kMaxTravelSegment) return false;
    if (word(ctx::threeWayChoice) > 3) return false;
    for (size_t k = 0; k < ctx::kSupplies; ++k)
        if (sword(ctx::supplies + 2 * k) < 0) return false;
    return true;
}

SaveCheck checkSavedGame(std::span<const uint8_t> bytes) {
    using namespace savefile;
    // The length has to be settled first, since the reads below use fixed offsets up to
    // kFileBytes.
    if (bytes.size() < kFileBytes) return SaveCheck::Short;
    if (std::memcmp(bytes.data() + kSignature, kSignatureText.data(), kSignatureText.size()) != 0)
        return SaveCheck::BadSignature;
    const Header own = programHeader();
    if (!std::equal(own.begin() + kTitle, own.begin() + kTitle + kTitleBytes, bytes.begin() + kTitle))
        return SaveCheck::BadTitle;
    // The version is compared as text, at most its 10 bytes.
    const int order = std::strncmp(reinterpret_cast<const char*>(bytes.data() + kVersion),
                                   reinterpret_cast<const char*>(own.data() + kVersion), kVersionBytes);
    // Against the program's "0.1", a file with "0.2" gives Newer and one with "0.0" gives Older.
    // This comes before the field checks, so a file of another version is reported as such and not
    // as BadField.
    if (order < 0) return SaveCheck::Older;
    if (order > 0) return SaveCheck::Newer;
    if (!recordFieldsValid(bytes.subspan<kRecord, ctx::kRecordSize>())) return SaveCheck::BadField;
    if (!hasNul(bytes.subspan(kJournal, JournalStore::kBufferBytes))) return SaveCheck::BadField;
    return SaveCheck::Ok;
}

}  // namespace trail
