// links: frimble_game qbl_writer
// The maths game's cel sets through a sprite world: an 'RLES', 'ACEL' and
// 'ASEQ' from the input, in a library held in memory, shown by actors that
// the input places, mirrors, steers and sequences while the world takes its
// steps and draws (full and fast) with the game clock running. A set the
// world would refuse (it ends the game with a message) is refused here first.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "math/celset.h"
#include "math/qbllib.h"
#include "math/spriteworld.h"
#include "tools/qbl/qbl.h"

namespace {

int32_t gClock = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint8_t* ctl = data;  // 4 bytes: the split and the actors' moves
    const size_t n = size - 4;
    const size_t acelBytes = std::min<size_t>(n, ctl[0] % 32u * 2u);
    const size_t aseqBytes = std::min<size_t>(n - acelBytes, ctl[1] % 64u * 2u);
    const uint8_t* rest = data + 4;
    std::vector<uint8_t> acel(rest, rest + acelBytes);
    std::vector<uint8_t> aseq(rest + acelBytes, rest + acelBytes + aseqBytes);
    std::vector<uint8_t> rles(rest + acelBytes + aseqBytes, rest + n);

    frimble::CRLE check(601, 0, rles);
    if (!check.ok()) return 0;
    for (int k = 0; k < check.count(); ++k) {
        check.SetCel(k);
        if (check.width() > 512 || check.height() > 512) return 0;
    }
    frimble::CelTables tables;
    std::string error;
    if (!frimble::ParseCelTables(acel, aseq, check.count(), tables, error)) return 0;

    tavikres::LibraryWriter w(tavikres::LibraryLayout::Math);
    w.add(frimble::makeTag("RLES"), 601, rles);
    w.add(frimble::makeTag("ACEL"), 601, acel);
    w.add(frimble::makeTag("ASEQ"), 601, aseq);
    std::unique_ptr<frimble::QuobFiles> files = frimble::memoryFiles("data.qbl", w.build());
    frimble::gDataLib = new frimble::CQUOBLib(2, "data.qbl", "frimlib", *files);
    gClock = 1;
    frimble::gSpriteHooks.gameClock = [] { return gClock; };
    {
        frimble::CSpriteWorld world(win16::HWND{}, {0, 0, 256, 224}, {0, 0, 196, 155});
        std::vector<frimble::CSprite*> actors;
        for (int i = 0; i < 3; ++i) {
            const int x = static_cast<int8_t>(ctl[2] + 37 * i) * 2, y = static_cast<int8_t>(ctl[3] + 53 * i) * 2;
            frimble::CSprite* s = world.Add(nullptr, nullptr, 100 + x, 100 + y, (ctl[2] >> i) & 1, 601);
            if (!s) continue;
            s->Show();
            actors.push_back(s);
        }
        if (!actors.empty()) {
            world.SetTracked(actors[0]);
            actors[0]->SetTarget(100 + static_cast<int8_t>(ctl[3]) * 20, 100 + static_cast<int8_t>(ctl[2]) * 4);
        }
        if (actors.size() > 1) actors[1]->SetSequence(static_cast<int8_t>(ctl[1]) % 8);
        for (int step = 0; step < 24; ++step, ++gClock) {
            if (step % 2) world.DrawFast(nullptr, true, true);
            else world.Draw(nullptr, true, true);
        }
    }
    frimble::gSpriteHooks = {};
    delete frimble::gDataLib;
    frimble::gDataLib = nullptr;
    return 0;
}
