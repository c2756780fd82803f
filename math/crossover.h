// The crossover between levels: figures of the coming level rise through a
// plain picture while one figure falls from the top; when it has fallen
// once, or on Esc, the level of the game record starts.
#pragma once

#include <memory>

#include "math/backdrop.h"
#include "math/pane.h"
#include "math/shell.h"

namespace frimble {

class CSpDown;

class CXoverPane : public CPane {
public:
    explicit CXoverPane(CModule* owner);
    ~CXoverPane() override;
    void Step() override;
    void Paint() override;
    void Key(int key) override;
    // Posts the level scene of the record's level.
    void Finish();
    CSpriteWorld* world() { return world_.get(); }
    CSpDown* faller() { return faller_; }

private:
    std::unique_ptr<CBlandBk> backdrop_;
    std::unique_ptr<CSpriteWorld> world_;
    CSpDown* faller_ = nullptr;
    bool finished_ = false;
};

// Posted by "Start a New Game" and when the dog leaves a level:
// WM_CHANGESCENE (kSceneCrossover, kCrossoverScene).
class CXovrScn : public CModule {
public:
    explicit CXovrScn(int16_t id);
    void Tick() override;
    void Message(int code, int argument) override;
    CXoverPane& pane() { return pane_; }

private:
    CXoverPane pane_;
};

}  // namespace frimble
