#pragma once
// Upgrade cards from inline JSON: saved numbers under "Run/", cards under "Cards/", categories
// under "Categories/", and a level object holding the awards manager, the card menu with its
// slot pool and tracker row, and the level-up giver. The hero's health, when a test needs one, is
// a scene object published as the level hub's player health.

#include <string>
#include <vector>

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/Award.h"
#include "rewards/awards/AwardsCategory.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/awards/AwardsOnLevelUpGiver.h"
#include "rewards/awards/AwardsSelector.h"
#include "rewards/awards/RVExtraUpgrade.h"
#include "tests/kit/core/KitFixture.h"

namespace awardstest {

// The helpers over any headless test base with a runtime `rt` (the kit's, or the ad service's).
template <class Base>
class AwardsOn : public Base {
protected:
    AwardsOn() {
        engine::Random::InitState(7);
        LevelManager::playerHealthy.Reset();
        for (const char* name : {"Target", "Gate", "Upgrades", "Level"}) Number(name);
        Number("Cap", R"("capped": true, "cap": 2)");
        Number("Uncapped");
    }
    ~AwardsOn() override { LevelManager::playerHealthy.Reset(); }

    // Writes and loads the saved number "Run/<name>" with extra JSON members.
    NorvoKit::ScriptableFloat* Number(const std::string& name, const std::string& extra = "") {
        this->rt.WriteResource("Run/" + name + ".asset.json",
                         R"({"type": "NorvoKit.ScriptableFloat")" + (extra.empty() ? "" : ", " + extra) + "}");
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/" + name);
    }
    static NorvoKit::ScriptableFloat* Run(const std::string& name) {
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/" + name);
    }
    // Writes the card "Cards/<name>" (an AwardUnlocker on Run/Target unless `members` say else).
    void WriteCard(const std::string& name, const std::string& members = "") {
        this->rt.WriteResource("Cards/" + name + ".asset.json",
                         R"({"type": "AwardUnlocker", "targetAwardSF": "Run/Target", "unlockValue": 1)" +
                             (members.find("\"icon\"") == std::string::npos ? ", \"icon\": \"" + name + "\"" : "") +
                             (members.empty() ? "" : ", " + members) + "}");
    }
    AwardUnlocker* Card(const std::string& name, const std::string& members = "") {
        WriteCard(name, members);
        return engine::Resources::Load<AwardUnlocker>("Cards/" + name);
    }
    static AwardUnlocker* Loaded(const std::string& name) { return engine::Resources::Load<AwardUnlocker>("Cards/" + name); }
    // Writes "Categories/<id>" holding the named cards.
    void WriteCategory(const std::string& id, const std::vector<std::string>& cards) {
        std::string list;
        for (const std::string& c : cards) list += (list.empty() ? "\"Cards/" : ", \"Cards/") + c + "\"";
        this->rt.WriteResource("Categories/" + id + ".asset.json",
                         R"({"type": "AwardsCategory", "id": ")" + id + R"(", "awards": [)" + list + "]}");
    }
    static AwardsCategory* Category(const std::string& id) {
        return engine::Resources::Load<AwardsCategory>("Categories/" + id);
    }

    // A hero health published as the level hub's, for the dead-player rules.
    NorvoKit::Healthy* PlaceHero() {
        this->rt.WriteResource("Hero.template.json",
                         R"({"root": {"name": "Hero", "components": [{"type": "NorvoKit.Healthy", "maxHealth": 10}]}})");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Hero"));
        auto* health = o->GetComponent<NorvoKit::Healthy>();
        LevelManager::playerHealthy = health;
        return health;
    }

