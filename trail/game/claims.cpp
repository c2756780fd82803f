/*
 * Holds the rules of the gold fields apart from any screen: reading claim data, resolving points
 * to digging places, letting others take claims and reckoning gold. The parsing and grid functions
 * work on their arguments and constant tables alone, while the claim and gold rules read and
 * change the GameContext passed in. A claim is known by its index from 0 to 34 or by its id, and
 * claimIndexOf leads from the second to the first. partyGold and handOverGold are a pair that
 * splits one total over two stored values.
 */
#include "trail/game/claims.h"

#include <algorithm>

#include "platform/crt/crt.h"
#include "trail/game/game_context.h"
#include "trail/game/le_bytes.h"
#include "trail/game/place_screen.h"

namespace trail::claims {

namespace {

// The last name, of claim 34, fills bytes 1298 to 1335, ahead of the labels.
constexpr size_t kNameStart = 6, kNameField = 38;
constexpr size_t kLabelStart = 1355, kLabelField = 25;
constexpr int kCellWidth = 75, kCellHeight = 30, kGridTop = 120;

// Each 0 has a digging place directly to its left and each -1 one directly to its right. Keep this
// when editing: clickGrid steps one column over without checking the result.
constexpr int16_t kLayout[kRows][kColumns] = {
    {10, 10, 10, 10, 1, 20, 0, 1},  {10, 10, 10, 10, 0, -1, 1, 1}, {10, 1, 20, 0, -1, 1, 1, 1},
    {10, 10, 0, 30, 1, 1, 1, 1},    {10, 10, 0, -1, 1, 1, 1, 1},
};

void take(GameContext& game, int claim) { game.setClaimState(claim, kTaken); }

// Claim 8 is never taken by others.
void keepClaimEightFree(GameContext& game) {
    // Runs after the draws, so they need not avoid claim 8. A staked claim 8 keeps its state.
    if (game.claimState(8) == kTaken) game.setClaimState(8, kFree);
}

}  // namespace

// The position in the table is the claim index used for states, names and ids, so the order must
// not change.
const std::array<ClaimSpot, kClaims>& claimTable() {
    static const std::array<ClaimSpot, kClaims> table = {{
        {"No. 1 Below Bonanza Creek", 231, 247},   {"No. 1 Above Bonanza Creek", 220, 267},
        {"No. 2 Below Bonanza Creek", 228, 224},   {"No. 2 Above Bonanza Creek", 239, 284},
        {"No. 1 Below Hunker Creek", 505, 193},    {"No. 1 Above Hunker Creek", 536, 232},
        {"No. 1 Below Germaine Creek", 489, 250},  {"No. 1 Above Germaine Creek", 460, 294},
        {"Cheechako  Hill", 210, 251},             {"No. 1 Above Adams Creek", 188, 246},
        {"No. 3 Below Bonanza Creek", 207, 217},   {"No. 2 Below Hunker Creek", 466, 166},
        {"No. 2 Above Hunker Creek", 557, 249},    {"No. 2 Below Germaine Creek", 489, 227},
        {"No. 2 Above Germaine Creek", 480, 311},  {"No. 4 Below Bonanza Creek", 220, 202},
        {"No. 1 Above Boulder Creek", 194, 190},   {"No. 1 Above El Dorado Creek", 253, 315},
        {"No. 3 Below Hunker Creek", 430, 138},    {"No. 3 Above Hunker Creek", 540, 249},
        {"No. 3 Below Germaine Creek", 483, 202},  {"No. 3 Above Germaine Creek", 442, 311},
        {"No. 5 Below Bonanza Creek", 213, 171},   {"No. 2 Above El Dorado Creek", 253, 346},
        {"No. 4 Below Hunker Creek", 397, 104},    {"No. 4 Above Hunker Creek", 565, 295},
        {"No. 5 Below Hunker Creek", 350, 83},     {"No. 5 Above Hunker Creek", 557, 322},
        {"No. 6 Below Bonanza Creek", 188, 151},   {"No. 3 Above El Dorado Creek", 282, 347},
        {"No. 7 Below Bonanza Creek", 204, 122},   {"No. 1 Above French Gulch", 220, 302},
        {"No. 8 Below Bonanza Creek", 181, 109},   {"No. 1 Above Tolliver Creek", 385, 270},
        {"No. 9 Below Bonanza Creek", 186, 77},
    }};
    return table;
}

int claimIndexOf(uint16_t stakedClaimId) {
    // Id 42048 gives 8; 0, the value for no claim, gives -1.
    if (stakedClaimId < kFirstMineId || stakedClaimId >= kFirstMineId + kClaims) return -1;
    return stakedClaimId - kFirstMineId;
}

std::string ClaimNames::textAt(size_t offset, size_t field) const {
    std::string text;
    for (size_t i = 0; i < field && offset + i < bytes_.size() && bytes_[offset + i] != 0; ++i)
        text += static_cast<char>(bytes_[offset + i]);
    return text;
}

std::string ClaimNames::claimName(int claim) const {
    if (claim < 0 || claim >= kClaims) return {};
    return textAt(kNameStart + kNameField * static_cast<size_t>(claim), kNameField);
}

std::string ClaimNames::areaLabel(int area) const {
    // No upper limit is needed, since textAt returns an empty text for an offset past the data.
    if (area < 0) return {};
    return textAt(kLabelStart + kLabelField * static_cast<size_t>(area), kLabelField);
}

std::vector<MapArea> parseMapAreas(std::span<const uint8_t> bytes) {
    std::vector<MapArea> areas;
    for (const HotSpot& h : parseHotSpots(bytes)) areas.push_back({h.left, h.right, h.top, h.bottom, h.action.code});
    return areas;
}

// Where areas overlap, the earlier one wins. The pointer leads into the vector and is good only
// while that is left unchanged.
const MapArea* areaAt(const std::vector<MapArea>& areas, int x, int y) {
    for (const MapArea& a : areas)
        if (a.contains(x, y)) return &a;
    return nullptr;
}

Mine Mine::parse(std::span<const uint8_t> bytes) {
    Mine m;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Skips the leading word, then two bytes for each place: row 1, column 2 is place 10,
            // at byte 22. The size test also rejects a word cut in half.
            const size_t at = 2 + 2 * static_cast<size_t>(r * kColumns + c);
            if (at + 2 <= bytes.size()) m.yields[r][c] = readLe16(bytes, at);
        }
    return m;
}

