#pragma once
// Small helpers the end-screen partitions share: showing and hiding their panel element or group
// when present, and the button hookup that binds a partition's handler to a button while enabled.

#include <functional>

#include "engine/ui/panels/UIElement.h"
#include "kit/ui/widgets/QButton.h"

namespace endscreen {

inline void Show(engine::UIElement* e, bool immediate = false) {
    if (e) e->Show(immediate);
}
inline void Hide(engine::UIElement* e, bool immediate = false) {
    if (e) e->Hide(immediate);
}
inline void Show(engine::UIElementGroup* g, bool immediate = false) {
    if (g) g->Show(immediate);
}
inline void Hide(engine::UIElementGroup* g, bool immediate = false) {
    if (g) g->Hide(immediate);
}
inline bool Visible(const engine::UIElement* e) { return e && e->IsVisible(); }
inline bool Visible(const engine::UIElementGroup* g) { return g && g->IsVisible(); }
inline float ShowTime(const engine::UIElement* e) { return e ? e->TotalShowTime() : 0; }
inline float ShowTime(const engine::UIElementGroup* g) { return g ? g->TotalShowTime() : 0; }
inline void SetInteractable(NorvoKit::UI::QButton* b, bool on) {
    if (b) b->interactable = on;
}

// A handler bound to a button's click while its owner is enabled.
class ButtonBinding {
public:
    template <typename T>
    void Bind(NorvoKit::UI::QButton* button, T* owner, void (T::*method)()) {
        Unbind();
        if (!button) return;
        button_ = engine::Handle<NorvoKit::UI::QButton>(button);
        id_ = button->m_OnClick.AddListener(owner, method);
    }
    void Unbind() {
        if (NorvoKit::UI::QButton* b = button_.Get()) b->m_OnClick.RemoveListener(id_);
        button_ = {};
        id_ = 0;
    }

private:
    engine::Handle<NorvoKit::UI::QButton> button_;
    engine::ListenerId id_ = 0;
};

}  // namespace endscreen