    // The awards object: the manager over the listed categories (paths), the card menu with a
    // pool of slots and a tracker row on Run/Cap over `trackedCategory`, and the level-up giver
    // on Run/Level. Runs its first frame.
    // With an extra-upgrade pool (card names) the object also carries the extra-upgrade offer
    // over its own panel "Offer" (slot, watch and cancel buttons).
    AwardsManager* PlaceAwards(const std::vector<std::string>& categories, const std::string& trackedCategory = "",
                               const std::vector<std::string>& extraUpgradePool = {}) {
        std::string list;
        for (const std::string& c : categories) list += (list.empty() ? "\"Categories/" : ", \"Categories/") + c + "\"";
        std::string pool;
        for (const std::string& c : extraUpgradePool) pool += (pool.empty() ? "\"Cards/" : ", \"Cards/") + c + "\"";
        const std::string offer = extraUpgradePool.empty() ? "" : R"(,
          {"type": "RVExtraUpgrade", "awardsSelector": "", "awardsOnLevelUpGiver": "", "canvasRaycaster": "Menu",
           "uieg": "Offer", "awardSlot": "Offer/Slot", "rvBtn": "Offer/Watch", "cancelBtn": "Offer/Cancel",
           "upgradesCountSF": "Run/Upgrades", "awardsPool": [)" + pool + "]}";
        const std::string tracked = trackedCategory.empty() ? "null" : "\"Categories/" + trackedCategory + "\"";
        const std::string name = "Awards" + std::to_string(++placed_);
        this->rt.WriteResource(name + ".template.json", R"({"root": {"name": "Awards", "components": [
          {"type": "AwardsManager", "upgradesCountSF": "Run/Upgrades", "categories": [)" + list + R"(]},
          {"type": "AwardsSelector", "slotsHolder": "Menu/Slots", "canvasRaycaster": "Menu", "menuUIEG": "Menu",
           "weaponUnlockersTracker": "Menu/Tracker",
           "slotsPool": {"pool": ["Pool/Slot"], "poolHolder": "Pool", "flexibleSize": true, "sizeLimit": 8}},
          {"type": "AwardsOnLevelUpGiver", "awardsManager": "", "selector": "", "level": "Run/Level"})" + offer + R"(],
         "children": [
          {"name": "Offer", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
             {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true},
             {"type": "UI.UIElementGroup", "startVisible": false}],
           "children": [
            {"name": "Slot", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"},
               {"type": "AwardSlot", "iconImg": "Offer/Slot/Icon", "titleTxt": "Offer/Slot/Title", "selectionBtn": "Offer/Slot"}],
             "children": [{"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
                          {"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
            {"name": "Watch", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}]},
            {"name": "Cancel", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}]}]},
          {"name": "Menu", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas", "raycasterEnabled": false},
             {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true},
             {"type": "UI.UIElementGroup", "startVisible": false}],
           "children": [
            {"name": "Slots", "components": [{"type": "UI.RectTransform"}]},
            {"name": "Tracker", "components": [{"type": "UI.RectTransform"}, {"type": "CategoryAwardsTracker",
               "allAwards": )" + tracked + R"(, "capCounterSF": "Run/Cap", "slotTemplate": "Menu/Tracker/Template"}],
             "children": [{"name": "Template", "active": false, "components": [{"type": "UI.RectTransform"},
               {"type": "IconTextSlot", "icon": "Menu/Tracker/Template/Icon"}],
               "children": [{"name": "Icon", "active": false, "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]}]}]},
          {"name": "Pool", "components": [{"type": "UI.RectTransform"}], "children": [
            {"name": "Slot", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
               {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true},
               {"type": "AwardSlot", "slotImg": "Pool/Slot", "titleTxt": "Pool/Slot/Title", "iconImg": "Pool/Slot/Icon",
                "descriptionTxt": "Pool/Slot/Description", "badge_s": "Pool/Slot/Badge", "newBadge": "Pool/Slot/New",
                "myUIE": "Pool/Slot", "selectionBtn": "Pool/Slot", "iconRectToRect": "Pool/Slot/Flying",
                "iconRectToRectImg": "Pool/Slot/Flying", "canvasGroup": "Pool/Slot"},
               {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}],
             "children": [
               {"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
               {"name": "Description", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
               {"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
               {"name": "Badge", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
               {"name": "New", "active": false, "components": [{"type": "UI.RectTransform"}]},
               {"name": "Flying", "active": false, "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"},
                  {"type": "NorvoKit.UI.RectToRect", "useUnscaledTime": true, "defaultPlace": -1}]}]}]}]}})");
        awards_ = engine::Instantiate(engine::Resources::LoadTemplate(name));
        this->rt.Frames(1);
        return Manager();
    }
    AwardsManager* Manager() const { return awards_.Get() ? awards_->GetComponent<AwardsManager>() : nullptr; }
    AwardsSelector* Selector() const { return awards_.Get() ? awards_->GetComponent<AwardsSelector>() : nullptr; }
    RVExtraUpgrade* Offer() const { return awards_.Get() ? awards_->GetComponent<RVExtraUpgrade>() : nullptr; }
    AwardsOnLevelUpGiver* Giver() const { return awards_.Get() ? awards_->GetComponent<AwardsOnLevelUpGiver>() : nullptr; }
    engine::GameObject* AwardsObject() const { return awards_.Get(); }

    // Names of cards, in order.
    static std::vector<std::string> Names(const std::vector<Award*>& cards) {
        std::vector<std::string> out;
        for (const Award* c : cards) out.push_back(c->Name());
        return out;
    }

private:
    engine::Handle<engine::GameObject> awards_;
    int placed_ = 0;  // templates are loaded once per name
};

using AwardsTest = AwardsOn<kittest::KitTest>;

}  // namespace awardstest
