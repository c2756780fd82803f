// The scenes of the maths game: types and ids.
#pragma once

#include <cstdint>

namespace frimble {

enum SceneType : int16_t {
    kSceneIntro = 1,
    kSceneTitle = 2,
    kSceneLevel = 3,
    kSceneHiScores = 4,
    kSceneCrossover = 5,
};

constexpr int16_t kIntroScene = 500;
constexpr int16_t kTitleScene = 600;
// The hi-score scene: its picture sets for the three holidays are id + 1 .. 3,
// clear of the twinkles' set 6501.
constexpr int16_t kHiScoreScene = 6600;
constexpr int16_t kCrossoverScene = 7000;

// A scene the game can change to: the level maps are 1000 .. 5000.
bool IsKnownScene(int type, int id);

}  // namespace frimble
