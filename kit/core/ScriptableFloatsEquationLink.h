#pragma once
// ScriptableFloatsEquationLink: turns an experience number into a level number. The experience
// needed to go from level L-1 to L is the linking equation at L (rounded half to even); whenever
// the experience reaches the next need, the level rises (several at once when the remainder is
// carried) and OnLevelUp is raised once. A need of 0 or less would never use experience up, so
// carrying stops there with an error instead of looping for ever. The level never passes the level
// number's cap when it has one, nor 16 777 216 (the largest whole number a float level counts by
// ones); at the top level the experience is kept as it is.

#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "kit/core/Equation.h"

class ScriptableFloatsEquationLink : public engine::Asset {
public:
    engine::Handle<NorvoKit::ScriptableFloat> level;
    engine::Handle<NorvoKit::ScriptableFloat> experience;
    bool moveRemainderToNextLvl = true;
    Equation linkingEquation;
    engine::Event<> OnLevelUp;  // once per level-up pass

    ~ScriptableFloatsEquationLink() override;
    // Listens to the experience number while the asset is loaded.
    void OnEnable() override;
    void OnDisable() override;

    // Experience needed for the next level.
    int GetRequiredExp() const;
    // Experience needed to reach `level` from the one below.
    int GetRequiredExpAt(int level) const;
    // Experience from startLevel to targetLevel; 0 when startLevel >= targetLevel.
    int GetTotalRequiredExpTo(int startLevel, int targetLevel) const;
    // Experience still missing from the current level and experience to targetLevel.
    int GetRequiredExpTo(int targetLevel) const;
    // The level reached with totalPoints of experience (the caller adds the current experience).
    int PredictLevel(float totalPoints) const;
    NorvoKit::ScriptableFloat* GetLevelScriptableFloat() const { return level.Get(); }
    NorvoKit::ScriptableFloat* GetExperienceScriptableFloat() const { return experience.Get(); }
    float GetAccumulatedValue(int startValue, int endValue) const {
        return linkingEquation.GetAccumulatedValue(startValue, endValue);
    }

    // The level-up step, run on every experience change with its hidden flag.
    void OnExperienceChanged(bool hidden);

    // The highest level a float level number counts to by ones.
    static constexpr int kMaxLevel = 1 << 24;

private:
    struct CarryResult {
        int level;
        double remainder;
    };
    // Spends exp on the needs above fromLevel while it covers them; stops at a need of 0 or less
    // and at LevelLimit(). Ends after a handful of steps per distinct need, however large exp is.
    CarryResult Carry(int fromLevel, double exp) const;
    // The level cap of the level number when it has one, else kMaxLevel.
    int LevelLimit() const;
    void StopListening();
    void ReportBadNeed(int atLevel, int need) const;
    engine::Handle<NorvoKit::ScriptableFloat> listenedTo_;
    engine::ListenerId listener_ = 0;
};
