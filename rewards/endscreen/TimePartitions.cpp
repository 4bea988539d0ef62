/*
 * Presents the survived time as an animated count and compares it with the level's stored best.
 * Both partitions read their figures from the timed director in OnPlayStarted, so Playing and
 * FastForward work from the same values. TimePartition animates the number and its tint through
 * Display; BestTimePartition settles and saves the record before its panel appears, which leaves
 * its routines only the panel to show.
 */
#include "rewards/endscreen/TimePartitions.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/progression/ProgressManager.h"
#include "kit/tween/MotionEquations.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/endscreen/PartitionParts.h"

void TimePartition::Initialize() { endscreen::Hide(myUIEG.Get(), true); }

bool TimePartition::AreConditionsMet() {
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    // A director alone is not enough here: its timed mode must also be active for the level.
    // BestTimePartition asks only for the director.
    return timed && timed->IsLevelActiveMode();
}

void TimePartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    if (TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get()) {
        survivedTime = timed->GetSurvivedTime();
        timeLimit = timed->GetTimeLimit();
    }
    // Resets the display so the count does not open on a figure left by an earlier showing.
    if (NorvoKit::TimerDisplayer* display = timerDisplayer.Get()) display->UpdateTime(0);
}

void TimePartition::Display(float seconds) {
    if (NorvoKit::TimerDisplayer* display = timerDisplayer.Get()) display->UpdateTime(seconds);
    // The tint follows the share of the limit: 90 s of 180 s samples the gradient at 0.5. Without
    // a positive limit it samples 0, which avoids dividing by zero.
    if (engine::Graphic* text = timerText.Get())
        text->color = timeGradient.Evaluate(timeLimit > 0 ? seconds / timeLimit : 0);
}

engine::Routine TimePartition::Playing() {
    endscreen::Show(myUIEG.Get());
    co_await engine::WaitForSeconds(0.75f * endscreen::ShowTime(myUIEG.Get()));
    // A run of 600 s counts up in 2.5 s, and one of 120 s takes the minimum of 1 s.
    const float duration = CountUpDuration(survivedTime);
    for (float elapsed = 0; elapsed < duration;) {
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        Display(survivedTime * NorvoKit::MotionEquations::EaseOut(t, 2));
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
    }
    // The loop ends before t is drawn at 1, so the exact time is written once more here.
    Display(survivedTime);
    Complete();
}

void TimePartition::FastForward() {
    endscreen::Show(myUIEG.Get());
    Display(survivedTime);
}

void BestTimePartition::Initialize() { endscreen::Hide(myUIEG.Get(), true); }

bool BestTimePartition::AreConditionsMet() { return TimedEnemiesManager::Instance.Get() != nullptr; }

void BestTimePartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    // The last opened level is used because a failure clears the opened one.
    const std::string key = BestTimeKey(NorvoKit::ProgressManager::LastOpenedLevelNumber());
    // A level with no record reads as 0, so its first measured time becomes the best.
    const float best = engine::PlayerPrefs::GetFloat(key, 0);
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    survivedTime = timed ? timed->GetSurvivedTime() : 0;
    NorvoKit::TimerDisplayer* display = timerDisplayer.Get();
    // A tie counts as a new best: 90 against a stored 90 is saved again, while 90 against 120
    // leaves 120 on display.
    newBest = !(best > survivedTime);
    if (!newBest) {
        if (display) display->UpdateTime(best);
    } else {
        if (display) display->UpdateTime(survivedTime);
        // Saved when play starts, so skipping the animation cannot lose the record.
        engine::PlayerPrefs::SetFloat(key, survivedTime);
    }
    if (engine::GameObject* o = newBestGO.Get()) o->SetActive(newBest);
    if (engine::GameObject* o = oldBestGO.Get()) o->SetActive(!newBest);
}

engine::Routine BestTimePartition::Playing() {
    endscreen::Show(myUIEG.Get());
    // A new best holds longer: for a show time of 1 s, it waits 0.75 s instead of 0.2 s.
    co_await engine::WaitForSeconds((newBest ? 0.75f : 0.2f) * endscreen::ShowTime(myUIEG.Get()));
    Complete();
}

void BestTimePartition::FastForward() {
    if (!endscreen::Visible(myUIEG.Get())) endscreen::Show(myUIEG.Get());
}

ENGINE_REGISTER(TimePartition) {
    using T = TimePartition;
    type.Name("TimePartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIEG", &T::myUIEG, "the time's group")
        .Field("timerDisplayer", &T::timerDisplayer, "the time's display")
        .Field("timerText", &T::timerText, "the graphic tinted by the time")
        .Field("timeGradient", &T::timeGradient, "the tint along the time limit (0 to 1)");
}

ENGINE_REGISTER(BestTimePartition) {
    using T = BestTimePartition;
    type.Name("BestTimePartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIEG", &T::myUIEG, "the best time's group")
        .Field("timerDisplayer", &T::timerDisplayer, "the best time's display")
        .Field("newBestGO", &T::newBestGO, "shown for a new best")
        .Field("oldBestGO", &T::oldBestGO, "shown when the best stands");
}
