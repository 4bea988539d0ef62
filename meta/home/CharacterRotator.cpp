/*
 * Turns a model by the pointer's horizontal movement between frames: pressing stores a starting
 * point, and each update until release rotates by the distance moved since then.
 */
#include "meta/home/CharacterRotator.h"

#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"

void CharacterRotator::OnPointerDown(const engine::PointerEventData& e) {
    _targetPoint = e.position;
    _isRotating = true;
}

void CharacterRotator::OnPointerUp(const engine::PointerEventData&) { _isRotating = false; }

void CharacterRotator::Update() {
    if (!_isRotating) return;
    const engine::Input* input = engine::EventSystem::GetInput();
    if (!input) return;
    RotateTowards(input->PointerPosition(), engine::Time::DeltaTime());
}

void CharacterRotator::RotateTowards(engine::Vector2 pointer, float deltaTime) {
    if (engine::Transform* character = _character.Get()) {
        // Dragging 10 pixels right in a 0.02 second frame at speed 20 gives 0.02 * 20 * -10, or -4
        // degrees.
        const float degrees = deltaTime * _rotationSpeed * (_targetPoint.x - pointer.x);
        character->SetLocalRotation(engine::Quaternion::AngleAxis(degrees, {0, 1, 0}) * character->LocalRotation());
    }
    // Moves the reference point along, so a pointer held still stops the turning.
    _targetPoint = pointer;
}

ENGINE_REGISTER(CharacterRotator) {
    using T = CharacterRotator;
    type.Name("CharacterRotator")
        .Base<engine::Component>()
        .Field("_character", &T::_character, "the transform turned by a drag (the podium's model holder)")
        .Field("_rotationSpeed", &T::_rotationSpeed, "degrees per pixel per second of drag");
}
