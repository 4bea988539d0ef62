/*
 * Lends out copies per template and takes them back. Take records each copy in thrown_ with the
 * index of its Kind, and Give uses that record to find the list the copy returns to. Entries of
 * kinds_ are only appended, so a stored index stays right for the life of the service.
 */
#include "level/enemies/projectiles/ThrownProjectiles.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"

ThrownProjectiles::Kind& ThrownProjectiles::KindOf(const engine::Template* projectile) {
    for (Kind& k : kinds_)
        if (k.projectile.Get() == projectile) return k;
    kinds_.push_back(Kind{engine::Handle<engine::Template>(projectile), {}});
    return kinds_.back();
}

engine::GameObject* ThrownProjectiles::Take(const engine::Template* projectile, engine::Vector3 position) {
    if (!projectile) return nullptr;
    Kind& kind = KindOf(projectile);
    // Kept as an index because a later push_back in KindOf can move the Kinds and leave a
    // reference dangling; for the third entry it is 2.
    const size_t index = static_cast<size_t>(&kind - kinds_.data());
    engine::GameObject* copy = nullptr;
    // Newest first: with a live copy A and then a dead B kept, B is popped and dropped, then A is
    // popped and used.
    while (!kind.kept.empty() && !copy) {
        engine::GameObject* kept = kind.kept.back().Get();
        kind.kept.pop_back();
        if (kept && !kept->IsDestroyed()) copy = kept;  // those gone with their scene are dropped
    }
    if (copy) {
        // Placed before it is switched on, as a new copy is placed before it wakes.
        copy->GetTransform()->SetPosition(position);
        copy->GetTransform()->SetRotation(engine::Quaternion::Identity());
        copy->SetActive(true);
    } else {
        copy = engine::Instantiate(projectile, position, engine::Quaternion::Identity());
        if (!copy) return nullptr;
    }
    // A copy that went with its scene while in flight never comes back: forget it.
    std::erase_if(thrown_, [](const Thrown& t) { return !t.copy.Get(); });
    thrown_.push_back(Thrown{engine::Handle<engine::GameObject>(copy), index});
    return copy;
}

void ThrownProjectiles::Give(engine::GameObject* copy) {
    engine::World* world = engine::World::Current();
    if (!copy || !world || copy->IsDestroyed()) return;
    for (size_t i = 0; i < thrown_.size(); ++i) {
        if (thrown_[i].copy.Get() != copy) continue;
        // Read before the last record overwrites this slot; the order of thrown_ carries no
        // meaning.
        const size_t kind = thrown_[i].kind;
        thrown_[i] = thrown_.back();
        thrown_.pop_back();
        copy->SetActive(false);
        kinds_[kind].kept.push_back(engine::Handle<engine::GameObject>(copy));
        return;
    }
    // A second Give of the same copy finds no record and ends here too, so give a copy back once
    // per Take.
    world->Destroy(copy);
}

int ThrownProjectiles::KeptOf(const engine::Template* projectile) const {
    int kept = 0;
    // Counted one by one, since copies lost with their scene stay in the list until Take pops
    // them.
    for (const Kind& k : kinds_)
        if (k.projectile.Get() == projectile)
            for (const auto& copy : k.kept)
                if (engine::GameObject* o = copy.Get(); o && !o->IsDestroyed()) ++kept;
    return kept;
}
