#include "level/boosters/BoostersHandler.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "combat/hero/ItemData.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/pools/GlobalPools.h"
#include "level/boosters/BoosterBar.h"
#include "level/boosters/BoosterLootData.h"
#include "level/run/LevelManager.h"

void BoostersHandler::Awake() {
    playerHealthy_ = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    if (NorvoKit::Healthy* h = playerHealthy_.Get()) deathListener_ = h->OnDeath.AddListener([this] { OnPlayerDeath(); });
    barUI_ = engine::Handle<BoosterBar>(engine::World::Current()->FindObjectOfType<BoosterBar>(true));
    for (const auto& handle : boostersData) {
        BoosterLootData* kind = handle.Get();
        if (!kind || !kind->IsUsable() || !kind->ActivatedOnCollection()) continue;
        collectListeners_.emplace_back(kind, kind->OnCollected.AddListener([this](LootData* loot) { OnBoosterCollected(loot); }));
    }
    concludedListener_ = LevelManager::OnLevelConcluded.AddListener(this, &BoostersHandler::OnLevelConcluded);
    if (engine::PlayerPrefs::HasKey(kSaveKey)) LoadAndRevert();
}

void BoostersHandler::OnDestroy() {
    if (NorvoKit::Healthy* h = playerHealthy_.Get()) h->OnDeath.RemoveListener(deathListener_);
    if (concludedListener_) LevelManager::OnLevelConcluded.RemoveListener(concludedListener_);
    concludedListener_ = 0;
    for (auto& [kind, id] : collectListeners_) kind->OnCollected.RemoveListener(id);
    collectListeners_.clear();
}

BoostersHandler::BoosterData* BoostersHandler::Find(const BoosterLootData* booster) {
    for (auto& [kind, data] : activeBoosters_)
        if (kind == booster) return &data;
    return nullptr;
}

const BoostersHandler::BoosterData* BoostersHandler::Active(const BoosterLootData* booster) const {
    return const_cast<BoostersHandler*>(this)->Find(booster);
}

void BoostersHandler::Erase(const BoosterLootData* booster) {
    std::erase_if(activeBoosters_, [&](const auto& entry) { return entry.first == booster; });
}

void BoostersHandler::OnBoosterCollected(LootData* loot) {
    auto* booster = dynamic_cast<BoosterLootData*>(loot);
    if (!booster || !booster->IsUsable()) return;
    if (BoosterData* data = Find(booster)) {
        if (data->TimerEnum.IsValid()) StopRoutine(data->TimerEnum);
        if (booster->IsStackable()) data->Stacks += 1;
        // The routine applies the change at once, so the stack count is raised first.
        boosterEnum_ = StartRoutine(ActivateTimedBooster(booster, false));
        if (BoosterData* again = Find(booster)) again->TimerEnum = boosterEnum_;
    } else {
        activeBoosters_.emplace_back(booster, BoosterData{{}, {}, 1});
        boosterEnum_ = StartRoutine(ActivateTimedBooster(booster, true));
        if (BoosterData* entered = Find(booster)) entered->TimerEnum = boosterEnum_;
    }
    ActivateVisuals(booster);
    Save();
}

engine::Routine BoostersHandler::ActivateTimedBooster(BoosterLootData* booster, bool firstActivation) {
    if (firstActivation || booster->IsStackable()) booster->ApplyEffect();
    float t = booster->Duration();
    while (t > 0) {
        co_await engine::NextFrame{};
        t -= engine::Time::DeltaTime();
        if (BoosterBar* bar = barUI_.Get()) bar->SetPause(false);
    }
    DeactivateTimedBooster(booster);
}

void BoostersHandler::DeactivateTimedBooster(BoosterLootData* booster) {
    BoosterData* data = Find(booster);
    if (!data) return;
    for (int i = 0; i < data->Stacks; ++i) booster->RevertEffect();
    DeactivateVisuals(booster);
    Erase(booster);
    Save();
}

