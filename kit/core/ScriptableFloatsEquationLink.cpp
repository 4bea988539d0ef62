#include "kit/core/ScriptableFloatsEquationLink.h"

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
    int next = Mathf::RoundHalfEven(level->GetValue() + 1);
    int result = Mathf::RoundHalfEven(level->GetValue());
    for (int need = GetRequiredExpAt(next); totalPoints >= static_cast<float>(need); need = GetRequiredExpAt(next)) {
        if (!moveRemainderToNextLvl) return next;
        if (need <= 0) break;  // a need that uses nothing up would predict for ever
        totalPoints -= static_cast<float>(need);
        result = next;
        ++next;
    }
    return result;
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
    int need = GetRequiredExp();
    float exp = experience->GetValue();
    const int current = Mathf::RoundHalfEven(level->GetValue());
    if (exp < static_cast<float>(need)) return;
    if (need <= 0) {
        // Nothing would ever be used up: keep the level and the experience as they are.
        ReportBadNeed(current + 1, need);
        return;
    }
    int gained = 0;
    if (moveRemainderToNextLvl) {
        do {
            exp -= static_cast<float>(need);
            need = GetRequiredExpAt(current + 2 + gained);
            ++gained;
        } while (need > 0 && exp >= static_cast<float>(need));
        // A need of 0 or less stops the carry; the nested change below reports it.
    } else {
        gained = 1;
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
