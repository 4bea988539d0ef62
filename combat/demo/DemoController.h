#pragma once
// The character showcase, a developer scene apart from the game: walk the hero models around
// with the keyboard, play their animations, strike the dummies nearby and move the camera.
//
// DemoController holds the set of models (one shown at a time) and drives the shown one from the
// keys: WASD or the arrows walk, Left Control ("Fire1") or Space ("Jump") strike, each KeyTrigger
// fires its animator trigger, the left and right arrow keys step through the models, M plays the
// death and any key afterwards starts the scene again. DealDamageComponent sits on each model
// and forwards its clips' cues (the hit, camera moves) to the controller. AnimationButton sets
// one animator parameter from a UI button; CharacterLookAtTest turns a motor to look at its
// object while the motor is near.

#include <string>
#include <vector>

#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/data/Resources.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class DealDamageComponent;

// A key that fires an animator trigger on the shown model; an attack also strikes.
struct KeyTrigger {
    std::string key;  // the key's name as the engine prints it: "Q", "Digit1", "Space"
    std::string triggerName;
    bool isAttack = false;

    engine::Key resolved = engine::Key::None;  // looked up once, at creation
};

class DemoController : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;  // the shown model's
    float walkspeed = 5;
    float horizontal = 0;
    float vertical = 0;
    float rotationDegreePerSecond = 1000;
    engine::Handle<engine::Transform> gamecam;
    engine::Vector2 camPosition{9, 7};  // camera height and distance behind the character
    engine::Vector2 tempCamPosition;    // a temporary placement; zero when not in use
    bool dead = false;
    std::vector<engine::Handle<engine::GameObject>> characters;
    int currentChar = 0;
    std::vector<engine::Handle<engine::GameObject>> targets;  // the dummies
    float minAttackDistance = 2.5f;
    engine::Handle<engine::Text> nameText;  // optional
    std::vector<KeyTrigger> keyTriggerList;
    bool bStopMoving = false;
    engine::Handle<engine::GameObject> target;  // the dummy being struck

    // Seconds a strike or a model switch holds the character still.
    static constexpr float kStrikeHold = 1;
    // Seconds after the death before a key starts the scene again.
    static constexpr float kDeathWait = 3;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // The camera placement in use: the temporary one while it is set, else camPosition.
    engine::Vector2 CurCamPosition() const;
    // Moves `i` models on (negative: back), wrapping past either end; shows only that model.
    void setCharacter(int i);
    // Lets the character move again after `length` seconds of game time.
    engine::Routine stopAttack(float length);
    // Picks the nearest dummy closer than minAttackDistance and turns to it.
    void tryDamageTarget();
    // The hit cue: the chosen dummy plays "Hit" and the model's hit effect appears on it.
    void DealDamage(DealDamageComponent* comp);
    // "d": back from the temporary placement to camPosition over d seconds. "x|y|d": from
    // camPosition to (x, y) over d seconds. Anything else is logged and ignored.
    void TweenCamera(const std::string& data);
    // Plays the death, then waits for a key to start the scene again.
    engine::Routine selfdestruct();
    static bool ContainsParam(const engine::Animator* animator, std::string_view name);

private:
    void Strike(const std::string& trigger, bool attack);
    void SetTriggerIfPresent(const std::string& name);
    void AdvanceCameraTween(float dt);

    engine::Handle<engine::Rigidbody> body_;
    // The camera move under way.
    struct CameraTween {
        bool running = false;
        engine::Vector2 from, to;
        float duration = 0, elapsed = 0;
        bool clearAtEnd = false;  // back to camPosition: the temporary placement goes
    } tween_;
};

// On a showcase model: its clips' cues go to the controller on the model's parent.
class DealDamageComponent : public engine::Component {
public:
    engine::Handle<engine::Template> hitFX;  // spawned on the struck dummy

    void DealDamage();
    void TweenCamera(std::string data);

private:
    DemoController* Controller() const;
};

// A UI button that sets one parameter of an animator, after putting every float back to 0 and
// every trigger down.
class AnimationButton : public engine::Component {
public:
    enum class ParameterType : int { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

    engine::Handle<engine::Animator> _animator;
    std::string _name;
    ParameterType _type = ParameterType::Trigger;  // float and trigger act; others do nothing
    float _value = 0;

    engine::Button* Button() const { return button_.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnClick();

private:
    engine::Handle<engine::Button> button_;
    engine::ListenerId click_ = 0;
};

// Turns the motor to look at this object while the motor is within lookAtDistance of it.
class CharacterLookAtTest : public engine::Component {
public:
    engine::Handle<NorvoKit::RigidCharacterMotor> motor;
    float lookAtDistance = 5;
    bool isLooking = false;

    void Update() override;
};
