#pragma once
// SceneList: every component of one type in the loaded scenes, active or not, in scene order, as
// the bot keeps it between its looks. A look at the whole scene walks every object and casts
// every component; the bot looks many times a second, so it walks the scene again only when the
// world holds a different number of scene objects or the process a different number of live
// objects (something was made or destroyed: a scene load, a pool growing, a popup placed from a
// template, a component added), when another scene became the active one, or after
// `refreshFrames` frames in any case. Between walks the kept handles are read: one destroyed
// since reads null and is skipped.
//
// Active() gives what a scene walk over active objects would give, in the same order, as long
// as the list is fresh.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace bot {

template <class T>
class SceneList {
public:
    explicit SceneList(int64_t refreshFrames = 600) : refreshFrames_(refreshFrames) {}

    // The components whose objects are active in the hierarchy now, in scene order.
    // Valid until the next call.
    const std::vector<T*>& Active(const engine::World& world, int64_t frame) {
        Refresh(world, frame);
        active_.clear();
        for (const engine::Handle<T>& h : all_)
            if (T* c = Live(h)) active_.push_back(c);
        return active_;
    }
    // The first of them, or null.
    T* FirstActive(const engine::World& world, int64_t frame) {
        Refresh(world, frame);
        for (const engine::Handle<T>& h : all_)
            if (T* c = Live(h)) return c;
        return nullptr;
    }
    // Forgets what was found: the next look walks the scene.
    void Clear() {
        all_.clear();
        objects_ = kNever;
    }

private:
    static constexpr size_t kNever = static_cast<size_t>(-1);

    static T* Live(const engine::Handle<T>& h) {
        T* c = h.Get();
        if (!c || c->IsDestroyed()) return nullptr;
        const engine::GameObject* o = c->GetGameObject();
        return !o->IsDestroyed() && o->ActiveInHierarchy() ? c : nullptr;
    }

    void Refresh(const engine::World& world, int64_t frame) {
        if (objects_ == world.ObjectCount() && live_ == engine::Object::LiveCount() && scene_ == world.ActiveSceneId() &&
            frame >= madeAt_ && frame - madeAt_ < refreshFrames_)
            return;
        objects_ = world.ObjectCount();
        live_ = engine::Object::LiveCount();
        scene_ = world.ActiveSceneId();
        madeAt_ = frame;
        all_.clear();
        for (T* c : world.FindObjectsOfType<T>(true)) all_.emplace_back(c);
    }

    int64_t refreshFrames_;
    std::vector<engine::Handle<T>> all_;
    std::vector<T*> active_;
    size_t objects_ = kNever;
    size_t live_ = kNever;
    int scene_ = -1;
    int64_t madeAt_ = 0;
};

}  // namespace bot
