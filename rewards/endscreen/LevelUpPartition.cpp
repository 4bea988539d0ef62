/*
 * Spends the kill count during Initialize and lets the result, leveledUp, steer the rest: the
 * condition test, the text refresh at the start of play and the wait for OK. Initialize therefore
 * has to run before AreConditionsMet is asked.
 */
#include "rewards/endscreen/LevelUpPartition.h"

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "level/modes/EnemiesManager.h"

void LevelUpPartition::Initialize() {
    endscreen::Hide(myUIEG.Get(), true);
    UpdateExp();
}

// Compares the level, rounded to a whole number, before and after the experience is added: 3 then
// 4 sets leveledUp, 3 then 3 doesn't. If the level, experience or director is missing, it stays
// false and the kills remain unspent.
void LevelUpPartition::UpdateExp() {
    leveledUp = false;
    ScriptableFloatsEquationLink* link = playerLvlLink.Get();
    NorvoKit::ScriptableFloat* level = link ? link->GetLevelScriptableFloat() : nullptr;
    NorvoKit::ScriptableFloat* exp = link ? link->GetExperienceScriptableFloat() : nullptr;
    EnemiesManager* director = EnemiesManager::BaseInstance.Get();
    if (!level || !exp || !director) return;
    const int before = engine::Mathf::RoundHalfEven(level->GetValue());
    exp->Add(static_cast<float>(director->GetKillsCount()));
    leveledUp = engine::Mathf::RoundHalfEven(level->GetValue()) > before;
    director->ResetKillsCount();
}

void LevelUpPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    if (leveledUp)
        if (LevelUpScreen* screen = playerLevelUpScreen.Get()) screen->UpdateLevelTextToCurrentLevel();
}

void LevelUpPartition::OnOk() {
    okPressed_ = true;
    endscreen::Hide(myUIEG.Get());
}

engine::Routine LevelUpPartition::Playing() {
    if (!leveledUp) {
        Complete();
        co_return;
    }
    isPlaying = true;
    // Forgets a press from an earlier play, which would otherwise end this one at once.
    okPressed_ = false;
    ok_.Bind(playerLevelScreenOkBTN.Get(), this, &LevelUpPartition::OnOk);
    endscreen::Show(myUIEG.Get());
    co_await engine::WaitForSeconds(0.75f * endscreen::ShowTime(myUIEG.Get()));
    // A press made during the wait above is already remembered in okPressed_, so it isn't lost.
    co_await engine::WaitUntil([this] { return okPressed_; });
    ok_.Unbind();
    isPlaying = false;
    Complete();
}

ENGINE_REGISTER(LevelUpPartition) {
    using T = LevelUpPartition;
    type.Name("LevelUpPartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIEG", &T::myUIEG, "the level-up screen's group")
        .Field("playerLvlLink", &T::playerLvlLink, "the player's experience and level")
        .Field("playerLevelUpScreen", &T::playerLevelUpScreen, "the level-up screen")
        .Field("playerLevelScreenOkBTN", &T::playerLevelScreenOkBTN, "the screen's OK button")
        .Method("UpdateExp", &T::UpdateExp);
}
