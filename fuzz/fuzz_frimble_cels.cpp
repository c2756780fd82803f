// links: frimble_game
// The maths game's cel sets: an 'RLES' resource, its cels drawn into a work
// buffer at positions and clips from the input (plain, mirrored, keyed and
// opaque) and decoded plainly, and 'ACEL' and 'ASEQ' tables checked.
#include <cstdint>
#include <string>
#include <vector>

#include "math/celset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int left = static_cast<int8_t>(data[0]), top = static_cast<int8_t>(data[1]);
    const int split = data[2] % 64;
    const int key = data[3] % 2 ? 0 : -1;
    const uint8_t* rest = data + 4;
    const size_t n = size - 4;
    const size_t tableBytes = std::min<size_t>(n, split);
    std::vector<uint8_t> tables(rest, rest + tableBytes);
    std::vector<uint8_t> rles(rest + tableBytes, rest + n);
    frimble::CRLE set(601, key, rles);
    if (set.ok()) {
        std::vector<uint8_t> work(96 * 64, 0);
        frimble::Bitmap buffer{work.data(), 96, 64, 96};
        for (int k = 0; k < set.count() && k < 8; ++k) {
            set.SetCel(k);
            set.Draw(buffer, k % 2, left, top);
            set.DrawClipped(buffer, !(k % 2), left / 2, top / 2, {5, 3, 60, 40});
            if (set.width() <= 256 && set.height() <= 256) {
                std::vector<uint8_t> plain(static_cast<size_t>(set.width()) * set.height() + 1);
                set.DecodeTo(plain.data(), set.width(), key, 5, 7);
            }
        }
    }
    const size_t half = tables.size() / 2;
    frimble::CelTables out;
    std::string error;
    frimble::ParseCelTables(std::vector<uint8_t>(tables.begin(), tables.begin() + half),
                            std::vector<uint8_t>(tables.begin() + half, tables.end()), set.count(), out, error);
    return 0;
}
