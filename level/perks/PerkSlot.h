#pragma once
// PerkSlot: one card button of the level-start perk window: the card's title and icon, and a
// button that takes the card. A click runs the action given at Populate, then raises OnSelected.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/awards/Award.h"

class PerkSlot : public engine::Component {
public:
    engine::Handle<engine::Text> titleTxt;
    engine::Handle<engine::UiImage> iconImg;
    engine::Handle<NorvoKit::UI::QButton> selectionBtn;
    engine::Event<> OnSelected;

    // Shows the card's localized title and icon; a click then runs onClick and raises OnSelected.
    // The slot keeps one click action: populating it again replaces the earlier one.
    void Populate(Award* award, std::function<void()> onClick);
    void OnDestroy() override;

private:
    engine::ListenerId clickListener_ = 0;
};
