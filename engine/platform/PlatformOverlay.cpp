/*
 * Builds one canvas that draws the services' test panels and keeps each in step with the state it
 * reads. PlatformOverlay::Create makes the objects once, from a launch hook, and stores handles to
 * them in the panel components. From then on each component's Update polls its installed service,
 * shows or hides its panel and refreshes the texts, while button presses go the other way, as
 * calls on the service. A press changes no panel directly: the new state is seen at a later
 * Update. BannerStrip and CrossPromoBox share CurrentBanner, so both work from the same banner
 * rectangle.
 */
#include "engine/platform/PlatformOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/loc/GameLocalization.h"
#include "engine/data/Registry.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/text/Format.h"
#include "engine/platform/StoreReview.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace engine {

namespace {

// Shows or hides a panel without touching it when it already matches.
void SetShown(const Handle<GameObject>& panel, bool shown) {
    if (GameObject* o = panel.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}

// The panels call this every frame, so the text is set only when it differs; an empty handle is
// skipped.
void SetText(const Handle<Text>& text, const std::string& value) {
    if (Text* t = text.Get(); t && t->text != value) t->SetText(value);
}

// Builders for the overlay's elements, in canvas units of the 540 x 960 reference screen.
RectTransform* Place(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                    Vector2 at = {}, bool active = true) {
    // Needs a current world; Create checks for one before it builds anything.
    GameObject* o = World::Current()->CreateObject(name, parent);
    if (!active) o->SetActive(false);  // hidden until its stand-in shows it
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->sizeDelta = size;
    rect->anchoredPosition = at;
    return rect;
}

RectTransform* Centred(const char* name, Transform* parent, Vector2 size, Vector2 at = {}, bool active = true) {
    return Place(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at, active);
}

// With the anchors on opposite corners the size is added to the parent's, so {0, 0} fills the
// parent exactly and a negative size insets it.
RectTransform* Stretched(const char* name, Transform* parent, bool active = true) {
    return Place(name, parent, {0, 0}, {1, 1}, {0, 0}, {}, active);
}

UiImage* Fill(RectTransform* rect, Color color) {
    auto* image = rect->GetGameObject()->AddComponent<UiImage>();
    image->color = color;
    return image;
}

Text* Label(const char* name, Transform* parent, Vector2 size, Vector2 at, const std::string& text, float fontSize,
            bool bold = false, Color color = Color::White()) {
    RectTransform* rect = Centred(name, parent, size, at);
    auto* label = rect->GetGameObject()->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = color;
    label->alignH = TextAlignH::Center;
    label->alignV = TextAlignV::Middle;
    label->wrap = true;
    // The label lets presses through, so a caption does not take the press meant for the button
    // under it.
    label->raycastTarget = false;
    return label;
}

template <class T>
Button* MakeButton(const char* name, Transform* parent, Vector2 size, Vector2 at, const std::string& caption,
                   Color color, T* target, void (T::*method)()) {
    RectTransform* rect = Centred(name, parent, size, at);
    Fill(rect, color);
    auto* button = rect->GetGameObject()->AddComponent<Button>();
    button->onClick.AddListener(target, method);
    // The caption has to stay the button's first child: Create finds the consent captions with
    // GetChild(0).
    Label("Label", rect, size, {}, caption, 24, true);
    return button;
}

}  // namespace

// ---- the panels ------------------------------------------------------------------------------

void TestAdPanel::Update() {
    AdMediationSdk* sdk = AdMediationSdk::Installed();
    FullScreenAdView view = sdk ? sdk->FullScreenAd() : FullScreenAdView{};
    SetShown(panel, view.showing);
    if (!view.showing) return;
    // A format other than "REWARDED" gets the interstitial wording.
    const bool rewarded = view.format == "REWARDED";
    SetText(title, std::string(rewarded ? "Test rewarded ad" : "Test interstitial") +
                       (view.placement.empty() ? "" : "\n" + view.placement));
    // Rounded up, so 2.1 seconds left reads 3 and the count reaches 0 only when no time remains.
    int seconds = static_cast<int>(std::ceil(view.secondsLeft));
    // The SDK's closeButtonVisible decides when the countdown text ends, not the seconds, so text
    // and button change in the same frame.
    if (view.closeButtonVisible) SetText(countdown, rewarded ? "Reward granted" : "");
    else SetText(countdown, (rewarded ? "Reward in " : "Ad ends in ") + std::to_string(seconds) + " s");
    SetShown(closeButton, view.closeButtonVisible);
}

void TestAdPanel::Close() {
    if (AdMediationSdk* sdk = AdMediationSdk::Installed()) sdk->CloseFullScreenAd();
}

void TestAdPanel::Click() {
    if (AdMediationSdk* sdk = AdMediationSdk::Installed()) sdk->ClickFullScreenAd();
}

namespace {

// The test banner as the overlay draws it: shown or not, at the bottom or the top centre, its size
// in canvas units.
struct BannerPlace {
    bool shown = false;
    bool bottom = true;
    Vector2 size;
};

// Turns the SDK's banner state into a place on the overlay. Without an SDK it works from a default
// view and the 320 x 50 size. A position other than BottomCenter counts as the top.
BannerPlace CurrentBanner() {
    AdMediationSdk* sdk = AdMediationSdk::Installed();
    const BannerView view = sdk ? sdk->Banner() : BannerView{};
    BannerPlace place;
    place.shown = view.created && view.visible;
    place.bottom = view.position == BannerPosition::BottomCenter;
    place.size = sdk && sdk->IsTablet() ? Vector2{728, 90} : Vector2{320, 50};
    return place;
}

}  // namespace

void BannerStrip::Update() {
    const BannerPlace banner = CurrentBanner();
    SetShown(panel, banner.shown);
    if (!banner.shown) return;
    if (auto* rect = dynamic_cast<RectTransform*>(panel.Get() ? panel.Get()->GetTransform() : nullptr)) {
        const float y = banner.bottom ? 0.0f : 1.0f;
        rect->anchorMin = rect->anchorMax = {0.5f, y};
        // The pivot sits on the same screen edge as the anchor, so the banner grows inwards: at
        // the top, y is 1 and all 50 units hang below the edge.
        rect->pivot = {0.5f, y};
        rect->sizeDelta = banner.size;
    }
}

void CrossPromoBox::Update() {
    CrossPromoView* view = CrossPromoView::Installed();
    // One shared default state for the reference to bind to when no view is installed; being
    // static, it outlives the expression that picks it.
    static const CrossPromoViewState kNone;
    const CrossPromoViewState& state = view ? view->View() : kNone;
    SetShown(panel, state.visible);
    if (!state.visible) return;
    if (auto* rect = dynamic_cast<RectTransform*>(panel.Get() ? panel.Get()->GetTransform() : nullptr)) {
        // Percentages of the screen from its top left, as the view's callers give them. A view
        // that would reach past an edge is pushed back inside, as a device keeps an ad's view on
        // its screen (the end screen asks for 85% down and 20% high).
        const float w = std::clamp(state.wPercent / 100, 0.0f, 1.0f), h = std::clamp(state.hPercent / 100, 0.0f, 1.0f);
        // The upper limit 1 - w keeps the right edge on the screen: a width of 0.3 allows x up to
        // 0.7, and a full-width view is held at 0.
        float x = std::clamp(state.xPercent / 100, 0.0f, 1 - w);
        // Flips the top-based percentage into a bottom-based one, as the anchors need. For 85%
        // down and 20% high, 0.85 is clamped to 0.8, and 1 - 0.2 - 0.8 puts the bottom at 0.
        float bottom = 1 - h - std::clamp(state.yPercent / 100, 0.0f, 1 - h);  // from the screen's bottom
        // Two ad views never lie over each other on a device: a view that would cover part of the
        // banner moves the shortest way off it (sideways, or up from a bottom banner and down from
        // a top one) that keeps it on the screen.
        const BannerPlace banner = CurrentBanner();
        // The screen in the overlay's canvas units, the banner's size being in those units.
        const Canvas* canvas = GetComponentInParent<Canvas>();
        const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
        const Rect screen{0, 0, static_cast<float>(Screen::Width()) / scale, static_cast<float>(Screen::Height()) / scale};
        if (banner.shown && screen.width > 0 && screen.height > 0) {
            // The banner as fractions of the screen, to compare with the view's. On a 540 x 960
            // unit screen, 320 x 50 becomes about 0.593 x 0.052, so a bottom banner covers x from
            // 0.204 to 0.796 and y from 0 to 0.052.
            const float bw = std::min(banner.size.x / screen.width, 1.0f), bh = std::min(banner.size.y / screen.height, 1.0f);
            const float bLeft = 0.5f - bw / 2, bRight = 0.5f + bw / 2;
            const float bLow = banner.bottom ? 0.0f : 1 - bh, bHigh = banner.bottom ? bh : 1.0f;
            // The comparisons are strict, so a view that only touches the banner's edge does not
            // count as covering it and stays where it is.
            if (x < bRight && x + w > bLeft && bottom < bHigh && bottom + h > bLow) {
                struct Move {
                    float dx, dy;
                };
                // The moves put the view flush against the banner's left side, its right side, or
                // its free horizontal edge. For that bottom banner and a view 0.3 wide and 0.2
                // high at x 0.6, bottom 0, they are -0.696, +0.196 and 0.052 up. The first two
                // would leave the screen, so the view goes up.
                const Move moves[] = {{bLeft - (x + w), 0}, {bRight - x, 0}, {0, banner.bottom ? bHigh - bottom : bLow - (bottom + h)}};
                // The starting point is kept apart because x and bottom are overwritten by each
                // better move, while each move is measured from the start.
                const float fromX = x, fromBottom = bottom;
                // Negative means no move has fitted yet. If none does, as with a view that fills
                // the screen, x and bottom keep their values and the overlap remains.
                float best = -1;
                for (const Move& m : moves) {
                    const float nx = fromX + m.dx, ny = fromBottom + m.dy, cost = std::abs(m.dx) + std::abs(m.dy);
                    // The small tolerance keeps a move that ends exactly on the screen's edge from
                    // being rejected for float rounding; the clamps below then remove the excess.
                    if (nx < -1e-4f || nx + w > 1 + 1e-4f || ny < -1e-4f || ny + h > 1 + 1e-4f) continue;
                    if (best < 0 || cost < best) {
                        best = cost;
                        x = std::clamp(nx, 0.0f, 1 - w);
                        bottom = std::clamp(ny, 0.0f, 1 - h);
                    }
                }
            }
        }
        // The anchors carry the whole rectangle, so the size and offset are zeroed; any value left
        // there would be added to it.
        rect->anchorMin = {x, bottom};
        rect->anchorMax = {x + w, bottom + h};
        rect->sizeDelta = {0, 0};
        rect->anchoredPosition = {0, 0};
    }
    // The rotation is only written out in the label; the box itself stays upright.
    SetText(label, state.title + (state.rotationDegrees != 0
                                      ? Format(Culture::Invariant, "\n(rotated {0} degrees)", state.rotationDegrees)
                                      : std::string()));
}

namespace {

constexpr const char* kConsentTitle = "Your privacy";
constexpr const char* kConsentBody =
    "We and our ad partners use data from this device to show you ads that suit you. "
    "You can change your choice later in the settings.";

// The consent table's text for `key` in the current locale, or `english` when it has none.
std::string ConsentText(const char* key, const char* english) {
    Localization* loc = GameLocalization::Current();
    std::string text = loc ? loc->Get("Consent", key) : std::string();
    // An empty text and the key handed back both count as missing, so the player does not see a
    // bare key such as "Body".
    return text.empty() || text == key ? english : text;
}

}  // namespace

void ConsentDialog::Update() {
    ConsentModule* consent = ConsentModule::Installed();
    const bool open = consent && consent->Dialog().open;
    SetShown(panel, open);
    if (!open) return;
    SetText(title, ConsentText("Title", kConsentTitle));
    SetText(body, ConsentText("Body", kConsentBody));
    SetText(acceptLabel, ConsentText("Accept", "Accept"));
    SetText(declineLabel, ConsentText("Decline", "Decline"));
}

void ConsentDialog::Accept() {
    // The open check makes a press that arrives after the dialog was answered do nothing, so it
    // cannot replace the choice already made. Decline follows the same rule.
    if (ConsentModule* consent = ConsentModule::Installed(); consent && consent->Dialog().open) consent->Accept();
}

void ConsentDialog::Decline() {
    if (ConsentModule* consent = ConsentModule::Installed(); consent && consent->Dialog().open) consent->Decline();
}

void ReviewPanel::Update() {
    StoreReview* review = StoreReview::Installed();
    SetShown(panel, review && review->Panel().visible);
}

void ReviewPanel::Close() {
    // For LocalStoreReview this runs the launch's callback inside the button press, not through
    // the queue; the panel itself is hidden by the next Update.
    if (StoreReview* review = StoreReview::Installed()) review->ClosePanel();
}

// ---- building the overlay --------------------------------------------------------------------

GameObject* PlatformOverlay::Create() {
    World* world = World::Current();
    if (!world) return nullptr;
    // Found by name, so the name must stay unique in the world: another object called kName would
    // be returned in place of the overlay.
    if (GameObject* existing = world->Find(kName)) return existing;

    GameObject* root = GameObject::Create(kName);
    // Keeps the overlay across scene loads, and with it the handles its components hold.
    world->SurviveLoads(root);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {540, 960};
    canvas->sortingOrder = kSortingOrder;
    // Parent of all the holders. They are added from back to front, so moving a block below also
    // changes which panel covers which.
    Transform* top = root->GetTransform();
    // The overlay's own event system, so its buttons work in scenes that have none.
    world->CreateObject("EventSystem", top)->AddComponent<EventSystem>();

    // The banner, under the full-screen panels.
    {
        // The component sits on a holder that stays active and switches only the child panel. On
        // the panel itself, hiding would also switch off the Update that has to show it again. The
        // other panels are built the same way.
        RectTransform* holder = Stretched("Banner", top);
        auto* strip = holder->GetGameObject()->AddComponent<BannerStrip>();
        // Only a starting place; BannerStrip::Update sets the anchors, pivot and size again in
        // each frame the banner is shown.
        RectTransform* panel = Place("Panel", holder, {0.5f, 0}, {0.5f, 0}, {320, 50}, {}, false);
        panel->pivot = {0.5f, 0};
        Fill(panel, Color{0.93f, 0.93f, 0.95f, 1});
        Label("Label", panel, {300, 44}, {}, "Test banner", 20, true, Color{0.15f, 0.15f, 0.2f, 1});
        strip->panel = panel->GetGameObject();
    }
    // The cross-promotion view: a frame with the promoted game inside.
    {
        RectTransform* holder = Stretched("CrossPromo", top);
        auto* box = holder->GetGameObject()->AddComponent<CrossPromoBox>();
        // Starts out stretched over the screen; CrossPromoBox::Update narrows the anchors to the
        // view's rectangle while it is visible.
        RectTransform* panel = Stretched("Panel", holder, false);
        Fill(panel, Color{1, 0.82f, 0.29f, 1});
        RectTransform* inner = Stretched("Inner", panel);
        inner->sizeDelta = {-8, -8};  // a 4-unit frame on every side
        Fill(inner, Color{0.12f, 0.16f, 0.3f, 1});
        RectTransform* labelRect = Stretched("Label", inner);
        auto* label = labelRect->GetGameObject()->AddComponent<Text>();
        label->fontSize = 20;
        label->bold = true;
        label->color = Color::White();
        label->alignH = TextAlignH::Center;
        label->alignV = TextAlignV::Middle;
        label->wrap = true;
        label->raycastTarget = false;
        box->panel = panel->GetGameObject();
        box->label = label;
    }
    // The full-screen test ad.
    {
        RectTransform* holder = Stretched("TestAd", top);
        auto* ad = holder->GetGameObject()->AddComponent<TestAdPanel>();
        RectTransform* panel = Stretched("Panel", holder, false);
        Fill(panel, Color{0.05f, 0.06f, 0.09f, 0.97f});
        // The whole panel is one button, so a press anywhere outside the close button counts as a
        // click on the ad. It has no transition, which keeps the background from changing colour
        // under the press.
        auto* body = panel->GetGameObject()->AddComponent<Button>();
        body->transition = SelectableTransition::None;
        body->onClick.AddListener(ad, &TestAdPanel::Click);
        ad->panel = panel->GetGameObject();
        ad->title = Label("Title", panel, {480, 120}, {0, 120}, "Test ad", 40, true);
        ad->countdown = Label("Countdown", panel, {480, 60}, {0, -20}, "", 30, false, Color{1, 0.82f, 0.29f, 1});
        // Anchored to the top right corner. With the pivot at its centre, the 72-unit button
        // reaches 36 units from there, so the offset of 52 leaves a margin of 16.
        RectTransform* close = Place("Close", panel, {1, 1}, {1, 1}, {72, 72}, {-52, -52});
        Fill(close, Color{0.85f, 0.25f, 0.22f, 1});
        auto* closeButton = close->GetGameObject()->AddComponent<Button>();
        closeButton->onClick.AddListener(ad, &TestAdPanel::Close);
        Label("Label", close, {72, 72}, {}, "X", 34, true);
        ad->closeButton = close->GetGameObject();
    }
    // The consent dialog.
    {
        RectTransform* holder = Stretched("Consent", top);
        auto* dialog = holder->GetGameObject()->AddComponent<ConsentDialog>();
        RectTransform* panel = Stretched("Panel", holder, false);
        Fill(panel, Color{0, 0, 0, 0.6f});  // the backdrop takes every press behind the dialog
        // The object names from here down are part of the path by which the buttons are pressed in
        // tests, so renaming one breaks that lookup.
        RectTransform* box = Centred("Dialog", panel, {460, 400});
        Fill(box, Color{0.97f, 0.97f, 0.98f, 1});
        // The English title and body are starting values; ConsentDialog::Update puts in the
        // current locale's texts while the dialog is open.
        dialog->title = Label("Title", box, {420, 60}, {0, 150}, kConsentTitle, 32, true, Color{0.1f, 0.1f, 0.15f, 1});
        dialog->body = Label("Body", box, {410, 170}, {0, 30}, kConsentBody, 21, false, Color{0.2f, 0.2f, 0.25f, 1});
        // The two buttons are 190 wide with centres at -103 and 103, so they span -198 to -8 and 8
        // to 198, with a gap of 16 inside the 460-unit box.
        Button* accept = MakeButton("Accept", box, {190, 64}, {-103, -140}, "Accept", Color{0.2f, 0.62f, 0.33f, 1}, dialog,
                                    &ConsentDialog::Accept);
        Button* decline = MakeButton("Decline", box, {190, 64}, {103, -140}, "Decline", Color{0.45f, 0.47f, 0.52f, 1},
                                     dialog, &ConsentDialog::Decline);
        // MakeButton returns the button and not its label, so the caption is reached as the
        // button's first child.
        dialog->acceptLabel = accept->GetGameObject()->GetTransform()->GetChild(0)->GetGameObject()->GetComponent<Text>();
        dialog->declineLabel = decline->GetGameObject()->GetTransform()->GetChild(0)->GetGameObject()->GetComponent<Text>();
        dialog->panel = panel->GetGameObject();
    }
    // The store review panel.
    {
        RectTransform* holder = Stretched("Review", top);
        auto* review = holder->GetGameObject()->AddComponent<ReviewPanel>();
        // This panel has no full-screen backdrop, so it covers only its own 380 x 170 units,
        // raised 120 above the centre.
        RectTransform* panel = Centred("Panel", holder, {380, 170}, {0, 120}, false);
        Fill(panel, Color{0.97f, 0.97f, 0.98f, 1});
        Label("Title", panel, {340, 50}, {0, 45}, "Enjoying the game?", 28, true, Color{0.1f, 0.1f, 0.15f, 1});
        Label("Body", panel, {340, 40}, {0, 5}, "Rate it in the store (test panel)", 20, false,
              Color{0.3f, 0.3f, 0.35f, 1});
        MakeButton("Close", panel, {150, 50}, {0, -50}, "Not now", Color{0.45f, 0.47f, 0.52f, 1}, review,
                   &ReviewPanel::Close);
        review->panel = panel->GetGameObject();
    }
    return root;
}

namespace {
// Drops the pointer Create returns, leaving a plain function without arguments or result for the
// hook.
void CreateOverlay() { PlatformOverlay::Create(); }
// The bool exists for its initialiser, which registers the hook during static initialisation;
// nothing reads the value.
[[maybe_unused]] const bool overlayHook =
    LaunchHooks::Register(LaunchStage::AfterSceneLoad, &CreateOverlay, "PlatformOverlay.Create");
}  // namespace

}  // namespace engine

