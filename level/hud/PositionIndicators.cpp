/*
 * Takes bubbles from two pools, ties them to object ids and keeps them pointed at their targets by
 * projecting world positions to the screen. A request runs from the assigner's OnEnable through
 * the manager's Take to SetBubbleData and Activate; from then on the bubble's Update drives
 * Follow. On removal the table entry goes at once, following stops, the panel hides, and the hide
 * callback returns the bubble to its pool. The callbacks hold handles, since their objects may be
 * gone when they run.
 */
#include "level/hud/PositionIndicators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/ui/Screen.h"
#include "kit/progression/ProgressManager.h"
#include "kit/tween/RectPlacement.h"

// ---- PositionIndicatorBubble ------------------------------------------------------------------

void PositionIndicatorBubble::Awake() {
    rectTransform = dynamic_cast<engine::RectTransform*>(GetTransform());
    cam = engine::Camera::Main();
}

// Clearing the transform makes Follow use the stored position; a bubble reused from the pool could
// otherwise go on following its previous target.
void PositionIndicatorBubble::SetBubbleData(const std::string& icon, engine::Vector3 position, const std::string& title) {
    targetTransform.Reset();
    targetPos = position;
    if (engine::UiImage* img = iconImg.Get()) img->sprite = icon;
    RefreshBubbleTitle(title);
}

void PositionIndicatorBubble::SetBubbleData(const std::string& icon, engine::Transform* target, const std::string& title) {
    targetTransform = target;
    // Kept as a fallback: Follow reads the live transform while it exists and turns to this
    // activation-time position once the target is destroyed.
    if (target) targetPos = target->Position();
    if (engine::UiImage* img = iconImg.Get()) img->sprite = icon;
    RefreshBubbleTitle(title);
}

void PositionIndicatorBubble::RefreshBubbleTitle(const std::string& title) {
    if (engine::Text* t = titleText.Get()) t->SetText(title);
}

void PositionIndicatorBubble::ShowIndicator() {
    if (engine::UIElement* e = uie.Get(); e && !e->IsVisible()) e->Show();
}

// One completion callback at most waits here: a later hide with a callback replaces the earlier
// listener, while a hide without one leaves it in place.
void PositionIndicatorBubble::HideIndicator(std::function<void()> onHideComplete) {
    engine::UIElement* e = uie.Get();
    if (!e || !e->IsVisible()) {
        if (onHideComplete) onHideComplete();
        return;
    }
    e->Hide();
    if (!onHideComplete) return;
    // A one-shot listener: it removes itself when the hide is over.
    if (hideListener_) e->OnHidden.RemoveListener(hideListener_);
    engine::Handle<PositionIndicatorBubble> self(this);
    hideListener_ = e->OnHidden.AddListener([self, done = std::move(onHideComplete)] {
        if (PositionIndicatorBubble* b = self.Get()) {
            if (engine::UIElement* el = b->uie.Get()) el->OnHidden.RemoveListener(b->hideListener_);
            b->hideListener_ = 0;
        }
        done();
    });
}

void PositionIndicatorBubble::Deactivate(std::function<void()> onDeactivated) {
    // Cleared before hiding: with it still set, the next Update would run Follow, which shows the
    // panel again for an off-screen target.
    activated = false;
    HideIndicator(std::move(onDeactivated));
}

void PositionIndicatorBubble::Update() {
    if (activated) Follow();
}

