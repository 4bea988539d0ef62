/*
 * Brings a chosen spawn point to the middle by moving the parent of all the points. Awake records
 * the middle, switches the points off and picks the current one. TranslateToPoint checks the index
 * and starts Slide, which re-centres the parent on the chosen point and eases it back to the
 * middle. The unselected list carries points awaiting switch-off from an interrupted slide to the
 * next.
 */
#include "level/run/SpawnPointTranslater.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/tween/MotionEquations.h"

// Ignores an index out of range or a point that is gone, so Awake can pass its fallback index 0
// even when the list is empty.
void SpawnPointTranslater::SetPointActive(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(spawnPoints.size())) return;
    if (engine::Transform* p = spawnPoints[static_cast<size_t>(index)].Get()) p->GetGameObject()->SetActive(on);
}

void SpawnPointTranslater::Awake() {
    // Taken once, before any slide moves the translater; each slide ends at this position.
    midPoint = GetTransform()->Position();
    spawnPointsPosDic.clear();
    PosspawnPointsDic.clear();
    int current = -1;
    int nearest = -1;
    float nearestDistance = 0;
    for (size_t i = 0; i < spawnPoints.size(); ++i) {
        engine::Transform* p = spawnPoints[i].Get();
        if (!p) continue;
        const int index = static_cast<int>(i);
        p->GetGameObject()->SetActive(false);
        const engine::Vector3 pos = p->Position();
        spawnPointsPosDic[index] = pos;
        auto same = std::find_if(PosspawnPointsDic.begin(), PosspawnPointsDic.end(),
                                 [&](const auto& entry) { return entry.first == pos; });
        if (same != PosspawnPointsDic.end()) {
            engine::Log::Warning(GetGameObject()->Name() + ": spawn points " + std::to_string(same->second) + " and " +
                                 std::to_string(index) + " share a position; point " + std::to_string(same->second) +
                                 " keeps it");
            // A point sharing a position is left out of the choice below, so the earlier index
            // stands for both. It is already switched off and in spawnPointsPosDic.
            continue;
        }
        PosspawnPointsDic.emplace_back(pos, index);
        if (pos == midPoint && current < 0) current = index;
        const float d = (pos - midPoint).SqrMagnitude();
        // The strict comparison keeps the first of equals: squared distances 9, 4 and 4 make index
        // 1 the nearest.
        if (nearest < 0 || d < nearestDistance) {
            nearest = index;
            nearestDistance = d;
        }
    }
    // No point sits at the middle: the nearest one is current (the first on a tie).
    curPointIndex = current >= 0 ? current : std::max(nearest, 0);
    prevPointIndex = curPointIndex;
    SetPointActive(curPointIndex, true);
}

// A bad index is refused before the running slide is touched, so that slide carries on.
void SpawnPointTranslater::TranslateToPoint(int index) {
    if (index < 0 || index >= static_cast<int>(spawnPoints.size()) || !spawnPoints[static_cast<size_t>(index)]) {
        engine::Log::Error(GetGameObject()->Name() + ": no spawn point " + std::to_string(index));
        return;
    }
    if (slideRoutine.IsValid()) StopRoutine(slideRoutine);
    slideRoutine = StartRoutine(Slide(index));
}

engine::Routine SpawnPointTranslater::Slide(int index) {
    engine::Transform* self = GetTransform();
    // Move the translater under the chosen point while the points keep their places.
    std::vector<engine::Transform*> points;
    for (const auto& h : spawnPoints)
        if (engine::Transform* p = h.Get()) points.push_back(p);
    // Children follow their parent, so they are detached while it jumps. With the middle at x = 0
    // and the chosen point at x = 10, the translater jumps to 10; sliding it back to 0 then
    // carries the point from 10 to 0.
    for (engine::Transform* p : points) p->SetParent(nullptr, true);
    self->SetPosition(spawnPoints[static_cast<size_t>(index)]->Position());
    for (engine::Transform* p : points) p->SetParent(self, true);

    SetPointActive(index, true);
    prevPointIndex = curPointIndex;
    curPointIndex = index;
    // The chosen point must leave the list, or the end of the slide would switch it off. Say point
    // 0 is current and a slide to 1 is interrupted: going on to 2 gives the list 0, 1, while going
    // back to 0 leaves just 1.
    std::erase(unselectedIndecies, index);
    if (prevPointIndex != index &&
        std::find(unselectedIndecies.begin(), unselectedIndecies.end(), prevPointIndex) == unselectedIndecies.end())
        unselectedIndecies.push_back(prevPointIndex);

    const engine::Vector3 from = self->Position();
    const double begin = engine::Time::TimeAsDouble();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        // A duration of 0 ends the loop here, before the division below.
        if (elapsed >= translatingDuration) break;
        const float t = NorvoKit::MotionEquations::EaseInOut(elapsed / translatingDuration, 2);
        self->SetPosition(engine::Vector3::LerpUnclamped(from, midPoint, t));
        co_await engine::NextFrame{};
    }
    // The last eased step falls short of the end, so the exact middle is set here. The points left
    // behind go off only now, having stayed on during the slide.
    self->SetPosition(midPoint);
    for (int i : unselectedIndecies) SetPointActive(i, false);
    unselectedIndecies.clear();
    slideRoutine = {};
}

ENGINE_REGISTER(SpawnPointTranslater) {
    using T = SpawnPointTranslater;
    type.Name("SpawnPointTranslater")
        .Base<engine::Component>()
        .Field("spawnPoints", &T::spawnPoints, "the points, children of the translater")
        .Field("translatingDuration", &T::translatingDuration, "seconds of a slide")
        .Method("TranslateToPoint", &T::TranslateToPoint);
}
