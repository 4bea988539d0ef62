#pragma once
// The survived time of a timed level on the end screen. TimePartition counts the time up (eased
// out, at least a second, a second per four minutes beyond) with the text tinted along a gradient
// of the time limit; BestTimePartition shows the level's best time ("BEST_TIME_LV_" + the level
// number), saving this run's time when it ties or beats it. Both show only when the level has a
// timed director (the best time would otherwise compare against a time nobody measured).

#include <string>

#include "engine/anim/Gradient.h"
#include "engine/ui/Graphic.h"
#include "kit/ui/widgets/TimerDisplayer.h"
#include "rewards/endscreen/AnimatedUIPartition.h"

class TimePartition : public AnimatedUIPartition {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<NorvoKit::TimerDisplayer> timerDisplayer;
    engine::Handle<engine::Graphic> timerText;
    engine::Gradient timeGradient;

    // Run-time, in seconds.
    float survivedTime = 0;
    float timeLimit = 0;

    void Initialize() override;
    bool AreConditionsMet() override;
    // Seconds the count-up lasts for a survived time.
    static float CountUpDuration(float survived) { return survived / 240 > 1 ? survived / 240 : 1; }

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;

private:
    void Display(float seconds);
};

class BestTimePartition : public AnimatedUIPartition {
public:
    static constexpr const char* kBestTimeKeyPrefix = "BEST_TIME_LV_";

    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<NorvoKit::TimerDisplayer> timerDisplayer;
    engine::Handle<engine::GameObject> newBestGO;
    engine::Handle<engine::GameObject> oldBestGO;

    // Run-time.
    float survivedTime = 0;
    bool newBest = false;

    // The best-time key of a level number.
    static std::string BestTimeKey(int levelNumber) { return kBestTimeKeyPrefix + std::to_string(levelNumber); }

    void Initialize() override;
    bool AreConditionsMet() override;

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;
};