// The registered names are strings of their own, so renaming a C++ member leaves them unchanged
// and both have to be kept in step by hand. Only the button handlers are listed as methods; Update
// is not.
ENGINE_REGISTER(engine::TestAdPanel) {
    using T = engine::TestAdPanel;
    type.Name("Platform.TestAdPanel")
        .Base<engine::Component>()
        .Field("panel", &T::panel, "the full-screen panel shown while a test ad is on screen")
        .Field("title", &T::title, "the ad's format and placement")
        .Field("countdown", &T::countdown, "the seconds left")
        .Field("closeButton", &T::closeButton, "shown once the countdown has run out")
        .Method("Close", &T::Close)
        .Method("Click", &T::Click);
}
// The strip has no button, so it registers its panel and no methods.
ENGINE_REGISTER(engine::BannerStrip) {
    type.Name("Platform.BannerStrip").Base<engine::Component>().Field("panel", &engine::BannerStrip::panel, "the banner");
}
ENGINE_REGISTER(engine::CrossPromoBox) {
    using T = engine::CrossPromoBox;
    type.Name("Platform.CrossPromoBox")
        .Base<engine::Component>()
        .Field("panel", &T::panel, "the framed box")
        .Field("label", &T::label, "the promoted game");
}
// The five handles are the ones Create fills in, and the two methods are the targets of the
// dialog's buttons.
ENGINE_REGISTER(engine::ConsentDialog) {
    using T = engine::ConsentDialog;
    type.Name("Platform.ConsentDialog")
        .Base<engine::Component>()
        .Field("panel", &T::panel, "the backdrop and dialog")
        .Field("title", &T::title, "the dialog's title")
        .Field("body", &T::body, "what the player consents to")
        .Field("acceptLabel", &T::acceptLabel, "the accept button's caption")
        .Field("declineLabel", &T::declineLabel, "the decline button's caption")
        .Method("Accept", &T::Accept)
        .Method("Decline", &T::Decline);
}
// Only the panel is a field, since the review texts are fixed when the overlay is built and no
// Update changes them.
ENGINE_REGISTER(engine::ReviewPanel) {
    using T = engine::ReviewPanel;
    type.Name("Platform.ReviewPanel")
        .Base<engine::Component>()
        .Field("panel", &T::panel, "the small review panel")
        .Method("Close", &T::Close);
}
