/*
 * Places pet models on the home screen's spots and keeps track of which model stands where.
 * SpawnPet finds or makes a model, SpotFor picks the spot from ownership, and Mount moves the
 * model there and updates the records. Two maps have to agree: petsInSpawnPointsDic goes from spot
 * to model and spotOfPet_ from pet to spot, and Mount writes both together. Hiding a model leaves
 * it in loadedPets, so the next request reuses it.
 */
#include "meta/pets/PetMenuSpawner.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "meta/home/HomeScreenPet.h"

void PetMenuSpawner::Awake() {
    petsInSpawnPointsDic.clear();
    for (size_t i = 0; i < spawnPoints.size(); ++i) petsInSpawnPointsDic[static_cast<int>(i)] = {};
    PetsContainer* roster = petsContainer.Get();
    if (!roster) engine::Log::Error("PetMenuSpawner: no pets container; no pet model is shown", this);
    else if (static_cast<int>(spawnPoints.size()) < roster->Count())
        engine::Log::Error("PetMenuSpawner: " + std::to_string(spawnPoints.size()) + " spots for " + std::to_string(roster->Count()) +
                               " pets; the pets without a spot are not shown",
                           this);
}

bool PetMenuSpawner::IsUnlocked(int petIndex) const {
    PetsContainer* roster = petsContainer.Get();
    // The range is tested here because GetPet logs an error for a bad index, while this query just
    // answers false.
    PetData* pet = roster && petIndex >= 0 && petIndex < roster->Count() ? roster->GetPets()[static_cast<size_t>(petIndex)].Get() : nullptr;
    return pet && pet->IsUnlocked();
}

int PetMenuSpawner::GetUnlockedPetsCount() const {
    PetsContainer* roster = petsContainer.Get();
    return roster ? roster->GetUnlockedCount() : 0;
}

// If pets 0 and 2 of five are owned, a preview of pet 4 goes to spot 2 and hides pet 2 until
// Reset. A preview implies at least one locked pet, so the owned count stays below the roster size
// and one spot per pet is enough.
int PetMenuSpawner::SpotFor(int petIndex) const { return IsUnlocked(petIndex) ? petIndex : GetUnlockedPetsCount(); }

engine::GameObject* PetMenuSpawner::Model(int petIndex) const {
    auto it = loadedPets.find(petIndex);
    return it == loadedPets.end() ? nullptr : it->second.Get();
}

void PetMenuSpawner::Mount(int petIndex, engine::GameObject* model, int spot) {
    // A refused model is hidden and both maps stay as they were, so no record points at a spot
    // that does not exist.
    if (spot < 0 || spot >= static_cast<int>(spawnPoints.size()) || !spawnPoints[static_cast<size_t>(spot)]) {
        engine::Log::Error("PetMenuSpawner: no spot " + std::to_string(spot) + " for pet " + std::to_string(petIndex), this);
        model->SetActive(false);
        return;
    }
    engine::GameObject* standing = petsInSpawnPointsDic[spot].Get();
    if (standing && standing != model) standing->SetActive(false);
    // A model leaving a spot frees it.
    if (auto was = spotOfPet_.find(petIndex); was != spotOfPet_.end() && was->second != spot &&
                                              petsInSpawnPointsDic[was->second].Get() == model)
        petsInSpawnPointsDic[was->second] = {};
    // Written after the old spot is released, which happens just when that spot still names this
    // model; another model may have taken it in the meantime.
    petsInSpawnPointsDic[spot] = engine::Handle<engine::GameObject>(model);
    spotOfPet_[petIndex] = spot;
    engine::Transform* point = spawnPoints[static_cast<size_t>(spot)].Get();
    engine::Transform* mount = point->ChildCount() > 0 ? point->GetChild(0) : point;
    model->GetTransform()->SetParent(mount, false);
    model->GetTransform()->SetLocalPosition(engine::Vector3::Zero());
    model->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
    model->SetActive(true);
}

void PetMenuSpawner::SpawnPet(int petIndex, bool animateSpawn) {
    PetsContainer* roster = petsContainer.Get();
    PetData* pet = roster ? roster->GetPet(petIndex) : nullptr;
    if (!pet) return;
    engine::GameObject* model = Model(petIndex);
    if (model) {
        model->SetActive(true);
    } else {
        engine::Template* t = pet->GetPetSelectionGO();
        if (!t) {
            engine::Log::Error(pet->Describe() + ": the pet has no home model", pet);
            return;
        }
        model = engine::Instantiate(t);
        if (!model) return;
        loadedPets[petIndex] = engine::Handle<engine::GameObject>(model);
    }
    // The spot is worked out anew on each spawn, since buying a pet changes both its own spot and
    // the one previews use.
    Mount(petIndex, model, SpotFor(petIndex));
    if (animateSpawn && model->ActiveSelf())
        if (auto* home = model->GetComponentInChildren<HomeScreenPet>(true)) home->PlaySpawnAnimation();
}

void PetMenuSpawner::ReplaceSpawnedPet(int petIndex, bool animateSpawn) {
    DespawnDisplayedLockedPets(petIndex);
    engine::GameObject* model = Model(petIndex);
    // A model that is already up is neither moved nor animated again. A pet bought during its
    // preview therefore stays on the preview spot until Reset.
    if (!model || !model->ActiveInHierarchy()) SpawnPet(petIndex, animateSpawn);
}

void PetMenuSpawner::DespawnDisplayedLockedPets(int petIndex) {
    for (auto& [index, handle] : loadedPets)
        if (engine::GameObject* m = handle.Get(); m && index != petIndex && !IsUnlocked(index)) m->SetActive(false);
}

void PetMenuSpawner::Reset() {
    // Locked models go first and free their spots. In the second pass, if pet 4 was bought while
    // standing on spot 2, pet 2 reclaims spot 2 and hides it, then pet 4 is mounted on spot 4 and
    // shown again. Mount does not touch loadedPets, so calling it inside the loop is fine.
    for (auto& [index, handle] : loadedPets) {
        engine::GameObject* m = handle.Get();
        if (!m || IsUnlocked(index)) continue;
        m->SetActive(false);
        if (auto s = spotOfPet_.find(index); s != spotOfPet_.end() && petsInSpawnPointsDic[s->second].Get() == m)
            petsInSpawnPointsDic[s->second] = {};
    }
    // A preview may have displaced an owned model, and a pet bought while previewed still stands
    // on the preview spot: every owned model goes back to the spot of its roster index.
    for (auto& [index, handle] : loadedPets)
        if (engine::GameObject* m = handle.Get(); m && IsUnlocked(index)) Mount(index, m, index);
}

engine::Transform* PetMenuSpawner::GetSpawnPoint(int petIndex) const {
    auto s = spotOfPet_.find(petIndex);
    // Returns the spot itself, not the child the model is parented to. The index cannot be
    // negative, because Mount records a spot after checking its range.
    if (s == spotOfPet_.end() || !Model(petIndex)) return nullptr;
    return s->second < static_cast<int>(spawnPoints.size()) ? spawnPoints[static_cast<size_t>(s->second)].Get() : nullptr;
}

ENGINE_REGISTER(PetMenuSpawner) {
    using T = PetMenuSpawner;
    type.Name("PetMenuSpawner")
        .Base<engine::Component>()
        .Field("petsContainer", &T::petsContainer, "the pet roster")
        .Field("spawnPoints", &T::spawnPoints, "the spots, one per pet at least; a model stands on a spot's first child")
        .Method("Reset", &T::Reset);
}
