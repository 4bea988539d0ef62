#pragma once
// HomePetMoves: what a pet's home model does in its animation clips. The engine's clips carry
// timing and events, not keyframes, so the pets' home controller calls these moves from its
// clips' events (each with the clip's length as its argument): a hop for one flourish, a turn
// for the other, a pop when the model appears. Each move plays on game time on the model's body
// and ends back at the body's resting pose; a new move or switching the model off ends the one
// under way.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

class HomePetMoves : public engine::Component {
public:
    engine::Handle<engine::Transform> body;  // the part that moves; the object's first child when unset
    float hopHeight = 0.35f;                 // world units at the top of the hop
    float popStartScale = 0.4f;              // the pop grows the body from this share of its size

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Up and back down once over `seconds`.
    void Hop(float seconds);
    // One whole turn about the vertical axis over `seconds`.
    void Spin(float seconds);
    // Grows from popStartScale to full size over `seconds`, overshooting a little.
    void Pop(float seconds);
    // Back to the resting pose at once.
    void Rest();

    enum class Move { None, Hop, Spin, Pop };
    Move Current() const { return move_; }

private:
    void Begin(Move move, float seconds);
    void Apply(float t);
    Move move_ = Move::None;
    double start_ = 0;
    float duration_ = 0;
    bool rested_ = false;
    engine::Vector3 restPosition_{};
    engine::Vector3 restScale_{1, 1, 1};
    engine::Quaternion restRotation_ = engine::Quaternion::Identity();
};
