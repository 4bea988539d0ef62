#pragma once
// TimerAndBossBar: the HUD bar of a timed-survival level. The bar fills with the run clock, in
// sections between the bosses' marks: each mark (an icon the width of bossIconWidth) sits at its
// boss's arrival time, and the fill jumps over the icon, so a boss arriving is the fill reaching
// its icon. Icons take the active colour while their boss fights and the beaten colour after.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"
#include "level/modes/TimedEnemiesManager.h"

class TimerAndBossBar : public engine::Component {
public:
    struct Section {
        float StartBarPercent = 0, EndBarPercent = 0, TotalPercentage = 0;
        float StartTime = 0, EndTime = 0, Duration = 0;
        Section() = default;
        Section(float startPercent, float endPercent, float startTime, float endTime)
            : StartBarPercent(startPercent), EndBarPercent(endPercent), TotalPercentage(endPercent - startPercent),
              StartTime(startTime), EndTime(endTime), Duration(endTime - startTime) {}
    };

    engine::Handle<engine::UiImage> bar;
    std::vector<engine::Handle<engine::Slider>> bossSliders;
    std::vector<engine::Handle<engine::UiImage>> bossIconsBG;
    engine::Color bossBGNormal = engine::Color::White();
    engine::Color bossBGActive = engine::Color::Red();
    engine::Color bossBGBeaten = engine::Color::Black();
    float bossIconWidth = 0.05f;

    // Run-time state.
    engine::Handle<NorvoKit::Timer> timer;
    float fullTime = 0;
    std::vector<TimedEnemiesManager::BossProperties> bossProperties;
    std::vector<Section> sections;
    int activeSectionIndex = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The sections of a bar of `fullTime` seconds with these bosses.
    static std::vector<Section> BuildSections(const std::vector<TimedEnemiesManager::BossProperties>& bosses, float fullTime,
                                              float iconWidth);

private:
    void OnBossSpawned(Enemy* boss, int index);
    void OnBossDeath(Enemy* boss, int index);
    void TintIcon(int index, engine::Color color);
    engine::Handle<TimedEnemiesManager> director_;
    engine::ListenerId spawnedListener_ = 0, deathListener_ = 0;
};
