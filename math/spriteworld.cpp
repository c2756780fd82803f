#include "math/spriteworld.h"

#include <algorithm>

#include "math/qbllib.h"

namespace frimble {

using namespace win16;

void CSprite::Start(int seq) {
    sequence = seq;
    frame = 0;
    ticksLeft = 0;
}

int CSprite::cel() const {
    if (!slot) return -1;
    const auto& t = slot->tables;
    if (sequence < 0 || sequence >= static_cast<int>(t.sequences.size())) return 0;
    const SequenceEntry& s = t.sequences[sequence];
    if (s.frames <= 0) return 0;
    return t.frames[s.firstFrame + frame % s.frames].cel;
}

void CSprite::Step() {
    if (!slot || sequence < 0 || sequence >= static_cast<int>(slot->tables.sequences.size())) return;
    const SequenceEntry& s = slot->tables.sequences[sequence];
    if (s.frames <= 0) return;
    if (--ticksLeft > 0) return;
    if (frame + 1 < s.frames) {
        ++frame;
    } else if (s.next >= 0) {
        sequence = s.next;
        frame = 0;
    }
    const SequenceEntry& now = slot->tables.sequences[sequence];
    const FrameEntry& f = slot->tables.frames[now.firstFrame + frame];
    ticksLeft = f.delay ? f.delay : now.delay;
    if (ticksLeft <= 0) ticksLeft = 1;
}

CelRect CSprite::Bounds() const {
    if (!slot) return {};
    slot->cels->SetCel(cel());
    const int w = slot->cels->width(), h = slot->cels->height();
    int hx = 0, hy = 0;
    const int c = cel();
    if (c >= 0 && c < static_cast<int>(slot->tables.hotSpots.size())) {
        hx = slot->tables.hotSpots[c].x;
        hy = slot->tables.hotSpots[c].y;
    }
    const int left = mirrored ? x + hx - w : x - hx;
    return {left, y - hy, left + w, y - hy + h};
}

bool CSprite::Contains(int px, int py) const {
    const CelRect r = Bounds();
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

CSpriteWorld::CSpriteWorld(HWND window, int left, int top, int width, int height, int slots)
    : window_(window), left_(left), top_(top), width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * height, 0), slots_(static_cast<size_t>(slots)) {
    dib_.header.biWidth = width;
    dib_.header.biHeight = height;
    dib_.header.biBitCount = 8;
    dib_.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) dib_.indices[i] = static_cast<uint16_t>(i);
}

CSpriteWorld::~CSpriteWorld() = default;

bool CSpriteWorld::SetBackdrop(int16_t pictureId) {
    CImage image(pictureId, 1);
    if (!image.ok()) {
        error_ = image.error();
        return false;
    }
    backdrop_.clear();
    if (Picture* p = image.current()) backdrop_.push_back(*p);
    return true;
}

CelSlot* CSpriteWorld::slotFor(int16_t id) {
    for (CelSlot& s : slots_)
        if (s.cels && s.id == id) return &s;
    for (CelSlot& s : slots_) {
        if (s.cels) continue;
        auto cels = std::make_unique<CRLE>(id, 0);
        if (!cels->ok()) {
            error_ = cels->error();
            return nullptr;
        }
        CRsrc acel(makeTag("ACEL"), id), aseq(makeTag("ASEQ"), id);
        if (!acel.loaded() || !aseq.loaded()) {
            error_ = !acel.loaded() ? acel.error() : aseq.error();
            return nullptr;
        }
        CelTables tables;
        if (!ParseCelTables(std::vector<uint8_t>(acel.data(), acel.data() + acel.storedSize()),
                            std::vector<uint8_t>(aseq.data(), aseq.data() + aseq.storedSize()), cels->count(), tables,
                            error_))
            return nullptr;
        s.id = id;
        s.cels = std::move(cels);
        s.tables = std::move(tables);
        return &s;
    }
    error_ = "No free cel-set slot for " + std::to_string(id) + ".";
    return nullptr;
}

bool CSpriteWorld::Add(CSprite& sprite, int16_t id, int x, int y) {
    sprite.id = id;
    sprite.x = x;
    sprite.y = y;
    sprite.added = false;
    sprite.slot = slotFor(id);
    // Without a slot the figure stays out of the world: drawing and removing
    // it do nothing.
    if (!sprite.slot) return false;
    ++sprite.slot->users;
    sprite.added = true;
    sprites_.push_back(&sprite);
    changed_ = true;
    return true;
}

void CSpriteWorld::Remove(CSprite& sprite) {
    auto it = std::find(sprites_.begin(), sprites_.end(), &sprite);
    if (it == sprites_.end()) return;
    sprites_.erase(it);
    changed_ = true;
    if (sprite.slot && --sprite.slot->users == 0) sprite.slot->cels.reset();
    sprite.slot = nullptr;
    sprite.added = false;
}

bool CSpriteWorld::Step() {
    ++frames_;
    bool moved = false;
    for (CSprite* s : sprites_) {
        const int before = s->cel();
        s->Step();
        moved |= s->cel() != before;
    }
    changed_ |= moved;
    return moved;
}

void CSpriteWorld::DrawChanged(HDC dc) {
    if (changed_) Draw(dc);
}

void CSpriteWorld::Draw(HDC dc) {
    Bitmap buffer = work();
    if (!backdrop_.empty()) {
        Picture& p = backdrop_.front();
        BlitRect(p.bitmap(), 0, 0, p.width, p.height, buffer, 0, 0, 1, 0);
    } else {
        BlitFill(0, 0, 0, width_, height_, buffer, 0, 0);
    }
    for (CSprite* s : sprites_) {
        if (!s->visible || !s->slot) continue;
        const CelRect r = s->Bounds();
        s->slot->cels->SetCel(s->cel());
        s->slot->cels->DrawClipped(buffer, s->mirrored, r.left, r.top, {0, 0, width_, height_});
    }
    if (dc)
        SetDIBitsToDevice(dc, left_, top_, width_, height_, 0, 0, 0, height_, pixels_.data(),
                          reinterpret_cast<const BITMAPINFO*>(&dib_), DIB_PAL_COLORS);
    changed_ = false;
}

}  // namespace frimble