// Projects the target, decides from a raised point whether the bubble shows, clamps that point
// into the screen and then turns the arrow.
void PositionIndicatorBubble::Follow() {
    if (!cam) cam = engine::Camera::Main();
    engine::Camera* camera = cam.Get();
    engine::RectTransform* rt = rectTransform.Get();
    if (!camera || !rt) return;
    const int screenW = engine::Screen::Width(), screenH = engine::Screen::Height();
    const engine::CameraProjection projection = camera->Projection(screenW, screenH);

    engine::Vector3 target = targetTransform ? targetTransform->Position() : targetPos;
    // Behind the camera: brought just in front of it, so it projects to the edge it lies towards
    // and not mirrored into the middle of the screen.
    const engine::Vector3 forward = camera->GetTransform()->Forward();
    // Signed distance along the view direction. At -5 the target is moved by 5.1 along forward and
    // ends 0.1 in front of the camera, its sideways offset unchanged.
    const float ahead = engine::Vector3::Dot(target - camera->GetTransform()->Position(), forward);
    if (ahead < 0) target = target + forward * (-ahead + 0.1f);

    const engine::Vector3 first = projection.WorldToScreenPoint(target);
    const float s = rt->LossyScale().x;
    const engine::Rect own = rt->GetRect();
    // Limits for the pivot that keep the whole scaled rect on screen. With scale 1, pivot 0.5,
    // width 100 and a screen 1920 wide, x may run from 50 to 1870.
    minX = s * rt->pivot.x * own.width;
    maxX = static_cast<float>(screenW) - s * (1 - rt->pivot.x) * own.width;
    minY = s * rt->pivot.y * own.height;
    maxY = static_cast<float>(screenH) - s * (1 - rt->pivot.y) * own.height;

    engine::Vector3 anchor = projection.WorldToScreenPoint(target);
    anchor.y += s * static_cast<float>(screenH) * kRaise;
    // The test uses the raised point. At scale 1 on a screen 1080 high the raise is 32.4, so a
    // target at y = -20 counts as on screen (12.4) while one at y = 1060 counts as off it
    // (1092.4).
    const bool offScreen = anchor.x <= 0 || anchor.y <= 0 || anchor.x >= static_cast<float>(screenW) ||
                           anchor.y >= static_cast<float>(screenH);
    if (offScreen) ShowIndicator();
    else if (engine::UIElement* e = uie.Get(); e && e->IsVisible()) e->Hide();

    // std::clamp needs an upper bound that is not below the lower one. A bubble larger than the
    // screen would reverse them, so the max collapses the range to the minimum.
    const engine::Vector3 placed{std::clamp(anchor.x, minX, std::max(minX, maxX)), std::clamp(anchor.y, minY, std::max(minY, maxY)),
                                 anchor.z};
    NorvoKit::QTweeners::RectPlacement::SetPosition(*rt, placed);

    // The arrow's up axis points from the target to the arrow, so its lower side faces the target.
    if (engine::RectTransform* arrow = arrowRT.Get()) {
        const engine::Vector3 at = arrow->Position();
        const float dx = at.x - first.x, dy = at.y - first.y;
        if (dx * dx + dy * dy > 1e-6f) {
            // atan2 measures from the x axis while the arrow points along y, hence the 90 degrees
            // taken off. An arrow straight above the target gets 0, one straight to its right gets
            // -90.
            const float degrees = std::atan2(dy, dx) * 57.29578f - 90.0f;
            arrow->SetRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::Forward()));
        }
    }
}

// ---- PositionIndicatiorManager ----------------------------------------------------------------

void PositionIndicatiorManager::Awake() {
    indicatorSquarePool.Initialize();
    indicatorCirclePool.Initialize();
}

void PositionIndicatiorManager::OnEnable() {
    // The event belongs to ProgressManager and not to this object, so the id is kept for OnDisable
    // to unsubscribe with.
    completedListener_ = NorvoKit::ProgressManager::OnLevelCompleted.AddListener(this, &PositionIndicatiorManager::DeactivateAllIndicators);
}

void PositionIndicatiorManager::OnDisable() {
    NorvoKit::ProgressManager::OnLevelCompleted.RemoveListener(completedListener_);
    completedListener_ = 0;
}

std::unordered_map<int64_t, engine::Handle<PositionIndicatorBubble>>* PositionIndicatiorManager::Table(PositionIndicatorType type) {
    if (type == PositionIndicatorType::RoundSquare) return &indicatorsSquareDic;
    if (type == PositionIndicatorType::Circle) return &indicatorsCircleDic;
    return nullptr;
}

