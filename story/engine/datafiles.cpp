#include "story/engine/datafiles.h"

#include <algorithm>

#include "story/engine/app.h"
#include "story/engine/display.h"
#include "story/engine/fileutil.h"

namespace story {

namespace {
[[noreturn]] void fail(const std::string& message) { ExitWithMessage(message.c_str(), 1); }
}  // namespace

SpriteTable& Sprites() {
    static SpriteTable t;
    return t;
}

int LoadSpriteSet(const std::string& path) {
    SpriteSetFile set = ReadSpriteSet(ReadDataFile(path), path);
    if (!set.error.empty()) fail(set.error);
    std::string error;
    const int n = Sprites().add(std::move(set), path, error);
    if (n < 0) fail(error);
    return n;
}

void FlushActs(int n) { Sprites().flush(n); }

int LoadIndexFile(std::vector<uint32_t>& offsets, const std::string& path) {
    SpriteSetFile set = ReadIndex(ReadDataFile(path), path);
    if (!set.error.empty()) fail(set.error);
    offsets = std::move(set.offsets);
    return static_cast<int>(offsets.size());
}

void SprFromFile(const std::string& path, uint32_t offset, SpriteRecord& record) {
    if (!SpriteAt(ReadDataFile(path), offset, record))
        fail("Problem reading file " + path + ".\nMake sure Fablorn is installed using INSTALL.EXE found on Disk 1.");
}

void LoadPicture(const std::string& path, Offscreen& buffer, bool append, bool setPalette, int n) {
    const size_t start = append ? size_t{buffer.width} * buffer.height : 0;
    const Picture pic = ReadPicture(ReadDataFile(path), n, path, buffer.pixels.size() - std::min(start, buffer.pixels.size()));
    if (!pic.error.empty()) fail(pic.error);
    if (setPalette) SetPicturePalette(pic.palette.data());
    if (append) {
        buffer.height = static_cast<uint16_t>(buffer.height + pic.height);
    } else {
        buffer.width = pic.width;
        buffer.height = pic.height;
    }
    std::copy(pic.pixels.begin(), pic.pixels.end(), buffer.pixels.begin() + static_cast<long>(start));
}

}  // namespace story
