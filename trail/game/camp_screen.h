// Screen 2400, the camp before the raft journey: the camp picture, the
// partner's conversation at once, then the days that conversation set pass
// on the date panel before the raft leaves.
#pragma once

#include <cstdint>
#include <memory>

#include "trail/engine/screen.h"

namespace trail {

class CelSource;
class DatePanel;

class CampScreen : public Screen {
public:
    explicit CampScreen(uint16_t value);
    ~CampScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override {}

    const DatePanel* panel() const { return panel_.get(); }

private:
    void freeAlarms();

    std::unique_ptr<DatePanel> panel_;
    int16_t dayAlarm_ = -1;
    int16_t fastAlarm_ = -1;
    CelSource* background_ = nullptr;
};

}  // namespace trail