// Returns null when the look is unknown, the id already has an entry of that look or the pool
// gives nothing. The entry is written after the pool has answered, so a failed request leaves the
// id free.
PositionIndicatorBubble* PositionIndicatiorManager::Take(int64_t goID, PositionIndicatorType type) {
    auto* table = Table(type);
    if (!table || table->count(goID)) return nullptr;
    auto& pool = type == PositionIndicatorType::RoundSquare ? indicatorSquarePool : indicatorCirclePool;
    PositionIndicatorBubble* bubble = pool.RequestUnit(nullptr, true, false).Get();
    if (!bubble) return nullptr;
    (*table)[goID] = bubble;
    return bubble;
}

void PositionIndicatiorManager::ActivateIndicator(int64_t goID, const std::string& icon, const std::string& title,
                                                  engine::Vector3 position, PositionIndicatorType type) {
    if (PositionIndicatorBubble* bubble = Take(goID, type)) {
        bubble->SetBubbleData(icon, position, title);
        bubble->Activate();
    }
}

void PositionIndicatiorManager::ActivateIndicator(int64_t goID, const std::string& icon, const std::string& title,
                                                  engine::Transform* target, PositionIndicatorType type) {
    if (PositionIndicatorBubble* bubble = Take(goID, type)) {
        bubble->SetBubbleData(icon, target, title);
        bubble->Activate();
    }
}

void PositionIndicatiorManager::RefreshIndicatorTitle(int64_t goID, PositionIndicatorType type, const std::string& title) {
    auto* table = Table(type);
    if (!table) return;
    auto it = table->find(goID);
    if (it == table->end()) return;
    if (PositionIndicatorBubble* bubble = it->second.Get()) bubble->RefreshBubbleTitle(title);
}

// Removes one bubble per call: an id with both looks needs a second call for the circle.
void PositionIndicatiorManager::DeactivateIndicator(int64_t goID) {
    for (PositionIndicatorType type : {PositionIndicatorType::RoundSquare, PositionIndicatorType::Circle}) {
        auto* table = Table(type);
        auto it = table->find(goID);
        if (it == table->end()) continue;
        // Copied out before the erase, which invalidates the iterator. Erasing ahead of the hide
        // frees the id at once, so a new bubble can be requested while the old one is still
        // disappearing.
        engine::Handle<PositionIndicatorBubble> bubble = it->second;
        table->erase(it);
        PositionIndicatorBubble* b = bubble.Get();
        if (!b) return;
        engine::Handle<PositionIndicatiorManager> self(this);
        b->Deactivate([self, bubble, type] {
            PositionIndicatiorManager* m = self.Get();
            if (!m || !bubble) return;
            auto& pool = type == PositionIndicatorType::RoundSquare ? m->indicatorSquarePool : m->indicatorCirclePool;
            pool.ReleaseUnit(bubble, true);
        });
        return;
    }
}

// The square table has to come first, because DeactivateIndicator prefers that look. With the
// circles first, an id in both tables would lose its square in the circle pass, be absent from the
// square pass and keep its circle.
void PositionIndicatiorManager::DeactivateAllIndicators() {
    for (auto* table : {&indicatorsSquareDic, &indicatorsCircleDic}) {
        // The ids are copied because DeactivateIndicator erases from the very table being walked.
        std::vector<int64_t> ids;
        for (auto& [id, bubble] : *table) ids.push_back(id);
        for (int64_t id : ids) DeactivateIndicator(id);
    }
}

// ---- PositionIndicatorAssigner ----------------------------------------------------------------

void PositionIndicatorAssigner::Awake() {
    if (!indicatorManager)
        if (engine::World* w = engine::World::Current()) indicatorManager = w->FindObjectOfType<PositionIndicatiorManager>();
}

int64_t PositionIndicatorAssigner::IndicatorId() const { return GetGameObject()->InstanceId(); }

