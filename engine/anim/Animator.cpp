#include "engine/anim/Animator.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SmallList.h"
#include "engine/data/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// The run's enabled animators, advanced together after Update and before LateUpdate so that
// parameters set in any Update take effect in the same frame.
class AnimatorService : public RuntimeService {
public:
    explicit AnimatorService(Runtime& runtime) {
        runtime.AddFrameHook(FramePhase::AfterUpdate, [this] { AdvanceAll(); });
    }

    void Add(Animator* a) {
        if (std::find(animators_.begin(), animators_.end(), Handle<Animator>(a)) == animators_.end())
            animators_.emplace_back(a);
    }
    void Remove(Animator* a) { std::erase(animators_, Handle<Animator>(a)); }

private:
    void AdvanceAll() {
        // A clip event may enable, disable or destroy animators: walk a snapshot, kept from frame
        // to frame so that taking it allocates nothing.
        snapshot_.assign(animators_.begin(), animators_.end());
        for (const Handle<Animator>& h : snapshot_) {
            Animator* a = h.Get();
            if (!a || !a->IsActiveAndEnabled()) continue;
            a->Advance(a->unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
        }
        std::erase_if(animators_, [](const Handle<Animator>& h) { return !h.Get(); });
    }

    std::vector<Handle<Animator>> animators_;
    std::vector<Handle<Animator>> snapshot_;
};

AnimatorService* Service(bool create) {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    return create ? &rt->GetService<AnimatorService>() : rt->FindService<AnimatorService>();
}

}  // namespace

void Animator::Awake() {
    runtime_.SetEventHandler([this](const AnimationEvent& e) { Dispatch(e); });
    runtime_.SetAvatar(avatar);
    // A controller given before creation (a builder that ran first) keeps the parameters set on it.
    if (!bound_) Bind();
}

void Animator::Bind() {
    bound_ = true;
    resolved_.clear();
    RuntimeAnimatorController* c = controller.Get();
    if (!c) {
        runtime_.SetController(nullptr);
        return;
    }
    if (auto o = c->Override()) runtime_.SetOverrideController(std::move(o));
    else runtime_.SetController(c->Controller());
    ResolveClipEvents();
}

void Animator::ResolveClipEvents() {
    if (!GetGameObject()) return;
    runtime_.ForEachClipEvent([this](const AnimationEvent& e) { Resolve(e.functionName); });
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* newController) {
    controller = Handle<RuntimeAnimatorController>(newController);
    Bind();
}

void Animator::SetAvatar(std::string newAvatar) {
    avatar = std::move(newAvatar);
    runtime_.SetAvatar(avatar);
}

void Animator::Advance(float deltaTime) {
    runtime_.SetSpeed(speed);
    runtime_.Update(deltaTime);
    if (speed <= 0 || !GetGameObject()) return;
    // The look-at pass: receivers on the object set this frame's look-at request.
    RefreshLookAtReceivers();
    if (lookAtReceivers_.empty()) return;
    // Copied: a receiver may add or remove components, which finds the receivers again.
    const SmallList<Handle<Component>, 8> receivers(lookAtReceivers_);
    for (const Handle<Component>& h : receivers)
        if (Component* c = h.Get(); c && c->IsActiveAndEnabled())
            for (int layer = 0; layer < std::max(1, LayerCount()); ++layer)
                dynamic_cast<AnimatorLookAtReceiver*>(c)->OnAnimatorLookAt(layer);
}

void Animator::RefreshLookAtReceivers() {
    const auto& components = GetGameObject()->Components();
    const int64_t last = components.empty() ? 0 : components.back()->InstanceId();
    if (components.size() == receiversComponentCount_ && last == receiversLastComponent_) return;
    receiversComponentCount_ = components.size();
    receiversLastComponent_ = last;
    lookAtReceivers_.clear();
    for (auto& c : components)
        if (!c->IsDestroyed() && dynamic_cast<AnimatorLookAtReceiver*>(c.get()))
            lookAtReceivers_.emplace_back(c.get());
}

const Animator::ResolvedEvent& Animator::Resolve(const std::string& functionName) {
    GameObject* object = GetGameObject();
    // Components added or removed since the names were resolved: resolve again.
    const auto& components = object->Components();
    const int64_t last = components.empty() ? 0 : components.back()->InstanceId();
    if (components.size() != resolvedComponentCount_ || last != resolvedLastComponent_) {
        resolved_.clear();
        resolvedComponentCount_ = components.size();
        resolvedLastComponent_ = last;
    }
    auto [it, added] = resolved_.try_emplace(functionName);
    if (!added) return it->second;
    for (auto& c : object->Components()) {
        if (c->IsDestroyed()) continue;
        const TypeInfo* type = c->Type();
        if (const MethodInfo* m = type ? type->FindMethod(functionName) : nullptr)
            it->second.calls.emplace_back(Handle<Component>(c.get()), m);
    }
    return it->second;
}

void Animator::Dispatch(const AnimationEvent& e) {
    GameObject* object = GetGameObject();
    if (!object) return;
    // Resolved once per name and binding; copied (on the stack for a few), as a method may add or
    // destroy components, which resolves the names again.
    const SmallList<std::pair<Handle<Component>, const MethodInfo*>, 8> calls(Resolve(e.functionName).calls);
    if (calls.empty()) {
        if (unanswered_.insert(e.functionName).second)
            Log::Warning(object->Name() + ": the animation event \"" + e.functionName +
                         "\" has no method of that name on the animated object");
        return;
    }
    for (auto& [h, m] : calls) {
        Component* c = h.Get();
        if (!c || c->IsDestroyed()) continue;
        Value argument;
        switch (m->argumentType) {
            case ValueType::None: break;
            case ValueType::Int: argument = e.intParameter; break;
            case ValueType::Float: argument = e.floatParameter; break;
            case ValueType::String: argument = e.stringParameter; break;
            default:
                if (unanswered_.insert(m->owner + "." + m->name).second)
                    Log::Warning(object->Name() + ": the animation event \"" + e.functionName + "\" cannot call " +
                                 m->owner + "." + m->name + ", which takes a " + ValueTypeName(m->argumentType));
                continue;
        }
        m->Invoke(c, argument);
    }
}

void Animator::OnEnable() {
    if (AnimatorService* s = Service(true)) s->Add(this);
}

void Animator::OnDisable() {
    if (AnimatorService* s = Service(false)) s->Remove(this);
    // The runtime alone: the event methods resolved for this object stay valid.
    if (!keepAnimatorStateOnDisable) runtime_.Rebind();
}

void Animator::OnDestroy() {
    if (AnimatorService* s = Service(false)) s->Remove(this);
}

}  // namespace engine

ENGINE_REGISTER(engine::Animator) {
    type.Name("Engine.Animator")
        .Base<engine::Component>()
        .Field("controller", &engine::Animator::controller, "controller or override asset path")
        .Field("avatar", &engine::Animator::avatar, "rig name for the presenter")
        .Field("speed", &engine::Animator::speed, "playback rate; 0 freezes")
        .Field("unscaledTime", &engine::Animator::unscaledTime, "advance by real time")
        .Field("keepAnimatorStateOnDisable", &engine::Animator::keepAnimatorStateOnDisable,
               "go on where it stopped when enabled again (off: start over from the default state)")
        .Method("Rebind", &engine::Animator::Rebind);
}
