#pragma once
// Level-start perks from inline JSON: the saved numbers and cards of the awards fixture, a
// container "Perks/List" of (card, hero) pairs, and a level object holding the perk manager and
// its window: a screen-space canvas with an event system, the window group, a panel in the middle
// of the screen and three card slots on it (slot 0 at the centre of the screen). Taps go through a
// scripted input fed to the running game's input at the start of every frame.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/input/InputEvent.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Screen.h"
#include "level/perks/LevelStarterBerksSelector.h"
#include "level/perks/LevelStarterPerksManager.h"
#include "level/perks/PerksContainer.h"
#include "tests/game/rewards/awards/AwardsFixture.h"

namespace perkstest {

template <class Base>
class PerksOn : public awardstest::AwardsOn<Base> {
protected:
    PerksOn() {
        engine::Screen::Reset();
        this->rt.Rt().AddFrameHook(engine::FramePhase::Input,
                                   [this] { script.ApplyFrame(this->rt.Rt().FramesRun(), this->rt.Rt().GetInput()); });
        for (const char* name : {"Hero", "Exp"}) this->Number(name);
    }

    // Writes the container "Perks/List" of (card name, hero index) pairs; the cards must exist.
    void WriteContainer(const std::vector<std::pair<std::string, int>>& perks) {
        std::string list;
        for (const auto& [card, hero] : perks)
            list += std::string(list.empty() ? "" : ", ") + R"({"award": "Cards/)" + card +
                    R"(", "targetCharacterIndex": )" + std::to_string(hero) + "}";
        this->rt.WriteResource("Perks/List.asset.json", R"({"type": "PerksContainer", "perks": [)" + list + "]}");
    }
    // A card per name, all for every hero, and the container listing them.
    void Perks(const std::vector<std::string>& names) {
        std::vector<std::pair<std::string, int>> perks;
        for (const std::string& n : names) {
            this->WriteCard(n);
            perks.emplace_back(n, -1);
        }
        WriteContainer(perks);
    }
    static PerksContainer* Container() { return engine::Resources::Load<PerksContainer>("Perks/List"); }

    // Places the perk object (a new template each time, as a newly loaded level does) and runs half a
    // second, so an opened window has finished its show animation and takes taps.
    void PlacePerks(int minExp = 0, int maxPerks = 3) {
        auto slot = [](int i, int x) {
            const std::string path = "Canvas/Window/Panel/Slot" + std::to_string(i);
            return R"({"name": "Slot)" + std::to_string(i) + R"(", "components": [
              {"type": "UI.RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [)" +
                   std::to_string(x) + R"(, 0], "sizeDelta": [100, 100]},
              {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"},
              {"type": "PerkSlot", "titleTxt": ")" + path + R"(/Title", "iconImg": ")" + path + R"(/Icon", "selectionBtn": ")" +
                   path + R"("}],
             "children": [{"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text", "raycastTarget": false}]},
                          {"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "raycastTarget": false}]}]})";
        };
        const std::string name = "PerksObject" + std::to_string(++placed_);
        this->rt.WriteResource(name + ".template.json", R"({"root": {"name": "Perks", "components": [
          {"type": "LevelStarterPerksManager", "currPlayableCharacterSF": "Run/Hero", "perks": "Perks/List", "expSF": "Run/Exp",
           "minRequiredExpToUnlock": )" + std::to_string(minExp) + R"(, "maxPerksToPick": )" + std::to_string(maxPerks) + R"(},
          {"type": "LevelStarterBerksSelector", "PerksUIEG": "Canvas/Window",
           "slots": ["Canvas/Window/Panel/Slot0", "Canvas/Window/Panel/Slot1", "Canvas/Window/Panel/Slot2"]}],
         "children": [{"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}, {"type": "UI.EventSystem"}],
          "children": [{"name": "Window", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
              "sizeDelta": [0, 0]}, {"type": "UI.UIElementGroup", "startVisible": false}],
            "children": [{"name": "Panel", "components": [
                {"type": "UI.RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [360, 140]},
                {"type": "UI.Image"}, {"type": "UI.CanvasGroup"},
                {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true}],
              "children": [)" + slot(0, 0) + ", " + slot(1, -120) + ", " + slot(2, 120) + "]}]}]}]}}");
        perks_ = engine::Instantiate(engine::Resources::LoadTemplate(name));
        this->rt.Frames(30);
    }
    // Destroys the perk object, as leaving the level does.
    void Leave() {
        if (engine::GameObject* o = perks_.Get()) engine::World::Current()->Destroy(o);
        this->rt.Frames(1);
    }
    LevelStarterPerksManager* Manager() const {
        return perks_.Get() ? perks_->template GetComponent<LevelStarterPerksManager>() : nullptr;
    }
    LevelStarterBerksSelector* Selector() const {
        return perks_.Get() ? perks_->template GetComponent<LevelStarterBerksSelector>() : nullptr;
    }
    engine::GameObject* PerksObject() const { return perks_.Get(); }
    bool WindowOpen() const { return Selector() && Selector()->PerksUIEG->IsVisible(); }
    std::vector<std::string> Offered() const { return Manager() ? this->Names(Manager()->GetPickedPerks()) : std::vector<std::string>{}; }

    // A press and release at `at` (pixels, origin bottom-left) over the next two frames.
    void Tap(engine::Vector2 at) {
        const int64_t next = this->rt.Rt().FramesRun();
        script.Schedule(next, engine::InputEvent::PointerDown(at));
        script.Schedule(next + 1, engine::InputEvent::PointerUp(at));
        this->rt.Frames(2);
    }
    static engine::Vector2 ScreenCentre() {
        return {static_cast<float>(engine::Screen::Width()) / 2, static_cast<float>(engine::Screen::Height()) / 2};
    }
    static engine::Vector2 Corner() { return {5, 5}; }

    engine::ScriptedInput script;

private:
    engine::Handle<engine::GameObject> perks_;
    int placed_ = 0;
};

using PerksTest = PerksOn<kittest::KitTest>;

}  // namespace perkstest
