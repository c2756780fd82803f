// The opening: a character arrives over picture 8, a looping scene plays
// over picture 9 until a key or the mouse stops it, and a book opens onto
// the start screen's picture.
#pragma once

namespace story {

void PlayIntro();

// The scene's key frames: each step changes some of the four slots, then
// all are drawn and the scene waits 5 ticks.
struct KeyFrame {
    int slot;       // 0-3
    int sprite;     // offset in openseq.act; -1 keeps the slot's sprite
    int x, y;       // new top-left; -1 keeps it
    int start;      // >= 0: the slot goes to start rectangle `start`
    bool mirrored;
};
// The changes of step `step` (0-56).
const KeyFrame* SceneStep(int step, int& count);
constexpr int kSceneSteps = 57;

}  // namespace story