uint16_t Mine::yield(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return 0;
    return yields[row][column];
}

uint32_t yieldValue(uint16_t yield) {
    switch (yield) {
    case 1: return 10;
    case 2: return 1000;
    case 3: return 10000;
    case 4: return 50000;
    default: return 0;
    }
}

uint32_t mineValue(const Mine& mine) {
    // Forty places of 50000 make 2000000 at most, so the sum cannot overflow.
    uint32_t sum = 0;
    for (const auto& row : mine.yields)
        for (uint16_t y : row) sum += yieldValue(y);
    return sum;
}

int16_t layoutAt(int row, int column) {
    // Outside the grid the answer is also 0, the same as for a left-hand neighbour, so check the
    // point with gridPlaceAt first.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return 0;
    return kLayout[row][column];
}

bool gridPlaceAt(int x, int y, int& row, int& column) {
    // Edges belong to the cell and the first match wins, so x = 75 is column 0 and x = 76 is
    // column 1. The point (100, 200) gives column 1 and row 2, which spans 180 to 210. On failure
    // one of the two may still be set.
    column = row = -1;
    for (int c = 0; c < kColumns && column < 0; ++c)
        if (x >= kCellWidth * c && x <= kCellWidth * (c + 1)) column = c;
    for (int r = 0; r < kRows && row < 0; ++r)
        if (y >= kGridTop + kCellHeight * r && y <= kGridTop + kCellHeight * (r + 1)) row = r;
    return row >= 0 && column >= 0;
}

