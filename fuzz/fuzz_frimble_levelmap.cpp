// links: frimble_game frimble_data
// A level map ('RLES', one cel of 512 x 56 colours) through the level's
// population on the demo library: props, goal places, stuck items and
// biscuits placed, then the dog and the figures stepping over it and
// triggering what they meet. An input starting with an odd byte is the
// stored resource itself; an even one lays (offset, value) pairs over a
// demo map. The second byte chooses the level and the faster graphics.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "math/actors.h"
#include "math/config.h"
#include "math/data/frimbledata.h"
#include "math/data/leveldata.h"
#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/qbllib.h"
#include "math/shell.h"
#include "math/spriteworld.h"
#include "platform/crt/crt.h"

namespace {

int32_t gClock = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 64 * 1024) return 0;
    static frimble::QuobFiles* files = [] {
        auto* f = frimble::memoryFiles("data.qbl", frimbledata::dataLibrary()).release();
        frimble::gDataLib = new frimble::CQUOBLib(2, "data.qbl", "frimlib", *f);
        frimble::gSpriteHooks.gameClock = [] { return gClock; };
        return f;
    }();
    (void)files;
    const int level = 1 + data[1] % 8;
    const int16_t mapId = frimble::MapForLevel(level);
    std::vector<uint8_t> stored;
    if (data[0] & 1) {
        stored.assign(data + 2, data + size);
    } else {
        std::vector<uint8_t> grid = frimbledata::levelGrid(mapId);
        for (size_t i = 2; i + 2 < size; i += 3) grid[(data[i] << 8 | data[i + 1]) % grid.size()] = data[i + 2];
        stored = tavikres::LibraryWriter::toStored(
            trail::makeTag("RLES"), qbl::makeRles({tavikres::Pixels{frimbledata::kMapColumns, frimbledata::kMapRows, grid}}));
    }
    crt::srand(static_cast<uint32_t>(size));
    gClock = 1;
    frimble::program().game = std::make_unique<frimble::CFrimGame>();
    frimble::CFrimGame& game = *frimble::program().game;
    game.level = static_cast<int16_t>(level);
    game.highestLevel = static_cast<int16_t>(1 + data[1] / 8 % 9);
    {
        frimble::CWorldMap map(mapId, frimble::CRLE(mapId, -1, stored));
        if (!map.ok()) return 0;
        frimble::CSpriteWorld world(win16::HWND{}, {0, 0, 512, 448}, {0, 0, 392, 310});
        world.SetMap(&map);
        auto* dog = static_cast<frimble::CSpDog*>(world.Add(new frimble::CSpDog, nullptr, 200, 152, false, 2));
        dog->Show();
        world.SetTracked(dog);
        map.Populate(game);
        if (map.objectCount() > frimble::kMapObjects) __builtin_trap();
        for (int step = 0; step < 40; ++step) {
            ++gClock;
            if (step % 10 == 0) dog->SetTarget(200 + step * 20, 152 + (step % 3) * 16);
            map.Trigger(frimble::kObjectBase + step * 4 % 160, dog);
            world.Draw(nullptr, true, false);
        }
        map.ClearFinalProps();
        map.AddVillain();
        map.StartFinale();
        map.PlaceReward(dog->x - 64, dog->y + 80, true);
        map.SpawnBiscuits(3, dog->x, dog->y);
    }
    frimble::program().game.reset();
    return 0;
}
