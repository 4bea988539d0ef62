/*
 * Moves a panel element to a chosen place, writes its text and shows it, with a static handle
 * through which other code can reach the live box.
 */
#include "kit/tutorial/GuideBox.h"

#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/input/RectPlacement.h"

namespace QCasualGameKit {

engine::Handle<GuideBox> GuideBox::Instance;

void GuideBox::Awake() {
    // A later box leaves the first one in place.
    if (!Instance.Get()) Instance = this;
}

void GuideBox::OnDestroy() {
    // Only the registered box clears the handle, so destroying a duplicate does not unregister the
    // one in use.
    if (Instance.Get() == this) Instance = nullptr;
}

void GuideBox::ShowGuide(const std::string& guide, int positionIndex) {
    engine::UIElement* box = boxUIE.Get();
    if (box && positionIndex >= 0 && positionIndex < static_cast<int>(positions.size())) {
        // The place is copied in world space, so box and place need not share a parent. An empty
        // place handle leaves the box where it was.
        if (engine::RectTransform* at = positions[static_cast<size_t>(positionIndex)].Get())
            if (auto* rect = dynamic_cast<engine::RectTransform*>(box->GetTransform()))
                NorvoKit::RectPlacement::SetWorldPosition(rect, NorvoKit::RectPlacement::WorldPosition(at));
    }
    if (engine::Text* text = guideTXT.Get()) text->text = guide;
    // Shown last, so the box appears with its new place and text.
    if (box) box->Show();
}

void GuideBox::HideGuide() {
    if (engine::UIElement* box = boxUIE.Get()) box->Hide();
}

}  // namespace QCasualGameKit

ENGINE_REGISTER(QCasualGameKit::GuideBox) {
    using G = QCasualGameKit::GuideBox;
    type.Name("QCasualGameKit.GuideBox")
        .Base<engine::Component>()
        .Field("boxUIE", &G::boxUIE, "the box's panel element")
        .Field("guideTXT", &G::guideTXT, "the text the guide is written into")
        .Field("positions", &G::positions, "the places where the box may appear")
        .Method("HideGuide", &G::HideGuide);
}
