// links: frimble_game
// The maths game's picture sets: a 'CBMP' resource decoded picture by picture
// into bottom-up pixel arrays, then drawn into a work buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "math/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.resize(size + 4, 0);  // the zero bytes the library keeps after every resource
    std::vector<frimble::Picture> pictures;
    std::string error;
    // Pictures are bounded in size; keep the fuzzer's memory small.
    if (size >= 2 && (data[0] | data[1] << 8) > 64) return 0;
    if (!frimble::LoadPictures(bytes.data(), size, pictures, error)) return 0;
    std::vector<uint8_t> work(64 * 48);
    frimble::Bitmap buffer{work.data(), 64, 48, 64};
    for (auto& p : pictures)
        frimble::BlitRect(p.bitmap(), -3, -2, p.width + 5, p.height + 1, buffer, 10, -7, 0, 1);
    return 0;
}
