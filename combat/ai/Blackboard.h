#pragma once
// Blackboards: the AI's notes about the scene (the target a seek found, a point to walk to),
// kept by string id. The controller has one global blackboard and every state a local one that
// is cleared whenever the state ends; a Plate names an entry and which board holds it.

#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace NorvoKit::AI {

class Blackboard {
public:
    // Stores `go` under `id`, replacing what was there.
    void AddMember(const std::string& id, engine::GameObject* go) { membersDic[id] = engine::Handle<engine::GameObject>(go); }
    // Forgets `id`; an absent id is ignored.
    void RemoveMember(const std::string& id) { membersDic.erase(id); }
    // The object under `id`, or null when absent or destroyed since.
    engine::GameObject* GetMember(const std::string& id) const {
        auto it = membersDic.find(id);
        return it == membersDic.end() ? nullptr : it->second.Get();
    }
    void ClearAllMembers() { membersDic.clear(); }
    size_t Count() const { return membersDic.size(); }

    // Held through handles: a noted object may be destroyed while the note stays.
    std::unordered_map<std::string, engine::Handle<engine::GameObject>> membersDic;
};

enum class PlateType {
    Global = 0,  // the controller's blackboard
    Local = 1,   // the given state's blackboard
};

// The key of a blackboard entry, authored on behaviours that read or write the boards.
struct Plate {
    PlateType plateType = PlateType::Global;
    std::string id;

    PlateType Type() const { return plateType; }
    const std::string& ID() const { return id; }
};

}  // namespace NorvoKit::AI
