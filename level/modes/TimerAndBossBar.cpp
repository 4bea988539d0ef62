/*
 * Drives a HUD bar from the run clock, leaving a gap at each boss's mark. Start copies the
 * director's clock, time limit and bosses once, builds the sections and subscribes to the boss
 * events; Update then only reads the clock. Without a director in the scene the clock handle stays
 * empty and Update does nothing.
 */
#include "level/modes/TimerAndBossBar.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/data/Registry.h"

// With a limit of 1000 s, icons 0.05 wide and bosses at 250 and 500, the sections are bar 0 to
// 0.225 over seconds 0 to 250, then 0.275 to 0.475 over 250 to 500.
std::vector<TimerAndBossBar::Section> TimerAndBossBar::BuildSections(const std::vector<TimedEnemiesManager::BossProperties>& bosses,
                                                                     float fullTime, float iconWidth) {
    std::vector<Section> out;
    if (bosses.empty() || fullTime <= 0) {
        out.emplace_back(0.0f, 1.0f, 0.0f, fullTime);
        return out;
    }
    float f = 0, t0 = 0;
    const float h = iconWidth * 0.5f;
    for (const TimedEnemiesManager::BossProperties& boss : bosses) {
        const float at = static_cast<float>(boss.ApperanceTime);
        const float x = at / fullTime;
        // A boss whose mark lies at or before the last icon's right edge gets no section of its
        // own. The break below keeps f under 1, so the clamp's bounds stay in order.
        if (x <= f) continue;
        out.emplace_back(f, std::clamp(x - h, f, 1.0f), t0, at);
        f = x + h;
        if (f >= 1) break;
        t0 = at;
    }
    return out;
}

void TimerAndBossBar::Start() {
    engine::World* world = engine::World::Current();
    TimedEnemiesManager* director = world ? world->FindObjectOfType<TimedEnemiesManager>() : nullptr;
    if (!director) return;
    director_ = engine::Handle<TimedEnemiesManager>(director);
    timer = engine::Handle<NorvoKit::Timer>(director->GetTimer());
    fullTime = director->GetTimeLimit();
    bossProperties = director->GetBossesProperties();
    sections = BuildSections(bossProperties, fullTime, bossIconWidth);
    activeSectionIndex = 0;
    for (size_t i = 0; i < bossSliders.size(); ++i) {
        engine::Slider* slider = bossSliders[i].Get();
        if (!slider) continue;
        if (i < bossProperties.size() && fullTime > 0) {
            slider->GetGameObject()->SetActive(true);
            slider->SetValue(static_cast<float>(bossProperties[i].ApperanceTime) / fullTime);
        } else {
            slider->GetGameObject()->SetActive(false);
        }
    }
    // A negative next index is read as all bosses beaten.
    const int next = director->GetNextBossIndex();
    const int beaten = next < 0 ? static_cast<int>(bossProperties.size()) : next;
    for (int i = 0; i < beaten; ++i) TintIcon(i, bossBGBeaten);
    spawnedListener_ = director->OnBossSpawned.AddListener(this, &TimerAndBossBar::OnBossSpawned);
    deathListener_ = director->OnBossDeath.AddListener(this, &TimerAndBossBar::OnBossDeath);
}

void TimerAndBossBar::OnDestroy() {
    // Empty when Start found no director or the director is already gone; then there is nothing to
    // unsubscribe from.
    if (TimedEnemiesManager* director = director_.Get()) {
        director->OnBossSpawned.RemoveListener(spawnedListener_);
        director->OnBossDeath.RemoveListener(deathListener_);
    }
}

void TimerAndBossBar::Update() {
    const NorvoKit::Timer* clock = timer.Get();
    if (!clock || activeSectionIndex < 0 || activeSectionIndex >= static_cast<int>(sections.size())) return;
    const Section& section = sections[static_cast<size_t>(activeSectionIndex)];
    const float seconds = static_cast<float>(clock->GetTime());
    // Moves one section per frame, so after a reload the index catches up over a few frames. At
    // exactly EndTime the fill rests at the icon's left edge.
    if (seconds > section.EndTime) {
        ++activeSectionIndex;
        return;
    }
    if (engine::UiImage* fill = bar.Get())
        fill->fillAmount = section.Duration > 0
                               ? section.StartBarPercent + section.TotalPercentage * (seconds - section.StartTime) / section.Duration
                               : section.EndBarPercent;
}

// Indexes without an icon are ignored, so there may be fewer icons than bosses.
void TimerAndBossBar::TintIcon(int index, engine::Color color) {
    if (index < 0 || index >= static_cast<int>(bossIconsBG.size())) return;
    if (engine::UiImage* icon = bossIconsBG[static_cast<size_t>(index)].Get()) icon->color = color;
}

void TimerAndBossBar::OnBossSpawned(Enemy*, int index) { TintIcon(index, bossBGActive); }
void TimerAndBossBar::OnBossDeath(Enemy*, int index) { TintIcon(index, bossBGBeaten); }

ENGINE_REGISTER(TimerAndBossBar) {
    using T = TimerAndBossBar;
    type.Name("TimerAndBossBar")
        .Base<engine::Component>()
        .Field("bar", &T::bar, "the filled image of the run clock")
        .Field("bossSliders", &T::bossSliders, "the bosses' marks along the bar")
        .Field("bossIconsBG", &T::bossIconsBG, "one background per boss icon")
        .Field("bossBGNormal", &T::bossBGNormal, "the icons' look as placed")
        .Field("bossBGActive", &T::bossBGActive, "icon of the boss fighting now")
        .Field("bossBGBeaten", &T::bossBGBeaten, "icon of a beaten boss")
        .Field("bossIconWidth", &T::bossIconWidth, "an icon's width as a fraction of the bar");
}
