// The stage: the display list of sprites drawn over a background into an
// off-screen picture, from which only the changed rectangles reach the window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "trail/engine/foundation.h"
#include "trail/engine/picture.h"
#include "trail/engine/sprite.h"

namespace trail {

class CelSource;
class PaletteHandle;
class Port;

class Stage : public RootObject {
public:
    // The rectangle is where the stage stands in the port; the caller's
    // rectangle is changed to (0, 0, height, width). The palette is not used.
    Stage(Rect& rect, PaletteHandle* palette);
    ~Stage() override;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    virtual void restoreBackground(const Rect& rect);
    virtual void eraseDirty(RectRegion& erased);
    virtual void markOverlapping(RectRegion& erased);
    virtual void copyRegionToPort(Port& port, RectRegion& region);
    virtual void drawDirty(RectRegion& drawn);
    virtual void tickAll();
    virtual void update(Port* port, bool animate);
    virtual void setBackground(CelSource* source);
    virtual Sprite* firstSprite();
    virtual Sprite* findSprite(uint32_t id);
    virtual Sprite* spriteAt(const Point& point);
    virtual void addSprite(Sprite* sprite);
    virtual void removeSprite(Sprite* sprite);
    virtual void markAllDirty();
    virtual void removeAll();
    virtual void removeDisposed();
    // Whether the idle tick has a picture to update (a stage of tiles always has).
    virtual bool showsPicture() const { return background != nullptr; }

    // A screen with sprites of its own puts the stage's list aside and starts
    // an empty one; popping gives back the list put aside last. Layers nest:
    // a screen pushed over another screen's layer keeps both lists alive.
    void pushLayer();
    void popLayer();
    void stampSprite(Sprite& sprite);
    // Reverses the rows of the source's cel 0 picture in place (it stays
    // mirrored in the cache) and makes it the background.
    void mirrorBackground(CelSource* source);

    std::unique_ptr<Picture> offscreen;
    CelSource* background = nullptr;
    Point origin;
    Rect area;
    Rect clip;
    Rect placement;
    std::unique_ptr<RectRegion> drawnRegion;
    std::unique_ptr<RectRegion> erasedRegion;
    LinkedList* sprites = nullptr;
    std::vector<LinkedList*> keptSprites;  // put aside by pushLayer, last on top
};

class MainStage : public Stage {
public:
    using Stage::Stage;
};

// The game's one stage (a WorldMapStage while the world map is up).
extern Stage* gMainStage;

}  // namespace trail