void PositionIndicatorAssigner::OnEnable() {
    // A second try for a manager that was not there yet at Awake; one assigned beforehand is kept.
    if (!indicatorManager)
        if (engine::World* w = engine::World::Current()) indicatorManager = w->FindObjectOfType<PositionIndicatiorManager>();
    PositionIndicatiorManager* manager = indicatorManager.Get();
    engine::GameObject* target = targetGO.Get();
    if (ActivateOnStart && manager && target) {
        const std::string title = targetTitleString.GetLocalizedString();
        // A static target hands over its position once; otherwise the transform is passed on and
        // Follow reads it again on each frame.
        if (isStatic) manager->ActivateIndicator(IndicatorId(), targetIcon, title, target->GetTransform()->Position(), bubbleType);
        else manager->ActivateIndicator(IndicatorId(), targetIcon, title, target->GetTransform(), bubbleType);
    }
    engine::Handle<PositionIndicatorAssigner> self(this);
    locale_.Follow([self] {
        if (PositionIndicatorAssigner* a = self.Get()) a->OnTitleChanged();
    });
}

void PositionIndicatorAssigner::OnDisable() {
    // With the flag off the bubble stays up under the same id, but its title stops following the
    // language.
    if (hideBubbleOnObjectDisable)
        if (PositionIndicatiorManager* manager = indicatorManager.Get()) manager->DeactivateIndicator(IndicatorId());
    locale_.Stop();
}

void PositionIndicatorAssigner::OnTitleChanged() {
    if (PositionIndicatiorManager* manager = indicatorManager.Get())
        manager->RefreshIndicatorTitle(IndicatorId(), bubbleType, targetTitleString.GetLocalizedString());
}

// ---- registration -----------------------------------------------------------------------------

ENGINE_REGISTER(NorvoKit::DynamicPool<PositionIndicatorBubble>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.PositionIndicatorBubble");
}

ENGINE_REGISTER(PositionIndicatorBubble) {
    using T = PositionIndicatorBubble;
    type.Name("PositionIndicatorBubble")
        .Base<engine::Component>()
        .Field("arrowRT", &T::arrowRT, "the arrow, turned towards the target")
        .Field("iconImg", &T::iconImg)
        .Field("titleText", &T::titleText)
        .Field("uie", &T::uie, "the bubble's panel (on a child: the bubble itself moves)");
}

ENGINE_REGISTER(PositionIndicatiorManager) {
    using T = PositionIndicatiorManager;
    // The values must match the enumerators, or stored data would select the other look.
    engine::Registry::DefineEnum<PositionIndicatiorManager::PositionIndicatorType>(
        "PositionIndicatiorManager.PositionIndicatorType", {{"RoundSquare", 0}, {"Circle", 1}});
    type.Name("PositionIndicatiorManager")
        .Base<engine::Component>()
        .Field("indicatorSquarePool", &T::indicatorSquarePool, "bubbles of the round-square look")
        .Field("indicatorCirclePool", &T::indicatorCirclePool, "bubbles of the circle look")
        .Method("DeactivateAllIndicators", &T::DeactivateAllIndicators);
}

ENGINE_REGISTER(PositionIndicatorAssigner) {
    using T = PositionIndicatorAssigner;
    type.Name("PositionIndicatorAssigner")
        .Base<engine::Component>()
        .Field("targetGO", &T::targetGO, "the target")
        .Field("targetIcon", &T::targetIcon, "sprite of the bubble's icon")
        .Field("targetTitleString", &T::targetTitleString)
        .Field("bubbleType", &T::bubbleType, "RoundSquare or Circle")
        .Field("ActivateOnStart", &T::ActivateOnStart, "ask for the bubble whenever enabled")
        .Field("isStatic", &T::isStatic, "the target does not move: its position is taken once")
        .Field("hideBubbleOnObjectDisable", &T::hideBubbleOnObjectDisable, "remove the bubble when disabled")
        .Field("indicatorManager", &T::indicatorManager, "found in the scene when left empty");
}
