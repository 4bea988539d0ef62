#pragma once
// NorvoKit::SplashScreen: the kit's generic splash. After a short wait it loads the next scene in
// the background (the level that level progression holds open, or the home scene), fills a
// percentage bar while the load runs, and once the bar is full opens the scene through the
// active scene transition. The scene's activation is held until the transition has covered the
// screen, so the player never sees the switch. With no transition registered the loaded scene
// is activated at once.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace NorvoKit {

class SplashScreen : public engine::Component {
public:
    engine::Handle<engine::Slider> loadingSlider;   // optional
    engine::Handle<engine::Text> loadingPercentTXT; // optional
    std::string loadingPercentPrefix = "Loading...";
    float delayBeforeStartLoading = 1;      // seconds of game time
    float delayBeforeGoingToNextScene = 0.25f;
    float barSpeed = 1;                     // bar units per second; 0.001 or less jumps to the load progress
    bool loadSceneOnFinish = true;
    bool loadOpenedScene = true;
    engine::Event<> OnReadyToOpen;

    // Run-time state.
    int sceneToLoad = 1;
    std::shared_ptr<engine::SceneLoad> asyncOp;
    bool isLoaded = false;
    bool isOpening = false;

    void Start() override;

    // Opens the loaded scene through the active transition; does nothing until the load is ready.
    void OpenIfLoaded();

    // Which scene the splash opens: the level that level progression holds open, or else the home
    // scene (build index 1). `loadOpenedScene` false always opens the home scene.
    static int NextSceneIndex(bool loadOpenedScene = true);

    // Lets a held background load activate, then uncovers the new scene with the transition that
    // is active at that moment (shared by the kit's and the game's splash).
    static void OpenLoadedScene(const std::shared_ptr<engine::SceneLoad>& load);
    // Covers the screen with the active transition and then opens the held load; with no
    // transition registered, opens it at once.
    static void PlayInThenOpen(const std::shared_ptr<engine::SceneLoad>& load);

private:
    engine::Routine MainRoutine();
    void ShowPercent(int percent);

    std::string loadingPercentSB;  // reused for the percentage text
};

}  // namespace NorvoKit
