// Screen 500, the open journal: the journal text in an edit control on the
// left page with a Done button, the party's outfit as pictures on the right
// page (a click writes a remark; the last one shows the progress map).
#pragma once

#include <cstdint>

#include "platform/win16/windows.h"
#include "trail/engine/screen.h"

namespace trail {

class CelSource;
class Sprite;
class GameContext;

// Outfit entry n shows in this game (the journal's right page).
bool outfitShown(const GameContext& game, int entry);
// The progress map picture for the story so far.
uint16_t progressMapPicture(const GameContext& game, bool speechless);
// Where the marker stands on the progress map, from its top-left corner.
Point progressMarkerOffset(const GameContext& game);

class JournalScreen : public Screen {
public:
    static constexpr int kOutfitEntries = 16;
    static constexpr int kTextLimit = 10239;
    explicit JournalScreen(uint16_t value);
    ~JournalScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void mouseMoved(Point point) override;

    win16::HWND editWindow() const { return edit_; }
    bool mapShown() const { return mapSprite_ != nullptr; }
    Sprite* marker() const { return markerSprite_; }
    Sprite* map() const { return mapSprite_; }

private:
    void copyEditorToJournal();
    void showMap();
    void hideMap();
    void done();

    uint16_t firstVisit_ = 0;
    CelSource* background_ = nullptr;
    CelSource* outfit_ = nullptr;
    CelSource* mapPicture_ = nullptr;
    CelSource* markerPicture_ = nullptr;
    Sprite* mapSprite_ = nullptr;
    Sprite* markerSprite_ = nullptr;
    CelSource* keptBackground_ = nullptr;
    win16::HWND edit_{};
    win16::HWND done_{};
    win16::HFONT font_{};
    uint32_t generation_ = 0;
};

}  // namespace trail
