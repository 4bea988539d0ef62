#pragma once
// SpawnPointTranslater: slides a set of spawn points (its children) so that the chosen one comes
// to the translater's starting position, the middle of the arena. Only the chosen point stays
// switched on once a slide ends; designers bind TranslateToPoint to events with an integer.
//
// At creation the point at the translater's own position is current; with none there, the
// nearest one is, and of two points at one position the first index wins (with a warning).

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

class SpawnPointTranslater : public engine::Component {
public:
    std::vector<engine::Handle<engine::Transform>> spawnPoints;
    float translatingDuration = 0.6f;

    // Run-time state.
    engine::Vector3 midPoint;
    int curPointIndex = 0;
    int prevPointIndex = 0;
    std::vector<int> unselectedIndecies;
    std::map<int, engine::Vector3> spawnPointsPosDic;
    // Positions to indices, compared exactly (points are placed by designers).
    std::vector<std::pair<engine::Vector3, int>> PosspawnPointsDic;
    engine::RoutineHandle slideRoutine;

    void Awake() override;
    // Stops a running slide and slides the chosen point to the middle.
    void TranslateToPoint(int index);
    int CurrentPointIndex() const { return curPointIndex; }

private:
    engine::Routine Slide(int index);
    void SetPointActive(int index, bool on);
};
