#include "kit/ui/widgets/InfoBubble.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "kit/pools/GlobalPools.h"

ENGINE_REGISTER(InfoBubble) {
    type.Name("InfoBubble")
        .Base<engine::Component>()
        .Field("infoBubbleUIE", &InfoBubble::infoBubbleUIE, "the bubble's panel")
        .Field("arrowRT", &InfoBubble::arrowRT, "the arrow, a child anchored at the bubble's centre")
        .Field("itemNameTxt", &InfoBubble::itemNameTxt)
        .Field("itemDescriptionTxt", &InfoBubble::itemDescriptionTxt)
        .Field("arrowYOffset", &InfoBubble::arrowYOffset, "local units from the bubble's edge to the arrow");
}

namespace {
// Moves a rect so that its pivot lands on a world point (screen pixels).
void PlacePivotAt(engine::RectTransform* rt, engine::Vector3 target) {
    rt->SyncChain();
    const engine::Vector3 current = rt->Position();
    engine::Vector3 delta = target - current;
    if (engine::Transform* parent = rt->Parent())
        delta = parent->InverseTransformPoint(target) - parent->InverseTransformPoint(current);
    rt->anchoredPosition += engine::Vector2{delta.x, delta.y};
    rt->SyncPlacement(true);
}

engine::Input* PointerInput() {
    if (engine::Input* in = engine::EventSystem::GetInput()) return in;
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? &rt->GetInput() : nullptr;
}
}  // namespace

void InfoBubble::Start() {
    if (!isInitialized) Setup();
}

void InfoBubble::Setup() {
    infoRt = GetComponent<engine::RectTransform>();
    if (engine::RectTransform* rt = infoRt.Get()) {
        engine::Canvas::UpdateAll();
        const engine::Vector3 scale = rt->LossyScale();
        pixelWidth = rt->Width() * scale.x;
        pixelHeight = rt->Height() * scale.y;
    }
    // Hidden without the hide events: a bubble being set up has not closed, and must not go
    // back to the pool.
    if (engine::UIElement* e = infoBubbleUIE.Get()) e->SetVisibleSilently(false);
    isInitialized = true;
}

void InfoBubble::OnEnable() {
    if (engine::UIElement* e = infoBubbleUIE.Get()) hiddenListener_ = e->OnHidden.AddListener(this, &InfoBubble::OnHideComplete);
}

void InfoBubble::OnDisable() {
    if (engine::UIElement* e = infoBubbleUIE.Get()) e->OnHidden.RemoveListener(hiddenListener_);
    hiddenListener_ = 0;
}

void InfoBubble::Update() {
    engine::Input* in = PointerInput();
    engine::UIElement* e = infoBubbleUIE.Get();
    if (in && e && in->GetPointerDown() && e->IsVisible()) e->HideAnimated();
}

void InfoBubble::OnHideComplete() {
    // Taken before the release: giving the unit back switches this object off.
    std::function<void()> close = std::move(OnClose);
    OnClose = {};
    if (GlobalPools* pools = GlobalPools::Instance.Get()) pools->ReleaseSceneObjectUnit(engine::Handle<engine::GameObject>(GetGameObject()));
    if (close) close();
}

void InfoBubble::ShowInfo(engine::RectTransform* slotRt, const std::string& itemName, const std::string& itemDescription,
                          std::function<void()> OnHide) {
    if (!isInitialized) Setup();
    if (engine::Text* t = itemNameTxt.Get()) t->SetText(itemName);
    if (engine::Text* t = itemDescriptionTxt.Get()) t->SetText(itemDescription);
    engine::RectTransform* rt = infoRt.Get();
    if (!rt || !slotRt) return;

    const float W = static_cast<float>(engine::Screen::Width());
    const float H = static_cast<float>(engine::Screen::Height());
    engine::Canvas::UpdateAll();
    slotRt->SyncChain();
    const engine::Vector3 slotPos = slotRt->Position();
    const engine::Vector3 slotScale = slotRt->LossyScale();
    const float x = slotPos.x, y = slotPos.y;
    const float h = slotRt->Height() * slotScale.y * 0.5f;
    const float cx = std::clamp(x, pixelWidth * 0.5f, std::max(pixelWidth * 0.5f, W - pixelWidth * 0.5f));
    const float shift = cx - x;
    const float arrowX = slotScale.y != 0 ? -shift / slotScale.y : 0;

    float pivotY = 0, posY = 0, upper = H, arrowY = 0, arrowTurn = 0;
    if (y + h < H - pixelHeight) {  // room above the slot
        pivotY = 0;
        posY = y + h;
        arrowY = -arrowYOffset;
        upper = H - pixelHeight;
    } else {  // open below the slot
        pivotY = 1;
        posY = y - h;
        arrowY = arrowYOffset;
        arrowTurn = 180;
        upper = H;
    }
    if (engine::RectTransform* arrow = arrowRT.Get()) {
        arrow->SetLocalRotation(engine::Quaternion::Euler(0, 0, arrowTurn));
        // Measured from the middle of the edge the bubble stands on (the pivot's height).
        arrow->anchorMin = arrow->anchorMax = {0.5f, pivotY};
        arrow->anchoredPosition = {arrowX, arrowY};
    }
    posY = std::clamp(posY, 0.0f, std::max(0.0f, upper));
    // The pivot goes over the slot, so the bubble grows out of its arrow; the rect itself stays
    // centred on cx and so fully on screen.
    rt->pivot = {pixelWidth > 0 ? 0.5f - shift / pixelWidth : 0.5f, pivotY};
    PlacePivotAt(rt, {x, posY, 0});
    if (engine::UIElement* e = infoBubbleUIE.Get()) e->ShowAnimated();
    OnClose = std::move(OnHide);
}
