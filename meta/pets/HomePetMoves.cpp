/*
 * Animates a child transform by working out its pose afresh each frame from a saved resting pose,
 * so errors do not add up from frame to frame. Hop, Spin and Pop all go through Begin, which saves
 * or restores that pose and stamps the start time. Update then turns the elapsed time into a share
 * of the move for Apply, and hands over to Rest once the share reaches 1.
 */
#include "meta/pets/HomePetMoves.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void HomePetMoves::Awake() {
    if (!body) {
        engine::Transform* t = GetTransform();
        if (t->ChildCount() > 0) body = engine::Handle<engine::Transform>(t->GetChild(0));
    }
}

void HomePetMoves::Begin(Move move, float seconds) {
    engine::Transform* b = body.Get();
    if (!b) return;
    // The resting pose is the body as the first move found it; a move cut short goes back to it.
    if (!rested_) {
        restPosition_ = b->LocalPosition();
        restScale_ = b->LocalScale();
        restRotation_ = b->LocalRotation();
        rested_ = true;
    } else {
        Rest();
    }
    // Set after the Rest above, which clears move_ to None and would otherwise cancel the new
    // move.
    move_ = move;
    start_ = engine::Time::TimeAsDouble();
    duration_ = std::max(seconds, 0.0f);
    // A length of zero or less ends at once, so Update never divides by a zero duration_.
    if (duration_ <= 0) Rest();
    else Apply(0);
}

void HomePetMoves::Hop(float seconds) { Begin(Move::Hop, seconds); }
void HomePetMoves::Spin(float seconds) { Begin(Move::Spin, seconds); }
void HomePetMoves::Pop(float seconds) { Begin(Move::Pop, seconds); }

void HomePetMoves::Rest() {
    move_ = Move::None;
    engine::Transform* b = body.Get();
    if (!b || !rested_) return;
    b->SetLocalPosition(restPosition_);
    b->SetLocalScale(restScale_);
    b->SetLocalRotation(restRotation_);
}

void HomePetMoves::Update() {
    if (move_ == Move::None) return;
    const float t = static_cast<float>((engine::Time::TimeAsDouble() - start_) / duration_);
    if (t >= 1) {
        Rest();
        return;
    }
    Apply(t);
}

void HomePetMoves::Apply(float t) {
    engine::Transform* b = body.Get();
    if (!b) return;
    constexpr float kPi = 3.14159265f;
    switch (move_) {
        case Move::Hop:
            // Half a sine wave: with hopHeight 0.35 the body is 0.25 up at t = 0.25, 0.35 at t =
            // 0.5 and back at 0 at t = 1.
            b->SetLocalPosition(restPosition_ + engine::Vector3{0, hopHeight * std::sin(kPi * t), 0});
            break;
        case Move::Spin:
            // Eased in and out, so the turn starts and settles softly.
            b->SetLocalRotation(engine::Quaternion::AngleAxis(360.0f * (0.5f - 0.5f * std::cos(kPi * t)), {0, 1, 0}) *
                                restRotation_);
            break;
        case Move::Pop: {
            // Out-back easing: past full size a little, then settling on it.
            const float u = t - 1;
            const float eased = 1 + 2.7f * u * u * u + 1.7f * u * u;
            // eased runs from 0 at t = 0 to 1 at t = 1, peaking near 1.1 at about t = 0.58. With
            // popStartScale 0.4 the body goes from 0.4 of its size through about 1.06 to 1.
            b->SetLocalScale(restScale_ * (popStartScale + (1 - popStartScale) * eased));
            break;
        }
        case Move::None: break;
    }
}

void HomePetMoves::OnDisable() { Rest(); }

ENGINE_REGISTER(HomePetMoves) {
    using T = HomePetMoves;
    type.Name("HomePetMoves")
        .Base<engine::Component>()
        .Field("body", &T::body, "the part that moves; the object's first child when empty")
        .Field("hopHeight", &T::hopHeight, "world units at the top of the hop")
        .Field("popStartScale", &T::popStartScale, "share of its size the body pops from")
        .Method("Hop", &T::Hop)
        .Method("Spin", &T::Spin)
        .Method("Pop", &T::Pop)
        .Method("Rest", &T::Rest);
}
