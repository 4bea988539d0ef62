#pragma once
// The panel package: screens and widgets that show and hide with authored animations.
//
// A UIElement animates its object's canvas group (fade), scale and anchored position (slide) from
// hidden to shown and back, after a delay, on game time or on real time (menus that run while the
// game is paused). It reports show-started, shown, hide-started and hidden, and its total show and
// hide times (delay plus duration). A UIElementGroup shows and hides a set of elements together.
// While hidden an element's group has alpha 0 and takes no clicks; the object stays active. The
// group is written when a show or hide starts, while it plays and when it ends; in between, the
// screen that owns the element may change it (dim a card, take its clicks away) and that holds.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace engine {

class CanvasGroup;
class RectTransform;

enum class UIEase { Linear = 0, InQuad = 1, OutQuad = 2, InOutQuad = 3, OutBack = 4 };

// One show or hide animation. Showing runs from the "hidden" look (alpha 0, scale `fromScale`,
// offset `slideOffset`) to the element's own look; hiding runs back.
struct UIAnimation {
    bool fade = true;
    bool scale = false;
    bool slide = false;
    float fromScale = 0.8f;
    Vector2 slideOffset{0, -200};  // canvas units
    float duration = 0.25f;        // seconds
    float delay = 0;               // seconds
    UIEase ease = UIEase::OutQuad;
};

// A short pulse of the scale that draws the eye to a shown element.
struct UIAttention {
    bool enabled = false;
    float scale = 1.1f;
    float duration = 0.4f;
    bool playOnShow = false;
};

float EvaluateEase(UIEase ease, float t);

class UIElement : public Component {
public:
    enum class State { Hidden, Showing, Shown, Hiding };

    bool startVisible = true;
    bool useUnscaledTime = false;
    UIAnimation showAnimation;
    UIAnimation hideAnimation;
    UIAttention attention;

    Event<> OnShowStarted;
    Event<> OnShown;
    Event<> OnHideStarted;
    Event<> OnHidden;

    void Awake() override;
    void Update() override;

    // Sets the delays the animations will use; call before Initialize.
    void SetShowDelay(float seconds) { pendingShowDelay_ = seconds; }
    void SetHideDelay(float seconds) { pendingHideDelay_ = seconds; }
    // Applies delays set since the last call.
    void Initialize();

    void Show(bool immediate = false);
    void Hide(bool immediate = false);
    void ShowAnimated() { Show(false); }
    void HideAnimated() { Hide(false); }
    void ShowImmediately() { Show(true); }
    void HideImmediately() { Hide(true); }
    // Shown or on its way to shown.
    bool IsVisible() const { return state_ == State::Shown || state_ == State::Showing; }
    State GetState() const { return state_; }
    float TotalShowTime() const { return showAnimation.delay + showAnimation.duration; }
    float TotalHideTime() const { return hideAnimation.delay + hideAnimation.duration; }
    void PlayAttention();

    // Jumps to shown or hidden without events (a group setting its elements' starting look).
    void SetVisibleSilently(bool visible);

    // 0 hidden .. 1 shown, before easing.
    float Progress() const { return progress_; }

private:
    void Capture();
    // The look at `shownAmount`; the canvas group's alpha and flags only with `writeGroup`.
    void Apply(float shownAmount, float attentionScale, bool writeGroup = true);
    void Finish();

    State state_ = State::Hidden;
    float progress_ = 0;
    float delayLeft_ = 0;
    float attentionTime_ = -1;
    float pendingShowDelay_ = -1;
    float pendingHideDelay_ = -1;
    Vector3 baseScale_{1, 1, 1};
    Vector2 basePosition_;
    bool captured_ = false;
};

class UIElementGroup : public Component {
public:
    // The elements; when empty, the UIElements of the object's children (and its own) are used.
    std::vector<Handle<UIElement>> elements;
    bool startVisible = true;

    Event<> OnShowStarted;
    Event<> OnShown;
    Event<> OnHideStarted;
    Event<> OnHidden;

    void Awake() override;
    void Update() override;

    void Show(bool immediate = false);
    void Hide(bool immediate = false);
    void ShowAnimated() { Show(false); }
    void HideAnimated() { Hide(false); }
    void ShowImmediately() { Show(true); }
    void HideImmediately() { Hide(true); }
    bool IsVisible() const { return visible_; }
    // The longest show (hide) time among the elements.
    float TotalShowTime() const;
    float TotalHideTime() const;
    const std::vector<Handle<UIElement>>& Elements() const { return elements; }

private:
    enum class Pending { None, Show, Hide };
    void Collect();
    bool visible_ = false;
    Pending pending_ = Pending::None;
};

}  // namespace engine
