/*
 * Runs a river map that scrolls under the player's boat. The screen loads one map resource into
 * two grids: a display copy, whose marker cells are blanked once the feature sprites stand, and a
 * hazard copy with those cells kept for the boat. It then puts its own stage in the global place.
 * Scrolling only moves the world origin and shifts the sprites the other way; the next update
 * redraws the tiles that differ, then the sprites, and copies the view out. The overview beside
 * the view is drawn straight to the window, with a marker that must be toggled off before its
 * place changes.
 */
#include "trail/game/world_map.h"

#include <algorithm>
#include <cstring>

#include "trail/engine/animsprite.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/graphicsstart.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/game_context.h"
#include "trail/game/rapids_boat.h"

namespace trail {

namespace {

constexpr int16_t kViewCols = 28;
constexpr int16_t kViewRows = 25;
// A map must fill the view and the row above it.
constexpr int16_t kMinCols = 28;
constexpr int16_t kMinRows = 26;

// Rounds up so that a partly filled block still has a counter: 25 rows need 7 blocks, the last one
// row high.
int16_t ceilDiv4(int16_t n) { return static_cast<int16_t>((n + 3) / 4); }

}  // namespace

// ---- TileWorldStage ----

TileWorldStage::TileWorldStage(Rect& stageRect, Port* /*port*/, const Rect& cells, WorldGrid* worldMap,
                               const std::vector<uint8_t>* tileData)
    : Stage(stageRect, nullptr), tiles(tileData), map(worldMap) {
    // Only the size of `cells` is kept, so bottom is the row count and right the column count.
    viewCells = Rect(0, 0, static_cast<int16_t>(cells.bottom - cells.top), static_cast<int16_t>(cells.right - cells.left));
    blockCols = ceilDiv4(viewCols());
    blockRows = ceilDiv4(viewRows());
    // Tile numbers are masked to 0-1023, so -1 matches none and the first drawTiles copies every
    // cell.
    lastTiles.assign(static_cast<size_t>(viewCols()) * viewRows(), -1);
    blockCounts.assign(static_cast<size_t>(blockCols) * blockRows, 0);
}

TileWorldStage::~TileWorldStage() = default;

// The caller must hold the pixel lock and pass a column and row that are not negative, because
// only the right and bottom edges are clipped here.
void TileWorldStage::copyTile(uint16_t t, int col, int row) {
    // The division drops an incomplete last tile, so the copy below cannot read past the end of
    // the data.
    const size_t count = tiles ? tiles->size() / kTileBytes : 0;
    if (count == 0) return;
    if (t >= count) t = 0;
    uint8_t* px = offscreen->pixels;
    const int x = col * 16, y = row * 16;
    for (int r = 0; r < 16; ++r) {
        if (y + r >= offscreen->height()) break;
        const int w = std::min(16, offscreen->width() - x);
        if (w <= 0) break;
        std::memcpy(px + static_cast<size_t>(y + r) * offscreen->rowLength + x,
                    tiles->data() + static_cast<size_t>(t) * kTileBytes + r * 16, static_cast<size_t>(w));
    }
}

void TileWorldStage::drawTiles(RectRegion& region) {
    if (worldOrigin.h == lastOrigin.h && worldOrigin.v == lastOrigin.v) return;
    lastOrigin = worldOrigin;
    std::fill(blockCounts.begin(), blockCounts.end(), 0);
    if (!offscreen->lockPixels()) return;
    // Tiles are drawn on whole cells: an origin of 40 starts at cell 2, the same as 32.
    const int baseRow = worldOrigin.v / 16, baseCol = worldOrigin.h / 16;
    for (int r = 0; r < viewRows(); ++r)
        for (int c = 0; c < viewCols(); ++c) {
            // Only the low ten bits of a cell pick the tile.
            const int16_t t = static_cast<int16_t>(map->cell(baseCol + c, baseRow + r) & 0x3FF);
            int16_t& last = lastTiles[static_cast<size_t>(r) * viewCols() + c];
            if (t == last) continue;
            // Cell row 9, column 5 with 7 blocks across counts in block 2 * 7 + 1 = 15.
            ++blockCounts[static_cast<size_t>(r / 4) * blockCols + c / 4];
            copyTile(static_cast<uint16_t>(t), c, r);
            last = t;
        }
    offscreen->unlockPixels();
    // Each block with a changed tile adds one rectangle a little larger than its 64 pixels: block
    // row 1, column 2 gives top 62, left 127, bottom 130, right 193.
    for (int by = 0; by < blockRows; ++by)
        for (int bx = 0; bx < blockCols; ++bx)
            if (blockCounts[static_cast<size_t>(by) * blockCols + bx])
                region.add(Rect(static_cast<int16_t>(by * 64 - 2), static_cast<int16_t>(bx * 64 - 1),
                                static_cast<int16_t>(by * 64 + 66), static_cast<int16_t>(bx * 64 + 65)));
}

// Copies every cell the rectangle touches, even when its tile number is unchanged, because
// something else may have been drawn over it. The rectangle is in view pixels.
void TileWorldStage::restoreBackground(const Rect& rect) {
    Rect r;
    if (!Rect::intersect(rect, area, r)) return;
    if (!offscreen->lockPixels()) return;
    const int top = r.top / 16, left = r.left / 16;
    // Rounded up to an exclusive end: pixels 20 to 40 cover cells 1 and 2, so the loop stops at 3.
    const int bottom = (r.bottom + 15) / 16, right = (r.right + 15) / 16;
    for (int row = top; row < bottom && row < viewRows(); ++row)
        for (int col = left; col < right && col < viewCols(); ++col) {
            const uint16_t t = map->cell(worldOrigin.h / 16 + col, worldOrigin.v / 16 + row) & 0x3FF;
            copyTile(t, col, row);
            // Keeps the record in step with the pixels, so drawTiles can go on skipping cells that
            // already show the right tile.
            lastTiles[static_cast<size_t>(row) * viewCols() + col] = static_cast<int16_t>(t);
        }
    offscreen->unlockPixels();
}

// The ticks come first, so a scroll made during one is drawn in this same update. Tiles go down
// before the sprites, which would otherwise be covered.
void TileWorldStage::update(Port* port, bool copy) {
    // Sprites move only on the idle tick's update, not when a paint redraws.
    if (copy) tickAll();
    RectRegion& region = *erasedRegion;
    region.clear();
    if (tilesPending) drawTiles(region);
    tilesPending = 0;
    eraseDirty(region);
    // The region now holds the changed blocks and the erased areas, so this step must follow both
    // and come before drawDirty.
    markOverlapping(region);
    drawnRegion->clear();
    drawDirty(*drawnRegion);
    // The whole view is copied out, however little of it changed.
    region.clear();
    region.add(area);
    if (port && copy) copyToPort(*port, region);
    removeDisposed();
}

// Hidden sprites are moved too, so a feature is at its right place when it scrolls back into view.
void TileWorldStage::moveAllSprites(int16_t dx, int16_t dy) {
    for (ListNode* n = sprites->first; n; n = n->next) {
        Sprite* s = static_cast<Sprite*>(n);
        s->moveBy(dx, dy);
        Rect r;
        if (Rect::intersect(s->bounds, area, r)) s->show();
        else s->hide();
    }
}

// Limits the origin to the map before anything moves. With 60 rows and 25 in view, a y of 600
// becomes 35 * 16 = 560.
void TileWorldStage::scrollTo(int16_t x, int16_t y) {
    if (y / 16 + viewRows() >= map->rows()) y = static_cast<int16_t>((map->rows() - viewRows()) * 16);
    if (x / 16 + viewCols() >= map->cols()) x = static_cast<int16_t>((map->cols() - viewCols()) * 16);
    x = std::max<int16_t>(x, 0);
    // Row 0 stays above the view. This is why 26 rows are the least: the lower limit is then (26 -
    // 25) * 16 = 16 as well, and no cell past the last row is read.
    y = std::max<int16_t>(y, 16);
    const int16_t dx = static_cast<int16_t>(x - worldOrigin.h), dy = static_cast<int16_t>(y - worldOrigin.v);
    if (dx == 0 && dy == 0) return;
    worldOrigin = Point(x, y);
    tilesPending = 1;
    moveAllSprites(static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
}

void TileWorldStage::copyToPort(Port& port, RectRegion& region) { copyRegionToPort(port, region); }

void WorldMapStage::eraseDirty(RectRegion& erased) {
    if (paused) return;
    for (ListNode* n = sprites->first; n; n = n->next) {
        Sprite* s = static_cast<Sprite*>(n);
        Rect r;
        // Uses the bounds of the last drawing, since the sprite may have moved since then.
        if (!s->dirty || !s->lastVisible || !Rect::intersect(s->lastBounds, area, r)) continue;
        erased.add(r);
        offscreen->fillRect(r, kWaterColour);
    }
}

// ---- WorldMapScreen ----

uint16_t campValueForPartner(int16_t partner) {
    switch (partner) {
    case 2: return 19970;
    case 3: return 19960;
    case 4: return 19980;
    default: return 19950;
    }
}

// Returns false as soon as a resource is absent or unfit, and the constructor then builds no
// stage.
bool WorldMapScreen::loadMaps() {
    std::vector<uint8_t> bytes;
    if (!gResourceFile || gResourceFile->readAll(makeTag("WRLD"), value, bytes) != kResOk) return false;
    // The display grid must load first, because the next line gives `bytes` away.
    displayMap_.load(bytes);
    hazardMap_.load(std::move(bytes));
    if (!displayMap_.valid() || displayMap_.cols() < kMinCols || displayMap_.rows() < kMinRows) return false;
    // The constructor starts the boat at this checkpoint, so a map without it is refused.
    if (!hazardMap_.findCheckpoint(0, 32767)) return false;
    // BLCK is stored as it is: 256 bytes a tile; it must hold tile 0.
    if (gResourceFile->readAll(makeTag("BLCK"), value, tiles_) != kResOk || tiles_.size() < TileWorldStage::kTileBytes)
        return false;
    return true;
}

WorldMapScreen::WorldMapScreen(uint16_t v) {
    value = v;
    id = 600;
    if (gScreenManager) gScreenManager->playMusic(-1);
    usable_ = loadMaps();
    // stage_ stays null on this path, and the destructor and updateMarker test for that.
    if (!usable_ || !gMainStage) {
        // A map that cannot be steered sends the party on down the river.
        usable_ = false;
        if (gScreenManager) gScreenManager->queueRequest({ScreenRequest::kGoTo, 400, 33000, 0});
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const uint16_t anim = static_cast<uint16_t>(39000 + i);
        animationSources_[i] = std::make_unique<RleCelSource>(std::make_unique<ResourceBlock>(makeTag("RLEA"), anim));
        animationSources_[i]->prepare();
        animationSequences_[i] = std::make_unique<ResourceBlock>(makeTag("ASEQ"), anim);
        animationHotSpots_[i] = std::make_unique<ResourceBlock>(makeTag("ACEL"), anim);
    }
    // Any other value has no overview picture, and the pointer stays null.
    if (value == 39000) overviewPicture_ = static_cast<CelSource*>(gPictureCache->acquire(39051));
    else if (value == 39001) overviewPicture_ = static_cast<CelSource*>(gPictureCache->acquire(39050));

    delete gMainStage;
    Rect area(0, 0, 400, 448);
    // The stage keeps pointers to displayMap_ and tiles_, so these members must outlive it.
    stage_ = new WorldMapStage(area, gWindowPort, Rect(0, 0, kViewRows, kViewCols), &displayMap_, &tiles_);
    gMainStage = stage_;
    // Reads the cell codes of the display map, so it must run before the loop below clears some of
    // them.
    placeFeatures();
    for (int row = 0; row < displayMap_.rows(); ++row)
        for (int col = 0; col < displayMap_.cols(); ++col) {
            const uint16_t c = displayMap_.cell(col, row);
            if (c >= worldcell::kFirstCurrent && c <= worldcell::kCheckpoint) displayMap_.setCell(col, row, 0);
        }

    const uint16_t design = gGameContext ? gGameContext->threeWayChoice() : 0;
    // Design 1, an unknown design and a missing game context all use 39013.
    const uint16_t base = design == 2 ? 39010 : design == 3 ? 39016 : 39013;
    boat_ = new WorldMapBoat(stage_, base, &hazardMap_, this);

    if (overviewPicture_ && gWindowPort) overviewPicture_->drawAt(*gWindowPort, Point(kOverviewLeft, 0), kTransferCopy);
    // World pixels for each overview pixel, rounded down: 95 columns give 1520 / 152 = 10. The
    // least map size keeps both scales at 1 or more, so updateMarker never divides by zero.
    overviewScaleX_ = static_cast<uint16_t>(displayMap_.cols() * 16u / 152u);
    overviewScaleY_ = static_cast<uint16_t>(displayMap_.rows() * 16u / 400u);
    // A negative x means that no marker is on the window yet, so the first toggle in updateMarker
    // draws nothing.
    markerX_ = -1;
    markerPicture_ = static_cast<CelSource*>(gPictureCache->acquire(39020));
    const Point start = findCheckpoint(0, 32767);
    boat_->moveTo(start.h, start.v);
    updateMarker(boat_->bounds.left, boat_->bounds.top);
}

void WorldMapScreen::placeFeatures() {
    int hazards = 0;
    for (int row = 1; row < displayMap_.rows(); ++row)
        for (int col = 0; col < displayMap_.cols(); ++col) {
            int anim;
            // The default case continues the column loop, so ordinary cells make no sprite.
            // Hazards alternate between animations 1 and 2 in reading order.
            switch (displayMap_.cell(col, row)) {
            case worldcell::kRockStill: anim = 3; break;
            case worldcell::kRock: anim = 0; break;
            case worldcell::kHazard: anim = hazards++ % 2 ? 2 : 1; break;
            default: continue;
            }
            auto* s = new CelAnimSprite(stage_, animationSources_[anim].get(), 0);
            s->setSequences(animationSequences_[anim].get(), animationHotSpots_[anim].get());
            s->showCel(0);
            // The sprite is put at the cell's bottom-right corner: column 5, row 10 gives (96,
            // 176).
            s->moveTo(static_cast<int16_t>((col + 1) * 16), static_cast<int16_t>((row + 1) * 16));
            s->startSequence(0, -1);
            s->id = static_cast<uint32_t>(39000 + anim);
        }
}

WorldMapScreen::~WorldMapScreen() {
    if (!stage_) return;
    // The sprites use the animation sources and sequences this screen owns, so they must go before
    // those members are destroyed.
    stage_->removeAll();  // the boat and the features
    boat_ = nullptr;
    if (overviewPicture_) releaseCached(overviewPicture_);
    if (markerPicture_) releaseCached(markerPicture_);
    if (gMainStage == stage_) {
        delete stage_;
        // A plain stage 600 wide and 400 high takes over, so gMainStage is not left pointing at a
        // deleted one.
        Rect area(0, 0, 400, 600);
        gMainStage = new MainStage(area, gGamePaletteHandle);
    }
    stage_ = nullptr;
}

Point WorldMapScreen::findCheckpoint(int16_t x, int16_t y) const {
    auto c = hazardMap_.findCheckpoint(x, y);
    // With no match, the result is the centre of the top-left cell.
    return c ? Point(c->x, c->y) : Point(8, 8);
}

void WorldMapScreen::updateMarker(int16_t boatX, int16_t boatY) {
    if (!markerPicture_ || !gWindowPort || !stage_) return;
    // Removes the marker from its old place, which must happen before markerX_ and markerY_
    // change. A boat x of 100 with origin 300 and scale 10 then gives 40 + 448 = 488.
    toggleMarker();
    markerX_ = static_cast<int16_t>((boatX + stage_->worldOrigin.h) / static_cast<int16_t>(overviewScaleX_) + kOverviewLeft);
    markerY_ = static_cast<int16_t>((boatY + stage_->worldOrigin.v) / static_cast<int16_t>(overviewScaleY_) - 10);
    toggleMarker();
}

void WorldMapScreen::toggleMarker() {
    if (markerX_ >= 0 && markerPicture_ && gWindowPort)
        markerPicture_->drawAt(*gWindowPort, Point(markerX_, markerY_), kTransferXor);
}

uint32_t WorldMapScreen::handleEvent(uint32_t event, uint32_t) {
    switch (eventCode(event)) {
    case kEventPaint:
        if (gMainWindow && gMainWindow->beginPaint(1)) {
            draw();
            gMainWindow->endPaint();
        }
        return 1;
    case kEventSuspend:
    case kEventResume: {
        // Both events share this path; a paused stage skips eraseDirty.
        const int16_t paused = eventCode(event) == kEventSuspend ? 1 : 0;
        if (boat_) boat_->paused = paused;
        if (stage_) stage_->paused = paused;
        return 1;
    }
    default:
        return 0;
    }
}

void WorldMapScreen::draw() {
    if (!gWindowPort) return;
    if (overviewPicture_) overviewPicture_->drawAt(*gWindowPort, Point(kOverviewLeft, 0), kTransferCopy);
    // Redrawing the overview wiped the marker, so a single toggle brings it back.
    toggleMarker();
}

}  // namespace trail
