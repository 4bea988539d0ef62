/*
 * Fills an icon and amount pair, keeping no number of its own: the text on display is the only
 * record of the amount. AddAmount therefore parses that text, adds to it and writes the result
 * back, so a label such as "x5" is left alone. A missing icon, text or animation makes the calls
 * that need it do nothing.
 */
#include "kit/ui/widgets/IconTextSlot.h"

#include <algorithm>
#include <charconv>
#include <limits>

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
    // The flag is copied only here, so changing playOnShow later has no effect until the next
    // enable.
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
    // Parsing stops at the first unusable character, so "12k" fails the end check, and 3000000000
    // fails as an int by being out of range.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace

void IconTextSlot::AddAmount(int addedAmount) {
    engine::Text* t = amount.Get();
    int value = 0;
    // Summed wide and held at the int's limits, so a huge amount never wraps to a negative text.
    if (t && ParseWhole(t->text, value)) {
        // For example, 2147483000 plus 1000 sums to 2147484000 and is shown as 2147483647.
        const long long sum = static_cast<long long>(value) + addedAmount;
        t->SetText(std::to_string(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
}

// This overload also reads whole numbers such as "5", while the int one leaves "5.5" unchanged.
void IconTextSlot::AddAmount(float addedAmount) {
    engine::Text* t = amount.Get();
    float value = 0;
    // Held at the float's finite limits: an overflow shows the largest amount, not "inf".
    if (t && ParseWhole(t->text, value)) {
        const float sum = std::clamp(value + addedAmount, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
        t->SetText(engine::ToString(sum));
    }
}

void IconTextSlot::Animate() {
    if (engine::UIElement* a = uIAnimation.Get()) a->PlayAttention();
}

engine::RectTransform* IconTextSlot::GetIconRect() const {
    engine::UiImage* image = icon.Get();
    // Callers must expect null, both without an icon and when its transform is not a
    // RectTransform.
    return image ? dynamic_cast<engine::RectTransform*>(image->GetTransform()) : nullptr;
}
