#pragma once
// Cosmetic skins for scene objects. A skin is a template in the resource store at
// "<skinsPath>/<skinName>"; the skin a player chose is read (never written here) from the
// preference "<objectID>_SKIN", else the designer's default. ObjectSkinner dresses one object;
// GroupObjectSkinner dresses several that share one skin. A skin name is a plain name: one holding
// a path separator or ".." is refused, so a stored value cannot reach outside the skins folder.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/Resources.h"

class ObjectSkinner : public engine::Component {
public:
    engine::Event<> OnSkinChanged;  // after a skin has been applied
    bool controlledByGroup = false;  // a group drives this skinner; it loads nothing by itself
    std::string objectID;            // prefix of the saved skin's preference key
    std::string skinsPath;           // folder of the skin templates
    std::string defaultSkin;         // used when no skin is saved
    engine::Handle<engine::Transform> skinHolder;  // parent of the skin; this object when unset
    bool autoLoadSavedSkin = false;                // load the saved skin at the first frame
    bool autoLoadSavedSkinImmediately = false;     // kept for the designers; the first frame always loads in the background
    engine::Handle<engine::GameObject> curSkinGO;

    // The preference key of the saved skin name.
    static std::string SkinKey(const std::string& objectID) { return objectID + "_SKIN"; }
    // False (with an error naming the skin) for an empty name or one with a path separator or "..".
    static bool IsSafeSkinName(const std::string& skinName, const engine::Object* context);

    void Start() override;
    // With `immediate`, loads the skin template now and applies it; otherwise loads it in the
    // background over the next frames (nothing when that skin is already shown).
    void LoadSkin(const std::string& skinName, bool immediate);
    // Replaces the current skin by a new instance of the template, named like it.
    void ApplySkin(engine::Template* skinTemplate);
    // Destroys the current skin instance, if any, and forgets it.
    void ClearSkin();
    engine::GameObject* CurrentSkin() const { return curSkinGO.Get(); }

private:
    engine::Routine LoadRoutine(std::string skinName);
};

class GroupObjectSkinner : public engine::Component {
public:
    engine::Event<> OnSkinChanged;  // after every skinner of the group took the skin
    std::vector<engine::Handle<ObjectSkinner>> objectSkinners;
    std::string objectID;
    std::string skinsPath;
    std::string defaultSkin;
    bool autoLoadSavedSkin = false;

    void Start() override;
    // Loads the skin in the background and applies it to every skinner of the group.
    void LoadSkin(const std::string& skinName);
    // The current skin of the group's first skinner.
    engine::GameObject* CurrentSkin() const;

private:
    engine::Routine LoadRoutine(std::string skinName);
};
