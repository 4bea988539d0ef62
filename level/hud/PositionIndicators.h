#pragma once
// Off-screen position indicators: a small bubble (icon, title, arrow) that stands at the screen's
// edge in the direction of a target that is off screen and hides itself while the target is on
// screen. A PositionIndicatorAssigner on any scene object asks the scene's manager for a bubble of
// one of two looks; the bubble follows its target by itself every frame. Completing the level
// removes every bubble.
//
// Looks in the shipped game: the circle marks bosses (following them, removed with the boss), the
// round square marks breeders, the enemies to hunt down. An id (the assigner's object) has at most
// one bubble per look. A bubble being removed hides first and goes back to its pool once hidden.
//
// The bubble object is what moves; its panel element (fade and scale) sits on a child, since an
// element keeps its own resting place.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/pools/DynamicPool.h"
#include "level/hud/WaveDisplay.h"

class PositionIndicatorBubble : public engine::Component {
public:
    // How far the anchor point sits above the projected target, as a share of the screen height.
    static constexpr float kRaise = 0.03f;

    engine::Handle<engine::RectTransform> arrowRT;
    engine::Handle<engine::UiImage> iconImg;
    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Handle<engine::Camera> cam;
    engine::Handle<engine::UIElement> uie;
    engine::Vector3 targetPos;
    engine::Handle<engine::Transform> targetTransform;
    bool activated = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;

    void Awake() override;
    void Update() override;

    void SetBubbleData(const std::string& icon, engine::Vector3 position, const std::string& title);
    void SetBubbleData(const std::string& icon, engine::Transform* target, const std::string& title);
    void Activate() { activated = true; }
    void Deactivate(std::function<void()> onDeactivated);
    void RefreshBubbleTitle(const std::string& title);
    void ShowIndicator();
    // Hides the panel; the callback runs once the hide is over (at once when already hidden).
    void HideIndicator(std::function<void()> onHideComplete);
    // Places the bubble for the current camera and screen (the per-frame step).
    void Follow();

private:
    engine::ListenerId hideListener_ = 0;
};

class PositionIndicatiorManager : public engine::Component {
public:
    enum class PositionIndicatorType { RoundSquare = 0, Circle = 1 };

    NorvoKit::DynamicPool<PositionIndicatorBubble> indicatorSquarePool;
    NorvoKit::DynamicPool<PositionIndicatorBubble> indicatorCirclePool;
    std::unordered_map<int64_t, engine::Handle<PositionIndicatorBubble>> indicatorsSquareDic;
    std::unordered_map<int64_t, engine::Handle<PositionIndicatorBubble>> indicatorsCircleDic;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A bubble of the look for the id, pointing at a fixed position or following a transform;
    // nothing when the id already has one of that look.
    void ActivateIndicator(int64_t goID, const std::string& icon, const std::string& title, engine::Vector3 position,
                           PositionIndicatorType type);
    void ActivateIndicator(int64_t goID, const std::string& icon, const std::string& title, engine::Transform* target,
                           PositionIndicatorType type);
    void RefreshIndicatorTitle(int64_t goID, PositionIndicatorType type, const std::string& title);
    // The id's bubble (the round square first, then the circle) leaves; back in its pool once hidden.
    void DeactivateIndicator(int64_t goID);
    void DeactivateAllIndicators();

private:
    PositionIndicatorBubble* Take(int64_t goID, PositionIndicatorType type);
    std::unordered_map<int64_t, engine::Handle<PositionIndicatorBubble>>* Table(PositionIndicatorType type);
    engine::ListenerId completedListener_ = 0;
};

class PositionIndicatorAssigner : public engine::Component {
public:
    engine::Handle<engine::GameObject> targetGO;
    std::string targetIcon;  // sprite name
    NorvoKit::LocalizedString targetTitleString;
    PositionIndicatiorManager::PositionIndicatorType bubbleType = PositionIndicatiorManager::PositionIndicatorType::RoundSquare;
    bool ActivateOnStart = true;
    bool isStatic = true;
    bool hideBubbleOnObjectDisable = false;
    engine::Handle<PositionIndicatiorManager> indicatorManager;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The id of its bubbles: its own object's instance id.
    int64_t IndicatorId() const;

private:
    void OnTitleChanged();
    LocaleFollower locale_;
};
