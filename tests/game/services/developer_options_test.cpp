// The developer options over a small headless level: the grant to every listed currency, the full
// reset (defaults in memory, the level replayed at time scale 1 after its confirm; the home outside
// a level), every hero unlocked, and the interface switch across a level start and without the
// gameplay canvas.

#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/core/TimeMachine.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "services/settings/DeveloperOptionsPopup.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/game/services/ConfirmPopupFixture.h"

namespace {

constexpr const char* kPopup = gametest::kConfirmPopup;

// InterfaceShown and the tests find these objects by path, so the names must match theirs exactly,
// "Gamplay_Canvas" included. The Look child carries the CanvasGroup whose alpha is checked along
// with the canvas.
constexpr const char* kCanvas = R"({"name": "Gamplay_Canvas", "tag": "MainCanvas", "components": [
  {"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
  {"name": "Joystick", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.Joystick"}], "children": [
    {"name": "Look", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}]}]}]})";

// Scene parts are referred to by object path and assets by resource path. The group starts hidden,
// as the options are opened on demand.
constexpr const char* kOptions = R"({"name": "DevOptions", "components": [{"type": "UI.RectTransform"},
  {"type": "UI.UIElementGroup", "startVisible": false},
  {"type": "DeveloperOptionsPopup", "openDeveloperOptionsBtn": "DevOptions/OpenButton", "uiToggle": "DevOptions/Interface",
   "skullsSF": ["Currencies/Coins", "Currencies/Gems"], "charactersContainer": "Heroes/Roster", "uieg": "DevOptions"}],
  "children": [
    {"name": "OpenButton", "components": [{"type": "UI.RectTransform"}]},
    {"name": "Interface", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.ToggleWithMotion", "prewarm": false}]}]})";

class DeveloperOptions : public gametest::LevelTest {
protected:
    DeveloperOptions() {
        // The flag is static and outlives both the level and the test, so it is set back here and
        // in the destructor; a test that hides the interface would otherwise change the next one.
        DeveloperOptionsPopup::interfaceVisible = true;
        rt.WriteResource("Currencies/Coins.asset.json", R"({"type": "Currency", "defaultValue": 0})");
        rt.WriteResource("Currencies/Gems.asset.json", R"({"type": "Currency", "defaultValue": 0})");
        // The heroes differ in the default of their unlock number: the Ranger starts unlocked with
        // 1 and the Hunter locked with 0, which lets a test tell a new unlock from an old one.
        for (const char* hero : {"Ranger", "Hunter"}) {
            rt.WriteResource(std::string("Heroes/") + hero + "Unlocked.asset.json",
                             std::string(R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )") +
                                 (std::string(hero) == "Ranger" ? "1" : "0") + "}");
            rt.WriteResource(std::string("Heroes/") + hero + ".asset.json",
                             std::string(R"({"type": "PlayableCharacter", "unlockedSF": "Heroes/)") + hero + R"(Unlocked"})");
        }
        rt.WriteResource("Heroes/Roster.asset.json",
                         R"({"type": "PlayableCharactersContainer", "characters": ["Heroes/Ranger", "Heroes/Hunter"]})");
    }
    ~DeveloperOptions() override { DeveloperOptionsPopup::interfaceVisible = true; }

    void Open(bool withCanvas = true) {
        std::string objects = std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + HubObject() + "," + kPopup + "," + kOptions;
        if (withCanvas) objects += std::string(",") + kCanvas;
        OpenLevel(objects);
        ASSERT_NE(Options(), nullptr);
    }
    // The component is looked up anew on each call because a level start replaces it; a pointer
    // kept across a replay would refer to a destroyed object.
    static DeveloperOptionsPopup* Options() { return engine::World::Current()->FindObjectOfType<DeveloperOptionsPopup>(); }
    // Loading gives the shared asset, so a value set here before Open is the one the popup works
    // on.
    static Currency* Coins() { return engine::Resources::Load<Currency>("Currencies/Coins"); }
    static Currency* Gems() { return engine::Resources::Load<Currency>("Currencies/Gems"); }
    // Without a popup or its description the text is empty, so a comparison with an expected
    // message fails instead of crashing.
    static std::string Message() {
        InfoPopup* popup = InfoPopup::Instance();
        return popup && popup->description ? popup->description->text : "";
    }
    static void Confirm() {
        engine::World::Current()->Find("Popup/Window/Confirm")->GetComponent<NorvoKit::UI::QButton>()->Press();
    }
    // Hiding works in two places, the canvas being enabled and the alpha of the look area, and
    // they must agree. The canvas has to exist, so this is not called once it has been destroyed.
    static bool InterfaceShown() {
        engine::GameObject* canvas = engine::World::Current()->Find("Gamplay_Canvas");
        engine::GameObject* look = engine::World::Current()->Find("Gamplay_Canvas/Joystick/Look");
        const bool on = canvas->GetComponent<engine::Canvas>()->Enabled();
        EXPECT_EQ(look->GetComponent<engine::CanvasGroup>()->alpha, on ? 1.0f : 0.0f);
        return on;
    }
};

TEST_F(DeveloperOptions, TheGrantAddsTenThousandToEveryListedCurrency) {
    // Starting from 5 shows that the grant adds and does not set: 5 + 10000 = 10005, while the
    // untouched Gems end at 10000.
    Coins()->Set(5);
    Open();
    ASSERT_NE(Options()->openDeveloperOptionsBtn.Get(), nullptr);
    EXPECT_FALSE(Options()->openDeveloperOptionsBtn->ActiveSelf()) << "its own button stays hidden";
    Options()->AddUnlimitedSkulls();
    EXPECT_FLOAT_EQ(Coins()->GetValue(), 10005);
    EXPECT_FLOAT_EQ(Gems()->GetValue(), 10000);
    EXPECT_EQ(Message(), "Unlimited Skulls have been Added!");
}

TEST_F(DeveloperOptions, TheResetEmptiesMemoryAndStoreAndItsConfirmReplaysTheLevelAtFullSpeed) {
    // The next lines leave state in different places for the reset to find: a loaded currency, a
    // bare preference, the level number and a held pause.
    Coins()->Set(70);
    engine::PlayerPrefs::SetString("Tour_state", "1");
    Open();
    NorvoKit::ProgressManager::LatestLevelNumber(3);
    NorvoKit::TimeMachine::SetTimeScale("pauseMenu", 0);
    int replays = 0;
    NorvoKit::ProgressManager::OnLevelReplayed.AddListener([&] { ++replays; });

    Options()->ResetGame();
    EXPECT_FLOAT_EQ(Coins()->GetValue(), 0) << "the loaded number reads the emptied store";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tour_state"));
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 1);
    EXPECT_EQ(Message(), "Game is Reset!");
    // Had the loaded currency kept its 70, this would store 71 and bring the old progress back
    // after the reset.
    Coins()->Add(1);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Coins_VALUE"), 1) << "nothing old is written back";

    // The dialog gets some frames to open before its button is pressed; the replay is expected
    // after that press.
    rt.Frames(30);
    Confirm();
    rt.Frames(3);
    EXPECT_EQ(replays, 1);
    // The scene name alone is not enough, since the level was already Level1; the wait also needs
    // a popup to be present before the time scale is read.
    EXPECT_TRUE(rt.RunUntil([] { return engine::SceneManager::GetActiveScene().name == "Level1" && Options() != nullptr; }));
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "every pause is lifted";
}

TEST_F(DeveloperOptions, TheResetOutsideALevelOpensTheHome) {
    Open();
    NorvoKit::ProgressManager::GoToHome();
    rt.RunUntil([] { return engine::SceneManager::GetActiveScene().buildIndex == 1; });
    // The home scene of this test has no options; one made there acts the same.
    rt.WriteResource("Tests/DevOptions.template.json", std::string("{\"root\": ") + kOptions + "}");
    engine::Instantiate(engine::Resources::LoadTemplate("Tests/DevOptions"));
    // The pause is held under another name than in the level test, so the reset has to lift it
    // without relying on one fixed name.
    NorvoKit::TimeMachine::SetTimeScale("settingsPopup", 0);
    Options()->ResetGame();
    rt.Frames(3);
    EXPECT_TRUE(rt.RunUntil([] { return engine::SceneManager::GetActiveScene().buildIndex == 1; }));
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "without a dialog the reset goes on at once";
}

TEST_F(DeveloperOptions, UnlockingAllHeroesRaisesEachNewUnlock) {
    Open();
    std::vector<std::string> unlocked;
    auto* roster = engine::Resources::Load<PlayableCharactersContainer>("Heroes/Roster");
    // The listeners go on before the unlock and note the hero's name, so the list shows which
    // heroes raised the event and how often.
    for (const auto& hero : roster->GetAllPlayableCharacters())
        hero->OnUnlocked.AddListener([&](UpgradableItemData* h) { unlocked.push_back(h->Name()); });
    Options()->UnlockAllCharacters();
    EXPECT_EQ(unlocked, (std::vector<std::string>{"Hunter"})) << "the Ranger was unlocked already";
    for (const auto& hero : roster->GetAllPlayableCharacters()) EXPECT_TRUE(hero->IsUnlocked()) << hero->Name();
    EXPECT_EQ(Message(), "All Characters are Unlocked!");
}

TEST_F(DeveloperOptions, AHiddenInterfaceStaysHiddenInTheNextLevelAndNoCanvasIsNoFault) {
    Open();
    EXPECT_TRUE(InterfaceShown());
    Options()->uiToggle->Switch();
    EXPECT_FALSE(InterfaceShown());

    NorvoKit::ProgressManager::ReplayCurrentLevel();
    // The popup and the canvas must both be back: the popup applies the saved choice to the
    // canvas, and InterfaceShown reads it.
    ASSERT_TRUE(rt.RunUntil([] { return Options() != nullptr && engine::World::Current()->Find("Gamplay_Canvas"); }));
    rt.Frames(2);
    EXPECT_FALSE(InterfaceShown()) << "the next level starts hidden";
    // The new toggle takes its state from the static flag. If it started on, the single switch
    // below would turn it off and leave the interface hidden.
    EXPECT_FALSE(Options()->uiToggle->IsOn());
    Options()->uiToggle->Switch();
    EXPECT_TRUE(InterfaceShown());

    engine::World::Current()->Destroy(engine::World::Current()->Find("Gamplay_Canvas"));
    rt.Frames(1);
    // The call is made directly because the point is the missing canvas: the choice may have
    // nothing to act on and must not log an error.
    Options()->ChangeUIVisibility(false);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
