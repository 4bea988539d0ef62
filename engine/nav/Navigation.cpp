/*
 * Forwards the game's navigation questions to the mesh held by the run's navigation service. The
 * queries use Find, so asking never creates a service; BuildLevel uses Get, which makes one on
 * first use. Without a service each query still gives a definite answer.
 */
#include "engine/nav/Navigation.h"

#include "engine/nav/NavService.h"
#include "engine/scene/SceneManager.h"

namespace engine {

bool Navigation::SamplePosition(Vector3 point, float maxDistance, int areaMask, NavHit& hit) {
    NavService* s = NavService::Find();
    return s && s->Mesh().SamplePosition(point, maxDistance, areaMask, hit);
}

bool Navigation::Raycast(Vector3 from, Vector3 to, int areaMask, NavHit& hit) {
    if (NavService* s = NavService::Find()) return s->Mesh().Raycast(from, to, areaMask, hit);
    // No mesh: stopped at once, as on an empty mesh.
    hit = NavHit{};
    hit.position = from;
    return true;
}

bool Navigation::RaycastFlat(Vector3 from, Vector3 to, int areaMask, Vector3& stop) {
    if (NavService* s = NavService::Find()) return s->Mesh().RaycastFlat(from, to, areaMask, stop);
    // The same answer as Raycast without a service: blocked at the start, so a caller that moves
    // to stop stays put.
    stop = from;
    return true;
}

bool Navigation::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavPath& path) {
    NavService* s = NavService::Find();
    return s && s->Mesh().CalculatePath(from, to, areaMask, path);
}

bool Navigation::BuildLevel() {
    NavService* s = NavService::Get();
    return s && s->BuildLevel(SceneManager::GetActiveScene().name);
}

const NavMesh* Navigation::CurrentMesh() {
    NavService* s = NavService::Find();
    return s ? &s->Mesh() : nullptr;
}

}  // namespace engine
