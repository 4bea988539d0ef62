#pragma once
// Characters with a health component built from inline JSON templates, in a headless run with
// the kit's state put back to a fresh launch.

#include <string>
#include <vector>

#include "combat/health/Healthbar.h"
#include "combat/health/HealthyTarget.h"
#include "engine/data/Resources.h"
#include "tests/kit/core/KitFixture.h"

namespace gametest {

class HealthTest : public kittest::KitTest {
protected:
    // Spawns a character whose root carries `components` (a JSON list without brackets) and
    // `children`, then runs its first frame.
    template <class T = NorvoKit::Healthy>
    T* Spawn(const std::string& components, const std::string& children = "", int layer = 0) {
        const std::string name = "Character" + std::to_string(++spawned_);
        rt.WriteResource(name + ".template.json", R"({"root": {"name": ")" + name + R"(", "layer": )" +
                                                      std::to_string(layer) + R"(, "components": [)" + components +
                                                      R"(], "children": [)" + children + "]}}");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(name));
        rt.Frames(1);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Records the health's events in order.
    void Record(NorvoKit::Healthy* h) {
        h->OnHit.AddListener([this](float d) { events.push_back("hit " + std::to_string(static_cast<int>(d))); });
        h->OnHeal.AddListener([this](int a) { events.push_back("heal " + std::to_string(a)); });
        h->OnDeath.AddListener([this] { events.push_back("death"); });
        h->OnDeathAnimation.AddListener([this](bool c) { events.push_back(c ? "death animation critical" : "death animation"); });
        h->OnImmediateDeathAnimation.AddListener([this] { events.push_back("silent death"); });
        h->OnRevive.AddListener([this] { events.push_back("revive"); });
    }
    std::vector<std::string> events;

private:
    int spawned_ = 0;
};

}  // namespace gametest
