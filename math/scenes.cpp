/*
 * Checks a scene type and id as a pair: four types have one fixed id, and a level takes 1000,
 * 2000, 3000, 4000 or 5000.
 */
#include "math/scenes.h"

namespace frimble {

bool IsKnownScene(int type, int id) {
    switch (type) {
        case kSceneIntro:
            return id == kIntroScene;
        case kSceneTitle:
            return id == kTitleScene;
        case kSceneLevel:
            return id >= 1000 && id <= 5000 && id % 1000 == 0;
        case kSceneHiScores:
            return id == kHiScoreScene;
        case kSceneCrossover:
            return id == kCrossoverScene;
        default:
            return false;
    }
}

}  // namespace frimble
