#pragma once
// CharacterRotator: a touch area over the home podium that turns the previewed hero about its up
// axis while the player drags across it. Pointer x is read in screen pixels; a drag to the left
// turns the model one way, to the right the other.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

class CharacterRotator : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    engine::Handle<engine::Transform> _character;
    float _rotationSpeed = 20;
    bool _isRotating = false;
    engine::Vector2 _targetPoint;

    void Update() override;
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    // Turns the character for one frame from the stored pointer x to `pointerX`.
    void RotateTowards(engine::Vector2 pointer, float deltaTime);
};
