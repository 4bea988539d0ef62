#pragma once
// SpawningBehaviour: plays an enemy's spawn animation each time its health revives (a unit taken
// again from its pool), with its AI held off while it plays when asked; the animation's event 3
// ends it and, when asked and while the run is on, switches the AI back on. An enemy that comes
// from its pool alive is not revived, so it plays no spawn animation.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

class Enemy;
namespace NorvoKit {
class AnimationClipEventRedirector;
namespace AI {
class AIController;
}
}  // namespace NorvoKit

class SpawningBehaviour : public engine::Component {
public:
    engine::Handle<Enemy> enemy;
    engine::Handle<NorvoKit::AI::AIController> aiController;
    engine::Handle<engine::Animator> animator;
    engine::Handle<NorvoKit::AnimationClipEventRedirector> animationClipEventRedirector;
    std::string spawnBool = "IsSpawning";  // animator bool
    bool deactivateAiOnSpawn = false;
    bool setActiveAfterSpawnComplete = false;

    // Listens, for the component's whole life, to the health's revive and the clip event 3.
    void Awake() override;
    void OnDestroy() override;
    // The spawn animation starts (the AI off when asked).
    void Spawn();
    // The spawn animation is over (the AI on when asked and the run is on).
    void OnSpawnComplete();

private:
    engine::Handle<engine::Object> listenedHealth_;
    engine::ListenerId reviveListener_ = 0;
    engine::ListenerId completeListener_ = 0;
};