void BoostersHandler::ActivateVisuals(BoosterLootData* booster) {
    if (BoosterBar* bar = barUI_.Get()) bar->Show(*booster, true);
    BoosterData* data = Find(booster);
    if (data && !booster->ActivationVFXID().empty() && !data->ActivationVFX.Get() && GlobalPools::Instance.Get()) {
        data->ActivationVFX = GlobalPools::Instance->RequestParticleSystemUnit(booster->ActivationVFXID());
        engine::ParticleSystem* fx = data->ActivationVFX.Get();
        NorvoKit::Healthy* hero = playerHealthy_.Get();
        if (fx && hero) {
            engine::Transform* heroTransform = hero->GetGameObject()->GetTransform();
            fx->GetGameObject()->GetTransform()->SetParent(heroTransform, true);
            fx->GetGameObject()->GetTransform()->SetPosition(heroTransform->Position());
        }
    }
    if (engine::UIElement* label = textUIE.Get()) {
        if (engine::Text* text = boosterName.Get()) {
            ItemData* item = booster->GetItemData();
            text->SetText(item ? item->GetItemName() : booster->Name());
            text->color = booster->Color();
        }
        label->Show(false);
        if (textHideEnum_.IsValid()) StopRoutine(textHideEnum_);
        textHideEnum_ = StartRoutine(HideText());
    }
}

engine::Routine BoostersHandler::HideText() {
    co_await engine::WaitForSeconds(textShowDuration);
    if (engine::UIElement* label = textUIE.Get()) label->Hide(false);
    textHideEnum_ = {};
}

void BoostersHandler::DeactivateVisuals(BoosterLootData* booster) {
    // The bar is shared: the end of any booster hides it.
    if (BoosterBar* bar = barUI_.Get(); bar && bar->IsVisible()) bar->Hide();
    BoosterData* data = Find(booster);
    if (!data) return;
    if (engine::ParticleSystem* fx = data->ActivationVFX.Get()) {
        fx->Stop();
        // Back to its pool so the effect does not ride on the hero for the rest of the run.
        if (GlobalPools::Instance.Get()) GlobalPools::Instance->ReleaseParticleSystemUnit(data->ActivationVFX);
    }
    data->ActivationVFX = {};
}

void BoostersHandler::Save() const {
    // Built in a text kept between saves: a pickup or an expiry saves again without allocating.
    std::string& names = savedNames_;
    names.clear();
    for (const auto& [kind, data] : activeBoosters_)
        for (int i = 0; i < data.Stacks; ++i) {
            if (!names.empty()) names += '|';
            names += kind->Name();
        }
    engine::PlayerPrefs::SetString(kSaveKey, names);
}

void BoostersHandler::LoadAndRevert() {
    const std::string saved = engine::PlayerPrefs::GetString(kSaveKey);
    size_t begin = 0;
    while (begin <= saved.size()) {
        size_t end = saved.find('|', begin);
        if (end == std::string::npos) end = saved.size();
        const std::string name = saved.substr(begin, end - begin);
        if (!name.empty())
            for (const auto& handle : boostersData)
                if (BoosterLootData* kind = handle.Get(); kind && kind->Name() == name) kind->RevertEffect();
        begin = end + 1;
    }
    engine::PlayerPrefs::DeleteKey(kSaveKey);
}

void BoostersHandler::OnPlayerDeath() {
    auto active = std::move(activeBoosters_);
    activeBoosters_.clear();
    for (auto& [kind, data] : active) {
        if (data.TimerEnum.IsValid()) StopRoutine(data.TimerEnum);
        for (int i = 0; i < data.Stacks; ++i) kind->RevertEffect();
        // Visuals look the kind up, so it is put back for that one call.
        activeBoosters_.emplace_back(kind, data);
        DeactivateVisuals(kind);
        activeBoosters_.clear();
    }
    Save();
}

void BoostersHandler::OnLevelConcluded() {
    // The conclusion resets the boosted numbers to their defaults (whichever listener runs first):
    // undoing a stack as well, now or when its countdown ends on the end screen, would take the
    // next run below the default (a damage multiplier of 0: a hero whose shots do nothing).
    auto active = std::move(activeBoosters_);
    activeBoosters_.clear();
    for (auto& [kind, data] : active) {
        if (data.TimerEnum.IsValid()) StopRoutine(data.TimerEnum);
        activeBoosters_.emplace_back(kind, data);
        DeactivateVisuals(kind);
        activeBoosters_.clear();
    }
    Save();
}

ENGINE_REGISTER(BoostersHandler) {
    using B = BoostersHandler;
    type.Name("BoostersHandler")
        .Base<engine::Component>()
        .Field("boostersData", &B::boostersData, "the booster kinds this level handles")
        .Field("textUIE", &B::textUIE, "the name label's panel")
        .Field("boosterName", &B::boosterName, "the name label's text")
        .Field("textShowDuration", &B::textShowDuration, "seconds the name label stays up");
}
