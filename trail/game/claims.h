// The gold fields without a screen: the 35 claims and their spots on the map,
// the names and area labels of 'CLMN', the map areas of 'HSPT' 42020, the
// yields of a claim's 'CMIN', the rules by which other stampeders take
// claims, the digging places of a claim and the season's gold.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trail {

class GameContext;

namespace claims {

constexpr int kClaims = 35;
constexpr int kRows = 5, kColumns = 8;
constexpr uint16_t kFirstMineId = 42040;  // the 'CMIN' of claim i is 42040 + i
constexpr uint16_t kTownArea = 23, kNothingArea = 24;

// Claim states of GameContext::claimState.
enum State : uint16_t { kFree = 0, kTaken = 1, kStaked = 2 };

struct ClaimSpot {
    const char* name;
    int16_t x, y;
};
// The claim table: names (as 'CLMN' of the demo holds them) and map spots.
const std::array<ClaimSpot, kClaims>& claimTable();

// The claim index of a staked claim id, or -1 outside 42040..42074.
int claimIndexOf(uint16_t stakedClaimId);

// 'CLMN' read whole: claim names of 38 bytes at 6 + 38 i, area labels of 25
// bytes at 1355 + 25 k. A text ends at its zero byte, its field's end or the
// data's end; outside the data it is empty.
class ClaimNames {
public:
    ClaimNames() = default;
    explicit ClaimNames(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::string claimName(int claim) const;
    std::string areaLabel(int area) const;

private:
    std::string textAt(size_t offset, size_t field) const;
    std::vector<uint8_t> bytes_;
};

// A map area of 'HSPT' 42020: its edges and its id (the action code word).
struct MapArea {
    int16_t left = 0, right = 0, top = 0, bottom = 0;
    uint16_t id = 0;
    bool contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};
// Up to the all-zero record or the data's end.
std::vector<MapArea> parseMapAreas(std::span<const uint8_t> bytes);
// The first area holding the point, or null.
const MapArea* areaAt(const std::vector<MapArea>& areas, int x, int y);

// A claim's 'CMIN' in host order: a word, then 5 rows of 8 yields. Places the
// data lacks yield 0.
struct Mine {
    std::array<std::array<uint16_t, kColumns>, kRows> yields{};
    static Mine parse(std::span<const uint8_t> bytes);
    uint16_t yield(int row, int column) const;
};
// Dollars of a yield: 1 -> 10, 2 -> 1000, 3 -> 10000, 4 -> 50000, else 0.
uint32_t yieldValue(uint16_t yield);
// The sum over all 40 places.
uint32_t mineValue(const Mine& mine);

// Digging places: 1 and 10 surface digs, 20 and 30 deep digs (facing one way
// and the other); 0 the place to the left is dug, -1 the place to the right.
int16_t layoutAt(int row, int column);
// The grid place under a point; false outside the grid.
bool gridPlaceAt(int x, int y, int& row, int& column);

// Other stampeders take claims when the map opens.
void takeClaimsFirstVisit(GameContext& game);
void takeClaimsLaterVisit(GameContext& game);
// The first visit's rule when no claim is taken or staked yet, else the later one.
void takeClaims(GameContext& game);

// The slot of the remembered claims for the staked claim: an old slot, or a
// new one (retiring the claim worked three claims before). `reopened` says
// which.
int openClaimSlot(GameContext& game, bool& reopened);

// Gold found per day of the season for a claim value and partner (1..4);
// 0 without a partner or for a small claim.
uint16_t goldPerDay(uint32_t claimValue, int16_t partner);
// The gold supply after the season: the gold counted, at most 32767.
int16_t goldSupplyOf(uint32_t gold);
// The party's gold as the season counts it: the supply and what lies beyond it.
uint32_t partyGold(const GameContext& game);
// Hands the season's gold to the party: the supply holds what it can, the
// rest is kept beside it.
void handOverGold(GameContext& game, uint32_t gold);

}  // namespace claims
}  // namespace trail
