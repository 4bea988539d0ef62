#include "kit/ui/widgets/IconTextSlot.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER(IconTextSlot) {
    type.Name("IconTextSlot")
        .Base<engine::Component>()
        .Field("icon", &IconTextSlot::icon)
        .Field("amount", &IconTextSlot::amount)
        .Field("uIAnimation", &IconTextSlot::uIAnimation, "optional")
        .Field("playOnShow", &IconTextSlot::playOnShow)
        .Method("Animate", &IconTextSlot::Animate);
}

void IconTextSlot::OnEnable() {
    if (engine::UIElement* a = uIAnimation.Get()) a->attention.playOnShow = playOnShow;
}

void IconTextSlot::Init(const std::string& iconImg, const std::string& amountTxt) {
    SetIcon(iconImg);
    SetAmount(amountTxt);
}

void IconTextSlot::SetIcon(const std::string& iconImg) {
    engine::UiImage* image = icon.Get();
    if (!image) return;
    if (!image->GetGameObject()->ActiveSelf()) image->GetGameObject()->SetActive(true);
    image->sprite = iconImg;
}

void IconTextSlot::SetAmount(const std::string& newAmount) {
    if (engine::Text* t = amount.Get()) t->SetText(newAmount);
}

namespace {
// Parses the whole text as a number; false when anything is left over.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace

void IconTextSlot::AddAmount(int addedAmount) {
    engine::Text* t = amount.Get();
    int value = 0;
    if (t && ParseWhole(t->text, value)) t->SetText(std::to_string(value + addedAmount));
}

void IconTextSlot::AddAmount(float addedAmount) {
    engine::Text* t = amount.Get();
    float value = 0;
    if (t && ParseWhole(t->text, value)) t->SetText(engine::ToString(value + addedAmount));
}

void IconTextSlot::Animate() {
    if (engine::UIElement* a = uIAnimation.Get()) a->PlayAttention();
}

engine::RectTransform* IconTextSlot::GetIconRect() const {
    engine::UiImage* image = icon.Get();
    return image ? dynamic_cast<engine::RectTransform*>(image->GetTransform()) : nullptr;
}
