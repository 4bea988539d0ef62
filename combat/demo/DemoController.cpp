/*
 * Runs the showcase from two ticks: the physics step turns and moves the body, while the frame
 * tick moves the camera and reads key presses. They share bStopMoving, which a strike or model
 * switch sets and the stopAttack routine clears, and dead, which halts both. A strike picks its
 * target at once, but the hit lands later, when a cue from the model's clip comes through
 * DealDamageComponent and finds that stored target. Camera cues take the same route and start a
 * tween that the frame tick advances.
 */
#include "combat/demo/DemoController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "kit/core/Yielders.h"

namespace {

// May be null, so callers test it before reading keys or axes.
const engine::Input* Keys() { return engine::EventSystem::GetInput(); }

// Testing for Key::None keeps a KeyTrigger whose name was not recognised from firing.
bool KeyDown(engine::Key key) {
    const engine::Input* in = Keys();
    return in && key != engine::Key::None && in->GetKeyDown(key);
}

// The key an engine name stands for ("Q", "Digit1", "Space"), or None.
engine::Key KeyByName(std::string_view name) {
    for (int k = 1; k < static_cast<int>(engine::Key::Count); ++k)
        if (engine::KeyName(static_cast<engine::Key>(k)) == name) return static_cast<engine::Key>(k);
    return engine::Key::None;
}

// The whole text must be one finite number, apart from spaces at either end: " 2.5 " passes,
// "2.5s" fails because parsing stops before the s. The isfinite test is needed since from_chars
// also accepts "inf" and "nan".
bool ParseFloat(std::string_view text, float& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

// Where a hit effect shows on a dummy: the centre of its collider, else 1 unit up.
engine::Vector3 HitPoint(engine::GameObject* dummy) {
    // Only the height comes from the collider, its local centre converted to world space; x and z
    // stay those of the dummy's own position.
    engine::Transform* t = dummy->GetTransform();
    if (auto* capsule = dummy->GetComponentInChildren<engine::CapsuleCollider>())
        return {t->Position().x, capsule->GetTransform()->TransformPoint(capsule->center).y, t->Position().z};
    if (auto* collider = dummy->GetComponentInChildren<engine::Collider>())
        return {t->Position().x, collider->GetTransform()->TransformPoint(collider->center).y, t->Position().z};
    return t->Position() + engine::Vector3{0, 1, 0};
}

}  // namespace

// ---- The controller ----------------------------------------------------------------------------

void DemoController::Awake() {
    body_ = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    for (KeyTrigger& k : keyTriggerList) {
        k.resolved = KeyByName(k.key);
        if (k.resolved == engine::Key::None)
            engine::Log::Error(GetGameObject()->Name() + ": key \"" + k.key + "\" of trigger \"" + k.triggerName +
                               "\" is not a key the game reads; it does nothing.");
    }
}

// Moving by zero keeps the authored currentChar, but still hides the other models and binds the
// animator.
void DemoController::Start() { setCharacter(0); }

// The zero vector stands for "not set", so a temporary placement of exactly (0, 0) reads as
// camPosition.
engine::Vector2 DemoController::CurCamPosition() const {
    return tempCamPosition.Magnitude() != 0 ? tempCamPosition : camPosition;
}

void DemoController::setCharacter(int i) {
    const int count = static_cast<int>(characters.size());
    if (count == 0) return;
    // The second modulo handles C++'s negative remainders: with 3 models, stepping -1 from 0 gives
    // -1, then 2, so the last model shows. An authored index past the end is wrapped too.
    currentChar = ((currentChar + i) % count + count) % count;
    for (int c = 0; c < count; ++c)
        if (engine::GameObject* o = characters[static_cast<size_t>(c)].Get()) o->SetActive(c == currentChar);
    engine::GameObject* shown = characters[static_cast<size_t>(currentChar)].Get();
    if (engine::Text* t = nameText.Get(); t && shown) t->SetText(shown->Name());
    // Bound again after each switch, because speed and triggers must go to the model now shown.
    animator = engine::Handle<engine::Animator>(GetGameObject()->GetComponentInChildren<engine::Animator>());
}

void DemoController::FixedUpdate() {
    engine::Animator* a = animator.Get();
    if (dead || !a) return;
    const engine::Input* in = Keys();
    horizontal = in ? in->GetAxis(engine::InputAxis::Horizontal) : 0;
    vertical = in ? in->GetAxis(engine::InputAxis::Vertical) : 0;
    engine::Vector3 direction{horizontal, 0, vertical};
    // Caps diagonals: (1, 1) would otherwise have a squared length of 2 and walk faster than a
    // single axis.
    if (direction.SqrMagnitude() > 1) direction = direction.Normalized();
    // The squared length makes partial input gentler: 0.5 on one axis gives 0.25, which at
    // walkspeed 5 is 1.25 units per second. The animator's "Speed" gets the same 0 to 1 value.
    const float speed = bStopMoving ? 0 : direction.SqrMagnitude();
    engine::Transform* t = GetTransform();
    // Turning is limited per step: 1000 degrees per second over a 0.02 s step is at most 20
    // degrees. Zero input is skipped, as it has no direction to look along.
    if (direction.SqrMagnitude() > 0 && !bStopMoving)
        t->SetRotation(engine::Quaternion::RotateTowards(t->Rotation(), engine::Quaternion::LookRotation(direction.Normalized()),
                                                         rotationDegreePerSecond * engine::Time::FixedDeltaTime()));
    if (engine::Rigidbody* rb = body_.Get()) {
        // Moves along the current facing, not the input, so the character curves while it is still
        // turning. The body's vertical velocity is kept so that falling goes on.
        const engine::Vector3 v = t->Forward() * (speed * walkspeed);
        rb->SetVelocity({v.x, rb->Velocity().y, v.z});
    }
    a->SetFloat("Speed", speed);
}

void DemoController::Update() {
    // Runs before the camera is placed, so the placement below uses this frame's tween value.
    AdvanceCameraTween(engine::Time::DeltaTime());
    if (dead) return;
    if (engine::Transform* cam = gamecam.Get()) {
        const engine::Vector2 c = CurCamPosition();
        // The offset is along world axes: the default (9, 7) puts the camera 9 up and 7 back on z,
        // and it does not swing round as the character turns.
        cam->SetPosition(GetTransform()->Position() + engine::Vector3{0, c.x, -c.y});
    }
    const engine::Input* in = Keys();
    const bool fire = KeyDown(engine::Key::LeftControl) || KeyDown(engine::Key::RightControl);
    // Control is accepted even during a hold, Space is not. Strike sets bStopMoving at once, so
    // once one key has struck, the triggers in the loop below are skipped for this frame.
    if (fire || (KeyDown(engine::Key::Space) && !bStopMoving)) Strike("Attack", true);
    for (const KeyTrigger& k : keyTriggerList)
        if (!bStopMoving && KeyDown(k.resolved)) Strike(k.triggerName, k.isAttack);
    if (engine::Animator* a = animator.Get(); a && ContainsParam(a, "isAttacking")) a->SetBool("isAttacking", bStopMoving);
    if (KeyDown(engine::Key::Left) || KeyDown(engine::Key::Right)) {
        // If both arrows go down in the same frame, left wins.
        setCharacter(KeyDown(engine::Key::Left) ? -1 : 1);
        bStopMoving = true;
        StartRoutine(stopAttack(kStrikeHold));
    }
    if (in && KeyDown(engine::Key::M)) StartRoutine(selfdestruct());
}

// The target is chosen now, while DealDamage reads it when the clip's cue arrives, so both must
// use the same `target` field.
void DemoController::Strike(const std::string& trigger, bool attack) {
    bStopMoving = true;
    SetTriggerIfPresent(trigger);
    StartRoutine(stopAttack(kStrikeHold));
    if (attack) tryDamageTarget();
}

void DemoController::SetTriggerIfPresent(const std::string& name) {
    engine::Animator* a = animator.Get();
    if (a && ContainsParam(a, name)) a->SetTrigger(name);
}

// Only releases the hold; the caller sets bStopMoving before starting it.
engine::Routine DemoController::stopAttack(float length) {
    co_await NorvoKit::Yielders::GetWaitForSeconds(length);
    bStopMoving = false;
}

void DemoController::tryDamageTarget() {
    // Cleared first, so a strike with nobody in reach leaves no old target for the hit cue to
    // find.
    target.Reset();
    const engine::Vector3 at = GetTransform()->Position();
    // Starting from the limit makes one comparison test both reach and nearness. With 2.5, dummies
    // at 2 and 1.2 leave the second chosen; one at exactly 2.5 is out of reach, and on a tie the
    // earlier in the list stays.
    float best = minAttackDistance;
    for (const auto& h : targets) {
        engine::GameObject* dummy = h.Get();
        if (!dummy || !dummy->ActiveInHierarchy()) continue;
        engine::Vector3 to = dummy->GetTransform()->Position() - at;
        // Height is ignored, so distance and turning are measured on the ground plane.
        to.y = 0;
        const float d = to.Magnitude();
        if (d < best) {
            best = d;
            target = h;
        }
    }
    engine::GameObject* chosen = target.Get();
    if (!chosen) return;
    engine::Vector3 to = chosen->GetTransform()->Position() - at;
    to.y = 0;
    // Standing on the dummy's spot leaves no direction to face, so the current rotation is kept.
    if (to.SqrMagnitude() > 1e-8f) GetTransform()->SetRotation(engine::Quaternion::LookRotation(to.Normalized()));
}

// Does nothing without a target. A null `comp` or an empty hitFX only drops the effect; the dummy
// still reacts.
void DemoController::DealDamage(DealDamageComponent* comp) {
    engine::GameObject* dummy = target.Get();
    if (!dummy) return;
    if (engine::Animator* a = dummy->GetComponentInChildren<engine::Animator>(); a && ContainsParam(a, "Hit")) a->SetTrigger("Hit");
    const engine::Template* fx = comp ? comp->hitFX.Get() : nullptr;
    engine::GameObject* spark = fx ? engine::Instantiate(fx, HitPoint(dummy), engine::Quaternion::Identity()) : nullptr;
    // The effect goes once it has played out, so a long session does not pile them up.
    if (engine::ParticleSystem* ps = spark ? spark->GetComponentInChildren<engine::ParticleSystem>() : nullptr)
        ps->stopped.AddListener([h = engine::Handle<engine::GameObject>(spark)] {
            // The handle is resolved when the particles stop, since the effect may already be gone
            // by then.
            if (engine::GameObject* o = h.Get()) engine::World::Current()->Destroy(o);
        });
}

// Splits on the bars, and the last piece is always the duration: "3|5|2" gives 3, 5, 2, a move to
// height 3 and distance 5 over 2 seconds. Validation comes before tween_ is touched, so bad data
// leaves a running move alone.
void DemoController::TweenCamera(const std::string& data) {
    std::vector<float> values;
    size_t from = 0;
    bool ok = true;
    while (ok) {
        const size_t bar = data.find('|', from);
        float v = 0;
        ok = ParseFloat(std::string_view(data).substr(from, bar == std::string::npos ? std::string::npos : bar - from), v);
        values.push_back(v);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    // The loop pushes at least one value, so back() is valid here even for empty text, which fails
    // to parse. A duration of zero is allowed.
    if (!ok || (values.size() != 1 && values.size() != 3) || values.back() < 0) {
        engine::Log::Error(GetGameObject()->Name() + ": camera move \"" + data +
                           "\" is neither \"seconds\" nor \"height|distance|seconds\"; the camera stays.");
        return;
    }
    // A new move replaces one still under way.
    tween_.running = true;
    tween_.elapsed = 0;
    tween_.duration = values.back();
    if (values.size() == 1) {
        tween_.from = tempCamPosition;
        tween_.to = camPosition;
        tween_.clearAtEnd = true;
    } else {
        tween_.from = camPosition;
        tween_.to = {values[0], values[1]};
        tween_.clearAtEnd = false;
    }
}

void DemoController::AdvanceCameraTween(float dt) {
    if (!tween_.running) return;
    tween_.elapsed += dt;
    // For a duration of 2 with 0.5 elapsed, f is 0.25, so a height going from 9 to 3 stands at
    // 7.5. A zero duration skips the division and jumps straight to the end.
    const float f = tween_.duration > 0 ? std::clamp(tween_.elapsed / tween_.duration, 0.0f, 1.0f) : 1.0f;
    tempCamPosition = tween_.from + (tween_.to - tween_.from) * f;
    if (tween_.elapsed < tween_.duration) return;
    tween_.running = false;
    // Back to "not set", so CurCamPosition reads camPosition again.
    if (tween_.clearAtEnd) tempCamPosition = {};
}

engine::Routine DemoController::selfdestruct() {
    SetTriggerIfPresent("isDead");
    // The body must be stopped here, because FixedUpdate no longer writes its velocity once dead
    // is set.
    if (engine::Rigidbody* rb = body_.Get()) rb->SetVelocity(engine::Vector3::Zero());
    dead = true;
    co_await NorvoKit::Yielders::GetWaitForSeconds(kDeathWait);
    // A key still held from before does not count: wait for a fresh press.
    co_await engine::WaitUntil([] {
        const engine::Input* in = Keys();
        if (!in) return false;
        for (int k = 1; k < static_cast<int>(engine::Key::Count); ++k)
            if (in->GetKeyDown(static_cast<engine::Key>(k))) return true;
        return false;
    });
    const engine::Scene scene = engine::SceneManager::GetActiveScene();
    // A negative build index cannot be loaded by number, so the scene is loaded by a file path
    // built from its name.
    if (scene.buildIndex >= 0) engine::SceneManager::LoadScene(scene.buildIndex);
    else engine::SceneManager::LoadSceneFile("scenes/" + scene.name + ".scene.json");
}

bool DemoController::ContainsParam(const engine::Animator* animator, std::string_view name) {
    return animator && animator->HasParameter(name);
}

// ---- Cue forwarding ----------------------------------------------------------------------------

DemoController* DealDamageComponent::Controller() const {
    // Looks at the direct parent only; a model without one, or whose parent has no DemoController,
    // has its cues ignored.
    engine::Transform* parent = GetTransform()->Parent();
    return parent ? parent->GetGameObject()->GetComponent<DemoController>() : nullptr;
}

void DealDamageComponent::DealDamage() {
    if (DemoController* c = Controller()) c->DealDamage(this);
}

void DealDamageComponent::TweenCamera(std::string data) {
    if (DemoController* c = Controller()) c->TweenCamera(data);
}

// ---- Animation button --------------------------------------------------------------------------

void AnimationButton::Awake() { button_ = engine::Handle<engine::Button>(GetComponent<engine::Button>()); }

// The id is kept because the listener captures `this` and OnDestroy must remove it before the
// component goes.
void AnimationButton::Start() {
    if (engine::Button* b = button_.Get()) click_ = b->onClick.AddListener([this] { OnClick(); });
}

void AnimationButton::OnDestroy() {
    if (engine::Button* b = button_.Get(); b && click_) b->onClick.RemoveListener(click_);
}

void AnimationButton::OnClick() {
    engine::Animator* a = _animator.Get();
    if (!a) return;
    // The reset comes before the new value is set, or it would wipe it. Int and Bool parameters
    // are left as they are.
    for (const engine::AnimatorParameter& p : a->Runtime().Parameters()) {
        if (p.type == engine::AnimatorParameterType::Float) a->SetFloat(p.name, 0);
        else if (p.type == engine::AnimatorParameterType::Trigger) a->ResetTrigger(p.name);
    }
    // With _type Int or Bool nothing is set, though the reset above has still happened.
    if (_type == ParameterType::Float) a->SetFloat(_name, _value);
    else if (_type == ParameterType::Trigger) a->SetTrigger(_name);
}

// ---- Look-at test ------------------------------------------------------------------------------

void CharacterLookAtTest::Update() {
    NorvoKit::RigidCharacterMotor* m = motor.Get();
    if (!m) return;
    const float distance = (m->GetTransform()->Position() - GetTransform()->Position()).Magnitude();
    // The look type is switched only on crossing the range, with isLooking remembering the side,
    // while the look point is passed on each frame in range. A distance of exactly lookAtDistance
    // counts as near.
    if (distance <= lookAtDistance) {
        if (!isLooking) {
            m->SetLookType(NorvoKit::CharacterMotor::LookType::TargetPoint);
            isLooking = true;
        }
        m->LookAtFixedPoint(GetTransform());
    } else if (isLooking) {
        m->SetLookType(NorvoKit::CharacterMotor::LookType::MovementDirection);
        isLooking = false;
    }
}

// ---- Registration ------------------------------------------------------------------------------

ENGINE_REGISTER(KeyTrigger) {
    // `resolved` is not registered, since Awake works it out from `key`.
    type.Name("KeyTrigger")
        .Field("key", &KeyTrigger::key, "the key's name: \"Q\", \"Digit1\", \"Space\"")
        .Field("triggerName", &KeyTrigger::triggerName, "the animator trigger it fires")
        .Field("isAttack", &KeyTrigger::isAttack, "also strikes the nearest dummy");
}

ENGINE_REGISTER(DemoController) {
    using T = DemoController;
    // The hold, death and temporary camera state stay unregistered: they are worked out during
    // play.
    type.Name("DemoController")
        .Base<engine::Component>()
        .Field("walkspeed", &T::walkspeed, "units per second at full input")
        .Field("rotationDegreePerSecond", &T::rotationDegreePerSecond, "turn speed")
        .Field("gamecam", &T::gamecam, "the camera object placed behind the character")
        .Field("camPosition", &T::camPosition, "camera height and distance behind the character")
        .Field("characters", &T::characters, "the models, one shown at a time")
        .Field("currentChar", &T::currentChar, "the model shown first")
        .Field("targets", &T::targets, "the dummies")
        .Field("minAttackDistance", &T::minAttackDistance, "a dummy nearer than this can be struck")
        .Field("nameText", &T::nameText, "optional label of the shown model")
        .Field("keyTriggerList", &T::keyTriggerList, "keys firing animator triggers")
        .Method("setCharacter", &T::setCharacter)
        .Method("TweenCamera", &T::TweenCamera);
}

ENGINE_REGISTER(DealDamageComponent) {
    using T = DealDamageComponent;
    type.Name("DealDamageComponent")
        .Base<engine::Component>()
        .Field("hitFX", &T::hitFX, "effect spawned on a struck dummy")
        .Method("DealDamage", &T::DealDamage)
        .Method("TweenCamera", &T::TweenCamera);
}

ENGINE_REGISTER(AnimationButton) {
    using T = AnimationButton;
    // The numbers must match ParameterType's own values, which have gaps.
    engine::Registry::DefineEnum<AnimationButton::ParameterType>(
        "AnimationButton.ParameterType", {{"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9}});
    type.Name("AnimationButton")
        .Base<engine::Component>()
        .Field("_animator", &T::_animator, "the animator it drives")
        .Field("_name", &T::_name, "the parameter it sets")
        .Field("_type", &T::_type, "Float or Trigger; other kinds do nothing")
        .Field("_value", &T::_value, "the float's value")
        .Method("OnClick", &T::OnClick);
}

ENGINE_REGISTER(CharacterLookAtTest) {
    using T = CharacterLookAtTest;
    type.Name("CharacterLookAtTest")
        .Base<engine::Component>()
        .Field("motor", &T::motor, "the motor that turns to look")
        .Field("lookAtDistance", &T::lookAtDistance, "units within which it looks")
        .Field("isLooking", &T::isLooking, "looking now");
}
