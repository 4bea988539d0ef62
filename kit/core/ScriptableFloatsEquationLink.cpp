#include "kit/core/ScriptableFloatsEquationLink.h"

#include <algorithm>
#include <cstdint>

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "kit/core/NorvoDebugger.h"

using engine::Mathf;

ScriptableFloatsEquationLink::~ScriptableFloatsEquationLink() { StopListening(); }

void ScriptableFloatsEquationLink::OnEnable() {
    StopListening();
    if (!experience) return;
    listenedTo_ = experience;
    listener_ = experience->OnChange.AddListener([self = engine::Handle<ScriptableFloatsEquationLink>(this)](bool hidden) {
        if (auto* link = self.Get()) link->OnExperienceChanged(hidden);
    });
}

void ScriptableFloatsEquationLink::OnDisable() { StopListening(); }

void ScriptableFloatsEquationLink::StopListening() {
    if (auto* sf = listenedTo_.Get()) sf->OnChange.RemoveListener(listener_);
    listenedTo_.Reset();
    listener_ = 0;
}

int ScriptableFloatsEquationLink::GetRequiredExpAt(int lvl) const {
    return Mathf::RoundHalfEven(linkingEquation.ValueAt(static_cast<float>(lvl)));
}

int ScriptableFloatsEquationLink::GetRequiredExp() const {
    return GetRequiredExpAt(Mathf::RoundHalfEven(level->GetValue()) + 1);
}

int ScriptableFloatsEquationLink::GetTotalRequiredExpTo(int startLevel, int targetLevel) const {
    int total = 0;
    for (int l = startLevel + 1; l <= targetLevel; ++l) total += GetRequiredExpAt(l);
    return total;
}

int ScriptableFloatsEquationLink::GetRequiredExpTo(int targetLevel) const {
    const int current = Mathf::Truncate(level->GetValue());
    if (current >= targetLevel) return 0;
    return GetTotalRequiredExpTo(current, targetLevel) - Mathf::RoundHalfEven(experience->GetValue());
}

int ScriptableFloatsEquationLink::PredictLevel(float totalPoints) const {
    const int current = Mathf::RoundHalfEven(level->GetValue());
    const int next = Mathf::RoundHalfEven(level->GetValue() + 1);
    if (!moveRemainderToNextLvl) {
        const int need = GetRequiredExpAt(next);
        return next <= LevelLimit() && totalPoints >= static_cast<float>(need) ? next : current;
    }
    const int reached = Carry(next - 1, static_cast<double>(totalPoints)).level;
    return reached == next - 1 ? current : reached;
}

int ScriptableFloatsEquationLink::LevelLimit() const {
    int limit = kMaxLevel;
    if (level && level->IsCapped()) limit = std::min(limit, Mathf::FloorToInt(level->GetCap()));
    return limit;
}

ScriptableFloatsEquationLink::CarryResult ScriptableFloatsEquationLink::Carry(int fromLevel, double exp) const {
    // Works in whole levels held in 64 bits and experience held in a double, so a huge amount
    // next to a small need still counts down. Needs are taken in runs: the curve only ever rises
    // or only ever falls for levels of 1 and up, so when the need at level L+k equals the need at
    // L+1, every level between needs the same, and the whole run is paid in one step.
    const std::int64_t limit = LevelLimit();
    std::int64_t lvl = fromLevel;
    while (lvl < limit) {
        const int need = GetRequiredExpAt(static_cast<int>(lvl + 1));
        if (need <= 0 || exp < static_cast<double>(need)) break;
        const std::int64_t affordable = std::min<std::int64_t>(
            limit - lvl, static_cast<std::int64_t>(std::min(exp / need, static_cast<double>(kMaxLevel))));
        std::int64_t run = 1;
        if (lvl + 1 >= 1) {
            // Gallop to a run length whose last level still needs the same, then bisect.
            std::int64_t good = 1, bad = affordable + 1;
            for (std::int64_t probe = 2; probe <= affordable; probe *= 2) {
                if (GetRequiredExpAt(static_cast<int>(lvl + probe)) != need) {
                    bad = probe;
                    break;
                }
                good = probe;
            }
            while (bad - good > 1) {
                const std::int64_t mid = good + (bad - good) / 2;
                if (GetRequiredExpAt(static_cast<int>(lvl + mid)) == need) good = mid;
                else bad = mid;
            }
            run = good;
        }
        // Every pass gains at least one level, so the carry ends by the level limit even where
        // the experience is too large for the subtraction to change it.
        exp -= static_cast<double>(run) * need;
        lvl += run;
    }
    return {static_cast<int>(lvl), exp};
}

void ScriptableFloatsEquationLink::ReportBadNeed(int atLevel, int need) const {
    NorvoKit::NorvoDebugger::Log(
        "Equation Link",
        engine::Format("The experience needed for level {0} is {1}; it must be above 0, so no level is carried past it.",
                       atLevel, need),
        NorvoKit::NorvoDebugger::LogType::Error, this);
}

void ScriptableFloatsEquationLink::OnExperienceChanged(bool hidden) {
    if (!level || !experience) return;
    const int current = Mathf::RoundHalfEven(level->GetValue());
    if (current >= LevelLimit()) return;  // the top level takes no more levels
    const int need = GetRequiredExp();
    float exp = experience->GetValue();
    if (exp < static_cast<float>(need)) return;
    if (need <= 0) {
        // Nothing would ever be used up: keep the level and the experience as they are.
        ReportBadNeed(current + 1, need);
        return;
    }
    int gained = 1;
    if (moveRemainderToNextLvl) {
        // A need of 0 or less further up stops the carry; the nested change below reports it.
        const CarryResult carried = Carry(current, static_cast<double>(exp));
        gained = carried.level - current;
        exp = static_cast<float>(carried.remainder);
    } else {
        exp = 0;
    }
    level->Add(static_cast<float>(gained), false);
    experience->Set(exp, hidden);
    OnLevelUp.Invoke();
}

ENGINE_REGISTER(ScriptableFloatsEquationLink) {
    using L = ScriptableFloatsEquationLink;
    type.Name("ScriptableFloatsEquationLink")
        .Base<engine::Asset>()
        .Field("level", &L::level, "the level number")
        .Field("experience", &L::experience, "experience gathered towards the next level")
        .Field("moveRemainderToNextLvl", &L::moveRemainderToNextLvl, "carry experience past a level-up")
        .Field("linkingEquation", &L::linkingEquation, "experience needed from level L-1 to L, at L")
        .Event("OnLevelUp", &L::OnLevelUp);
}
