#pragma once
// HomeCharacterController: the home podium. It shows one hero's home model at a time (made from
// the hero's selection template the first time it is needed, then kept and shown again), buys
// the hero on display with hero medals or gems, and makes it the selected hero.

#include <map>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/items/ItemSlot.h"

class HomeCharacterController : public engine::Component {
public:
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    engine::Handle<NorvoKit::HighlighterCellChain> navigationBar;
    int navigationBarShopIndex = 4;
    engine::Handle<engine::UIElementGroup> notEnoughMedalsUIEG;
    engine::Handle<engine::Transform> spawnPoint;
    engine::Handle<ItemData> gemsItemData;
    NorvoKit::LocalizedString insufficientHeroMedalsMsg;  // kept for designers; the medal panel says it
    NorvoKit::LocalizedString insufficientGemsMsg;

    // Run-time state.
    std::map<int, engine::Handle<engine::GameObject>> loadedCharacters;
    int displayedCharacterIndex = -1;
    engine::Handle<engine::GameObject> displayedCharacter;
    engine::Handle<PlayableCharacter> displayedCharacterData;

    void Awake() override;

    // Puts hero `index` on the podium (nothing when it already stands there).
    void ReplaceSpawnedCharacter(int index, bool animateSpawn);
    // Puts the selected hero back on the podium without its spawn animation.
    void SpawnSelectedCharacter();
    // Buys the hero on display; true when it was bought.
    bool PurchaseDisplayedCharacterWithHeroMedals();
    bool PurchaseDisplayedCharacterWithGems();
    // Makes the hero on display the selected one (refused for a hero not owned).
    void SelectDisplayedCharacter();
    int GetDisplayedCharacterIndex() const { return displayedCharacterIndex; }

private:
    void SpawnCharacter(int index, bool animateSpawn);
    bool Purchase(const FloatChange& price, bool withGems);
};
