#pragma once
// Healthbar: the UI bar of one health component. The fill drops at once on damage while a
// trailing catcher eases after it; heals refill smoothly. The bar shows itself on damage and hides
// again after autoHideDelay seconds without change, 0.2 s after its health dies, or after a heal
// fills it, unless it is set to always show. Its values change only through the calls below,
// which the health component makes. BossHealthBar adds the boss's name label.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/tween/MotionEquations.h"

namespace NorvoKit {

class Healthy;

class Healthbar : public engine::Component {
public:
    // The health whose heal and revive events the bar follows.
    engine::Handle<Healthy> healthy;
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::UiImage> bar;
    engine::Handle<engine::UiImage> barCatcher;
    // Seconds of the catcher ease and of the heal refill.
    float catchingDuration = 0.25f;
    EasingType catcherEasing;
    // Seconds after the last change before the bar hides.
    float autoHideDelay = 2;
    bool alwaysShow = false;
    bool showOnRevive = false;

    // Run-time state.
    bool shown = false;
    int maxHealth = 0;
    int curHealth = 0;
    float curPercent = 0;
    float curCatcherPercent = 0;
    engine::RoutineHandle catchingEnum;
    engine::RoutineHandle healingEnum;

    // Seconds between the health's death and the bar hiding.
    static constexpr float kHideAfterDeath = 0.2f;
    // The sliver of catcher left visible after an ease.
    static constexpr float kCatcherSliver = 0.01f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Follows the health's death (once per health) and takes its values; both fills match.
    virtual void Initialize(Healthy* health, int maxHP, int curHP);
    // Takes new values without listening.
    virtual void UpdateHealthValues(int maxHP, int curHP);
    // Lowers the bar; nothing for 0 or less.
    void Damage(int damage);
    // Raises the bar; nothing for 0 or less.
    void Heal(int health, bool showBar);
    void Show();
    void Hide();
    bool IsShown() const { return shown; }
    // The fill fraction of the health, 0 for a maximum of 0.
    float HealthFraction(int health) const;

private:
    void UpdateVisuals();
    void ScheduleHide(float delay);
    void HideNow() { Hide(); }
    void OnHealthHealed(int amount) { Heal(amount, true); }
    void OnHealthRevived();
    void OnHealthDied();
    engine::Routine CatchRoutine(float start, float target);
    engine::Routine RefillRoutine(int previous, int target);
    engine::Handle<Healthy> deathSource_;
};

class BossHealthBar : public Healthbar {
public:
    engine::Handle<engine::Text> bossNameText;
    void SetBossName(std::string bossText);
};

}  // namespace NorvoKit
