#pragma once
// InfluenceReceiver<T>: one piece of state wanted by many requesters at once (the time scale, a
// character's immunity, an enemy's freeze, the loading overlay). Each requester ("controller")
// holds one value under a string id; the active controller is chosen by the replace rule, and the
// callbacks report the active value. When the active controller leaves, the others are compared
// again in the order they first asked, a tie going to the later one.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/NorvoDebugger.h"

namespace NorvoKit {

template <class T>
class InfluenceReceiver {
public:
    // True when newInfluence should win over oldInfluence.
    using ShouldReplace = std::function<bool(const T& newInfluence, const T& oldInfluence)>;
    using ActiveInfluenceUpdated = std::function<void(const T&)>;
    using ActiveControllerUpdated = std::function<void(const std::string&, const T&)>;
    using AllInfluencesCleared = std::function<void()>;

    // Each controller's value, in the order the controllers first asked.
    std::vector<std::pair<std::string, T>> controllerInfluences;
    // The active controller; empty when there is none.
    std::string activeControllerId;
    ShouldReplace shouldReplace;
    ActiveInfluenceUpdated onActiveInfluenceUpdated;
    ActiveControllerUpdated onActiveControllerUpdated;  // may be empty
    AllInfluencesCleared onAllInfluencesCleared;        // may be empty

    InfluenceReceiver(ShouldReplace replace, ActiveInfluenceUpdated activeInfluenceUpdated,
                      ActiveControllerUpdated activeControllerUpdated = {}, AllInfluencesCleared allCleared = {})
        : shouldReplace(std::move(replace)),
          onActiveInfluenceUpdated(std::move(activeInfluenceUpdated)),
          onActiveControllerUpdated(std::move(activeControllerUpdated)),
          onAllInfluencesCleared(std::move(allCleared)) {}

    // Stores the controller's value and elects it when it beats the active one.
    void SetInfluence(const std::string& controllerId, const T& influence) {
        if (controllerId.empty()) {
            NorvoDebugger::Log("Influence Reciever", "Controller ID can not be null or empty.",
                               NorvoDebugger::LogType::Error);
            return;
        }
        if (T* stored = Find(controllerId)) {
            *stored = influence;
        } else if (!spareIds_.empty()) {
            // A left controller's id string is reused: requesters that come and go every few
            // seconds (an enemy's immunity while it leaps) allocate nothing once warmed up.
            std::string id = std::move(spareIds_.back());
            spareIds_.pop_back();
            id.assign(controllerId);
            controllerInfluences.emplace_back(std::move(id), influence);
        } else {
            controllerInfluences.emplace_back(controllerId, influence);
        }
        // The active value is read after storing, so an active controller's new value is
        // compared with itself.
        if (!activeControllerId.empty()) {
            const T* active = Find(activeControllerId);
            if (active && !shouldReplace(influence, *active)) return;
        }
        if (controllerId != activeControllerId) {
            activeControllerId = controllerId;
            if (onActiveControllerUpdated) onActiveControllerUpdated(controllerId, influence);
        }
        if (onActiveInfluenceUpdated) onActiveInfluenceUpdated(influence);
    }

    // Drops the controller's value; re-elects when it was the active one.
    void RemoveInfluence(const std::string& controllerId) {
        auto it = Position(controllerId);
        if (it == controllerInfluences.end()) return;
        // Read before the entry goes: the caller may have passed the entry's own id.
        const bool wasActive = controllerId == activeControllerId;
        spareIds_.push_back(std::move(it->first));
        controllerInfluences.erase(it);
        if (!wasActive) return;
        if (controllerInfluences.empty()) {
            activeControllerId.clear();
            if (onAllInfluencesCleared) onAllInfluencesCleared();
            return;
        }
        size_t winner = 0;
        for (size_t i = 1; i < controllerInfluences.size(); ++i)
            if (!shouldReplace(controllerInfluences[winner].second, controllerInfluences[i].second)) winner = i;
        // Copies: a callback may change the receiver.
        const std::string id = controllerInfluences[winner].first;
        const T value = controllerInfluences[winner].second;
        activeControllerId = id;
        if (onActiveControllerUpdated) onActiveControllerUpdated(id, value);
        if (onActiveInfluenceUpdated) onActiveInfluenceUpdated(value);
    }

    // Drops every value and reports the receiver cleared, even when it was already empty.
    void RemoveAllInfluences() {
        for (auto& [id, value] : controllerInfluences) spareIds_.push_back(std::move(id));
        controllerInfluences.clear();
        activeControllerId.clear();
        if (onAllInfluencesCleared) onAllInfluencesCleared();
    }

    bool HasAnyInfluence() const { return !controllerInfluences.empty(); }
    bool IsActiveInfluence(std::string_view controllerId) const { return controllerId == activeControllerId; }

private:
    // Id strings of controllers that left, kept for the next ones.
    std::vector<std::string> spareIds_;

    typename std::vector<std::pair<std::string, T>>::iterator Position(const std::string& id) {
        for (auto it = controllerInfluences.begin(); it != controllerInfluences.end(); ++it)
            if (it->first == id) return it;
        return controllerInfluences.end();
    }
    T* Find(const std::string& id) {
        auto it = Position(id);
        return it == controllerInfluences.end() ? nullptr : &it->second;
    }
};

}  // namespace NorvoKit
