#pragma once
// PetMenuSpawner: the pets' models on the home screen. An owned pet stands at the spot of its
// roster index; a pet the shop previews but the player does not own stands at the spot numbered
// by the count of owned pets, displacing whatever stood there. Models are made once per pet from
// its home template and then only moved, shown and hidden. Closing the shop (`Reset`) hides the
// previews and puts every owned model back on its own spot.

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "meta/pets/PetData.h"

class PetMenuSpawner : public engine::Component {
public:
    engine::Handle<PetsContainer> petsContainer;
    std::vector<engine::Handle<engine::Transform>> spawnPoints;
    int selectedPetIndex = -1;  // not read
    std::map<int, engine::Handle<engine::GameObject>> loadedPets;
    std::map<int, engine::Handle<engine::GameObject>> petsInSpawnPointsDic;

    void Awake() override;
    // Shows the pet's model at its spot (made on first need), hiding what stood there.
    void SpawnPet(int petIndex, bool animateSpawn);
    // Hides the other previews, then shows the pet unless its model is already up.
    void ReplaceSpawnedPet(int petIndex, bool animateSpawn);
    // Hides every loaded model of a locked pet other than petIndex.
    void DespawnDisplayedLockedPets(int petIndex);
    // Hides every locked pet's model and puts every owned model back on its own spot.
    void Reset();
    // The spot that holds the pet's model; null without a model.
    engine::Transform* GetSpawnPoint(int petIndex) const;
    int GetUnlockedPetsCount() const;
    // The spot a pet goes to now: its roster index when owned, else the owned count.
    int SpotFor(int petIndex) const;
    engine::GameObject* Model(int petIndex) const;

private:
    bool IsUnlocked(int petIndex) const;
    void Mount(int petIndex, engine::GameObject* model, int spot);
    std::map<int, int> spotOfPet_;
};
