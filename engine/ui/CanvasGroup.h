#pragma once
// CanvasGroup: fades and locks a whole branch of the interface at once. Its alpha multiplies
// into every graphic below it; with interactable off every selectable below is disabled; with
// blocksRaycasts off pointers pass through every graphic below it to what is behind. Groups
// nest: values combine down the tree until a group that ignores its parents.

#include "engine/core/Component.h"

namespace engine {

class Transform;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of the enabled groups on an element and its ancestors.
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // Walks from `element` up through its parents (cost: the depth of the tree).
    static State Effective(const Transform* element);
};

}  // namespace engine