void takeClaimsFirstVisit(GameContext& game) {
    const DayMonth date = game.getDate();
    auto rand = [] { return crt::rand(); };
    if (date.month == 6 && date.day <= 20) {
        // Draws may repeat, so these are upper limits: at most 5 of claims 0 to 10 and at most 7
        // of claims 11 to 24.
        for (int i = 0; i < 5; ++i) take(game, rand() % 11);
        for (int i = 0; i < 7; ++i) take(game, 11 + rand() % 14);
    } else if ((date.month == 6 && date.day <= 30) || (date.month == 7 && date.day <= 10)) {
        for (int i = 0; i <= 10; ++i) take(game, i);
        for (int i = 0; i < 7; ++i) take(game, 11 + rand() % 14);
    } else if (date.month >= 7 && date.day > 10) {
        for (int i = 0; i <= 24; ++i) take(game, i);
    }
    keepClaimEightFree(game);
}

void takeClaimsLaterVisit(GameContext& game) {
    std::vector<int> open;
    for (int i = 0; i < kClaims; ++i)
        if (game.claimState(i) != kTaken && game.claimState(i) != kStaked) open.push_back(i);
    const int n = static_cast<int>(open.size());
    // With one open claim or none, nothing is taken; with two to five, the lowest index goes.
    if (n > 1 && n < 6) {
        take(game, open[0]);
    } else if (n >= 6) {
        // Two different claims go: one of the first two open ones and one from the whole list. If
        // both draws agree, the next in the list serves as the second: r = 1 and c = 1 take
        // open[1] and open[2].
        const int r = crt::rand() % 2;
        const int c = crt::rand() % n;
        if (c == r) {
            take(game, open[c]);
            take(game, open[(c + 1) % n]);
        } else {
            take(game, open[r]);
            take(game, open[c]);
        }
    }
    keepClaimEightFree(game);
}

void takeClaims(GameContext& game) {
    for (int i = 0; i < kClaims; ++i)
        if (game.claimState(i) == kTaken || game.claimState(i) == kStaked) return takeClaimsLaterVisit(game);
    takeClaimsFirstVisit(game);
}

int openClaimSlot(GameContext& game, bool& reopened) {
    const uint16_t id = game.stakedClaimId();
    // An id of 0 must not match, or it could be taken for a slot holding 0.
    for (int s = 0; s < 3; ++s)
        if (id != 0 && game.claimSlot(s) == id) {
            reopened = true;
            return s;
        }
    reopened = false;
    // Entry 3 holds the number of the slot filled last, so slots are reused in turn: after 2 comes
    // 0. Going back to a remembered claim leaves this order alone.
    const int slot = (game.claimSlot(3) + 1) % 3;
    // From the fourth claim on, the slot still holds an older one. Its id is read before being
    // overwritten, and its cells are cleared so that its finds do not show up in the new claim.
    if (game.claimsOpened() > 2) {
        const int retired = claimIndexOf(game.claimSlot(slot));
        if (retired >= 0) game.setClaimState(retired, kTaken);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) game.setClaimCell(slot, r, c, 0);
    }
    game.countClaimOpened();
    game.setClaimSlot(slot, id);
    game.setClaimSlot(3, static_cast<uint16_t>(slot));
    return slot;
}

uint16_t goldPerDay(uint32_t claimValue, int16_t partner) {
    static const uint32_t kDivisors[4] = {110, 90, 105, 100};
    if (partner < 1 || partner > 4) return 0;
    // A larger divisor means less gold: a value of 61000 gives 677 a day with partner 2 and 554
    // with partner 1. The largest mine, 2000000, gives 22222 at most, which fits the result.
    return static_cast<uint16_t>(claimValue / kDivisors[partner - 1]);
}

int16_t goldSupplyOf(uint32_t gold) { return static_cast<int16_t>(std::min<uint32_t>(gold, 32767)); }

uint32_t partyGold(const GameContext& game) {
    // A negative supply counts as 0; converted to unsigned as it stands, it would become a huge
    // amount.
    return static_cast<uint32_t>(std::max<int16_t>(game.supply(kGold), 0)) + game.goldBeyondSupply();
}

// Replaces both stored values instead of adding to them, so gold must be the party's whole total.
// 40000 is kept as 32767 and 7233, which partyGold adds up to 40000 again.
void handOverGold(GameContext& game, uint32_t gold) {
    const int16_t supply = goldSupplyOf(gold);
    game.setSupply(kGold, supply);
    game.setGoldBeyondSupply(gold - static_cast<uint32_t>(supply));
}

}  // namespace trail::claims
