#pragma once
// IconTextSlot: an icon with an amount beside it (level-up rewards, tournament prizes, quest
// award trackers), with an optional attention animation of the panel package played on show or
// on demand. Its icon is where reward fly-to animations land.

#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"

class IconTextSlot : public engine::Component {
public:
    engine::Handle<engine::UiImage> icon;
    engine::Handle<engine::Text> amount;
    engine::Handle<engine::UIElement> uIAnimation;  // optional
    bool playOnShow = false;

    // Hands playOnShow to the animation.
    void OnEnable() override;

    // Sets the sprite and the amount text.
    void Init(const std::string& iconImg, const std::string& amountTxt);
    // Sets the sprite, switching the icon's object on when it was off.
    void SetIcon(const std::string& iconImg);
    void SetAmount(const std::string& newAmount);
    // Adds to the amount shown when the text reads as a number, held at the number type's
    // limits; other text stays as it is.
    void AddAmount(int addedAmount);
    void AddAmount(float addedAmount);
    // Plays the animation when there is one.
    void Animate();
    engine::RectTransform* GetIconRect() const;
};
