#include "app/bot/Bot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "combat/hero/ItemData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/input/InputEvent.h"
#include "engine/nav/Navigation.h"
#include "engine/platform/PlatformOverlay.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/progression/ProgressManager.h"
#include "kit/tutorial/Highlighter.h"
#include "kit/ui/input/Joystick.h"
#include "level/arenas/ArenaManager.h"
#include "level/enemies/Enemy.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/EnemiesHandler.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/run/LevelManager.h"
#include "live/daily/DailyRewarder.h"
#include "meta/home/HomeScreen.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/awards/AwardsSelector.h"
#include "rewards/loot/Loot.h"
#include "secondary/drones/DroneSpawner.h"
#include "secondary/framework/SecondaryWeapon.h"
#include "secondary/framework/SecondaryWeaponData.h"

namespace bot {

namespace {

// The currencies whose gains a run's record lists, by their saved number's path.
constexpr const char* kCurrencies[] = {"Coins", "Gems", "HeroMedals", "HeroShards", "Scrap", "ArenaKeys"};

// How far (world units) enemies are felt, and how far loot is worth a detour.
constexpr float kThreatRange = 4.0f;
constexpr float kLootRange = 20.0f;
// Farther than this from the nearest enemy, the hero closes in.
constexpr float kHuntDistance = 6.0f;
// Within this distance of the arena's middle the hero moves freely; beyond it, it is drawn back.
constexpr float kFreeRadius = 3.0f;
// Frames between two looks for the nearest loot (the scan walks the whole scene).
constexpr int kLootScanInterval = 10;
// Frames between two presses, so a screen can answer the first before the next.
constexpr int kPressSpacing = 15;
// Frames the bot waits on the home for a control it needs before it gives up.
constexpr int kHomeWaitFrames = 600;
// Frames another home screen stays up, with no tutorial step shown, before the bot leaves it.
constexpr int kOtherScreenSettleFrames = 120;
// Frames without a kill or a new wave before the hero goes after the nearest enemy.
constexpr int kStallFrames = 3600;
// Frames without a kill or a new wave before the hero stops keeping to the arena's middle: the
// last enemies of a wave that stay far off are closed in on (the pull back to the middle would
// hold the hero where it balances the way to them, out of the weapon's reach).
constexpr int kStragglerFrames = 600;
// Frames a route over the navigation mesh is followed before it is worked out again, and how far
// its target may move before that happens sooner.
constexpr int kRouteFrames = 15;
constexpr float kRouteDrift = 1.0f;
// How far around the hero and its target the mesh is searched for them, and how close a corner is
// passed.
constexpr float kMeshReach = 3.0f;
constexpr float kCornerReached = 0.4f;
// How far ahead the walkable ground is looked at for a wall across the stick's direction.
constexpr float kWallLook = 1.2f;
// Frames a slide along a wall keeps its side while the way wanted runs nearly straight into it.
constexpr int kSlideKeepFrames = 30;
// How far the way wanted may lean along the wall (the sine of its angle to straight into it) for
// the kept side to count: a way that leans more is followed, whatever side the last slide took.
constexpr float kHeadOn = 0.5f;
// Game seconds between two looks at whether the hero moves, the least it must have moved between
// them while the stick was pushed, and how long a step aside lasts (longer each time in a row).
constexpr double kPinnedLook = 0.5;
constexpr float kPinnedDistance = 0.35f;
constexpr double kEscapeSeconds = 0.6;
constexpr double kEscapeLonger = 0.3;
// The turns (degrees from the way the hero wants to go) tried one after another when pinned.
constexpr float kEscapeTurns[] = {90, -90, 135, -135, 180};
// How far from a target (an enemy above an obstacle, loot thrown past the edge) the walkable
// ground is searched for the nearest spot to head for.
constexpr float kTargetMeshReach = 12.0f;
// Frames between two looks for an offer to answer (the look walks the whole scene).
constexpr int kOfferScanInterval = 10;
// The controls that answer an offer in a level, in the order they are preferred.
// "Cancel" comes last: the extra-upgrade offer's way out once its Watch is given up.
constexpr std::initializer_list<const char*> kOfferControls = {"Watch", "Claim", "Collect", "Continue",
                                                               "Close", "Ok", "OK", "Cancel"};
// After a run ends: a tap on the screen (which skips the end screen's presentations) this often
// when nothing can be pressed.
constexpr int kSkipTapInterval = 30;
// Presses in a row of one answer that does nothing before the bot gives it up for the run.
constexpr int kAnswerRepeats = 6;
// Frames between two looks at which secondary weapons take part in the run.
constexpr int kSecondaryScanInterval = 30;
// The secondary weapons' roster: a weapon's place in it orders the record's list.
constexpr const char* kSecondaryRoster = "Secondary/Roster";

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0, v.z}; }

// The folder of a resource path: "Secondary/Drones/RunLevel" is in "Secondary/Drones".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The arena a level scene plays: "Level4" is arena 4.
int ArenaOfScene(const std::string& scene) {
    if (scene.rfind("Level", 0) != 0) return 0;
    int n = 0;
    for (size_t i = 5; i < scene.size(); ++i) {
        if (scene[i] < '0' || scene[i] > '9') return 0;
        n = n * 10 + (scene[i] - '0');
    }
    return n;
}

}  // namespace

const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::Waves: return "waves";
        case Mode::Endless: return "endless";
        case Mode::Timed: return "timed";
    }
    return "waves";
}

bool ParseMode(const std::string& text, Mode& out) {
    for (Mode m : {Mode::Waves, Mode::Endless, Mode::Timed})
        if (text == ModeName(m)) {
            out = m;
            return true;
        }
    return false;
}

Bot::Bot(engine::Runtime& runtime, BotOptions options) : runtime_(runtime), options_(options) {
    // The kinds the bot looks for many times a second: the world keeps lists of them, so a fresh
    // look (after anything was made or destroyed) reads a short list instead of walking the scene.
    engine::World& world = runtime_.GetWorld();
    world.KeepTrackOf<engine::TestAdPanel>();
    world.KeepTrackOf<HomeScreen>();
    world.KeepTrackOf<AwardsSelector>();
    world.KeepTrackOf<engine::Selectable>();
    world.KeepTrackOf<Loot>();
    world.KeepTrackOf<SecondaryWeapon>();
    world.KeepTrackOf<DroneSpawner>();
    runtime_.AddFrameHook(engine::FramePhase::Input, [this] {
        frame_ = runtime_.FramesRun();
        if (!finished_) Think();
        script_.ApplyFrame(frame_, runtime_.GetInput());
    });
}

Bot::~Bot() { UnwatchCards(); }

void Bot::Think() {
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    const std::string& scene = active.name;
    const bool inLevel = ArenaOfScene(scene) > 0 && LevelManager::Instance.Get() != nullptr;
    // A full-screen ad: a player waits for it to close (a tap on it would be a click on the ad).
    if (auto* ad = adPanels_.FirstActive(runtime_.GetWorld(), frame_); ad && ad->panel.Get() &&
                                                                                ad->panel->ActiveInHierarchy()) {
        if (fingerDown_) ReleaseStick();
        if (inLevel && phase_ == Phase::Level) run_.gameSeconds += engine::Time::DeltaTime();
        return;
    }
    // A press in progress: its pointer must go down and up undisturbed.
    if (frame_ < pressingUntil_) return;
    // An answer whose control went away did its work: the count of presses in a row starts again.
    // A panel that hides keeps its objects active and only takes their clicks away, so a control
    // no longer pressable has gone too (else the next offer's Watch would count on from the
    // last one's, and the sixth offer of a run would be given up unpressed).
    if (engine::Selectable* last = lastAnswer_.Get();
        !last || !last->GetGameObject()->ActiveInHierarchy() || !last->IsInteractable()) {
        lastAnswer_ = {};
        answerRepeats_ = 0;
    }
    // The daily reward opens by itself on a new day, over the home or a level: a player claims it.
    if (DailyRewarder* daily = DailyRewarder::Instance.Get(); daily && daily->IsVisible()) {
        if (fingerDown_) ReleaseStick();
        if (frame_ >= waitUntil_ && !daily->IsClaiming())
            if (NorvoKit::UI::QButton* claim = daily->claimBtn.Get(); claim && claim->GetGameObject()->ActiveInHierarchy())
                Press(claim);
        return;
    }
    if (scene == "Home") {
        if (phase_ == Phase::Level || phase_ == Phase::Leaving) FinishRun("");
        if (finished_) return;
        phase_ = Phase::Home;
        ThinkHome();
        return;
    }
    if (inLevel) {
        if (phase_ == Phase::Level && scene != levelScene_) FinishRun("");  // went on to another level
        if (finished_) return;
        if (phase_ != Phase::Level && phase_ != Phase::Leaving) EnterLevel();
        ThinkLevel();
        return;
    }
    // The splash, a loading screen: nothing to do but wait.
    if (fingerDown_) ReleaseStick();
}

void Bot::ThinkHome() {
    if (fingerDown_) ReleaseStick();
    if (frame_ < waitUntil_) return;
    auto* home = homes_.FirstActive(runtime_.GetWorld(), frame_);
    if (!home) return;
    // A tutorial over the home (after an unlock, a new feature): a player presses what it points
    // at; its backdrop takes every other press.
    if (QCasualGameKit::Highlighter* guide = QCasualGameKit::Highlighter::Instance.Get()) {
        const engine::UIElement* backdrop = guide->bgUIE.Get();
        if (backdrop && backdrop->GetGameObject()->ActiveInHierarchy() && backdrop->IsVisible()) {
            otherScreenFrames_ = 0;
            for (const engine::Handle<engine::GameObject>& shown : guide->highlightedUIObjects) {
                const engine::GameObject* object = shown.Get();
                engine::Selectable* control = object ? object->GetComponentInChildren<engine::Selectable>() : nullptr;
                if (control && control->GetGameObject()->ActiveInHierarchy() && control->IsInteractable()) {
                    engine::Log::Info("Bot: follows the tutorial to " + control->GetGameObject()->Name());
                    Press(control);
                    return;
                }
            }
        }
    }
    if (askedArena_ == 0) {
        askedArena_ = options_.arena > 0 ? options_.arena : home->curLevelIndex + 1;
        wayLatest_ = NorvoKit::ProgressManager::LatestLevelNumber();
    }
    // Another of the home's screens is up (a tutorial led there): once it has stayed up with no
    // tutorial step shown for a while (a tutorial's next step comes up a moment after the last
    // press), the navigation bar's home cell brings the arena selector back before anything else
    // is pressed (the other screens have controls of the same names: the weapons' list has its own
    // "Previous").
    if (const engine::UIElementGroup* view = home->homeUIEG.Get(); view && !view->IsVisible()) {
        if (++otherScreenFrames_ <= kOtherScreenSettleFrames) return;
        if (engine::Selectable* back = FindControl({"Home"})) {
            engine::Log::Info("Bot: goes back to the arena selector");
            otherScreenFrames_ = 0;
            Press(back);
            return;
        }
    } else {
        otherScreenFrames_ = 0;
    }
    // The home's controls appear once it has opened (a screen or a transition may cover them for a
    // while); one missing for ten seconds stops the session.
    auto missing = [&](const std::string& what) {
        if (++homeWaits_ > kHomeWaitFrames) Stop("the home shows no " + what);
    };
    // The arena to play: the one asked once the save has opened it; else, on the way there, the
    // next arena when its keys are at hand, or the latest open one, whose win opens the next.
    const int latest = NorvoKit::ProgressManager::LatestLevelNumber();
    int arena = askedArena_;
    bool unlock = false;
    if (arena > latest) {
        if (ArenaManager::IsArenaUnlockable(latest + 1) && home->IsLevelRequirementFulfilled(latest + 1)) {
            arena = latest + 1;
            unlock = true;
        } else {
            arena = std::max(latest, 1);
        }
    }
    // The arena selector's own controls: other screens of the home have controls of the same
    // names (the heroes', the weapons' and the pets' lists have their own "Next" and "Previous"),
    // which stay active, and pressable once unlocked, while hidden.
    const engine::UIElementGroup* selector = home->homeUIEG.Get();
    const engine::Transform* view = selector ? selector->GetTransform() : nullptr;
    const int target = arena - 1;
    if (home->curLevelIndex != target) {
        engine::Selectable* arrow = FindControlUnder(view, {home->curLevelIndex < target ? "Next" : "Previous"});
        if (!arrow) return missing("way to reach arena " + std::to_string(arena));
        homeWaits_ = 0;
        Press(arrow);
        return;
    }
    if (unlock) {
        engine::Selectable* button = FindControlUnder(view, {"Unlock"});
        if (!button) return missing("Unlock button for arena " + std::to_string(arena));
        homeWaits_ = 0;
        if (++playPresses_ > 5) return Stop("pressing Unlock on arena " + std::to_string(arena) + " does not open it");
        engine::Log::Info("Bot: unlocks arena " + std::to_string(arena) + " with its keys");
        Press(button);
        waitUntil_ = frame_ + 60;
        return;
    }
    if (!home->IsSelectedLevelUnlocked())
        return Stop("arena " + std::to_string(arena) + " is locked on this save");
    // The arena asked plays the mode asked; an arena on the way plays what its Play button starts.
    const bool endless = arena == askedArena_ && options_.mode == Mode::Endless;
    engine::Selectable* play = FindControlUnder(view, {endless ? "NightmarePlay" : "Play"});
    if (!play) return missing(std::string(endless ? "endless" : "Play") + " button for arena " + std::to_string(arena));
    homeWaits_ = 0;
    // A press that did not start the level (a locked mode, a screen in the way) is tried a few times.
    if (++playPresses_ > 5)
        return Stop("pressing Play on arena " + std::to_string(arena) + " does not start the " +
                    (arena == askedArena_ ? ModeName(options_.mode) : "level"));
    if (arena != askedArena_)
        engine::Log::Info("Bot: plays arena " + std::to_string(arena) + " on the way to arena " + std::to_string(askedArena_));
    Press(play);
    waitUntil_ = frame_ + 120;
}

bool Bot::RunIsAsked() const { return run_.arena == askedArena_ && run_.mode == ModeName(options_.mode); }

void Bot::EnterLevel() {
    fromHome_ = phase_ == Phase::Home;
    phase_ = Phase::Level;
    playPresses_ = 0;
    homeWaits_ = 0;
    lastProgressFrame_ = frame_;
    lastKills_ = -1;
    lastWave_ = 0;
    hunting_ = false;
    levelScene_ = engine::SceneManager::GetActiveScene().name;
    run_ = RunRecord{};
    run_.arena = ArenaOfScene(levelScene_);
    run_.mode = "waves";
    runStartFrame_ = frame_;
    runStartWall_ = WallNow();
    killsAtStart_ = SavedNumber(killsNumber_, "Stats/TotalMonstersKilled");
    currenciesAtStart_ = Currencies();
    heroPlaced_ = false;
    for (Route& r : routes_) r = Route{};
    walked_ = 0;
    stillClock_ = 0;
    pinnedLooks_ = 0;
    escapeLeft_ = 0;
    slideFrame_ = -1000000;
    lastRunState_ = static_cast<int>(RunState::Active);
    modeChecked_ = false;
    secondaryUsed_.clear();
    lastAnswer_ = {};
    answerRepeats_ = 0;
    givenUp_.clear();
    // A fresh install's first level (from the splash) fixes the arena asked when none was given.
    if (askedArena_ == 0) {
        askedArena_ = options_.arena > 0 ? options_.arena : run_.arena;
        wayLatest_ = NorvoKit::ProgressManager::LatestLevelNumber();
    }
    WatchCards(runtime_.GetWorld().FindObjectOfType<AwardsManager>());
}

void Bot::WatchCards(AwardsManager* manager) {
    UnwatchCards();
    if (!manager) return;
    for (Award* card : manager->GetAllAwards())
        if (card)
            cardListeners_.emplace_back(engine::Handle<Award>(card), card->OnRewardedSelf.AddListener([this](Award* taken) {
                run_.cards.push_back(taken->Name());
                engine::Log::Info("Bot: the run takes the card " + taken->Name());
            }));
}

void Bot::UnwatchCards() {
    for (const auto& [card, listener] : cardListeners_)
        if (Award* c = card.Get()) c->OnRewardedSelf.RemoveListener(listener);
    cardListeners_.clear();
}

void Bot::ThinkLevel() {
    LevelManager* hub = LevelManager::Instance.Get();
    if (!hub) return;
    if (frame_ - runStartFrame_ > options_.maxFramesPerRun) {
        FinishRun("unfinished");
        return Stop("run " + std::to_string(records_.size()) + " did not end within " +
                    std::to_string(options_.maxFramesPerRun) + " frames");
    }

    // What the level runs, once its directors have chosen (the mode switch acts at its start).
    if (frame_ - runStartFrame_ >= 2) {
        TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
        EndlessHandler* endless = EndlessHandler::Instance.Get();
        if (timed && timed->GetGameObject()->ActiveInHierarchy()) run_.mode = "timed";
        else if (endless && endless->GetGameObject()->ActiveInHierarchy()) run_.mode = "endless";
        else run_.mode = "waves";
        // A run of the arena asked that the bot started itself must play the mode asked for.
        if (!modeChecked_) {
            modeChecked_ = true;
            if (fromHome_ && run_.arena == askedArena_ && run_.mode != ModeName(options_.mode))
                return Stop("arena " + std::to_string(run_.arena) + " plays " + run_.mode + ", not " +
                            ModeName(options_.mode));
        }
        if (run_.mode != "timed")
            if (EnemiesHandler* director = EnemiesHandler::BaseInstance.Get())
                if (director->GetGameObject()->ActiveInHierarchy())
                    run_.wavesReached = std::max(run_.wavesReached, director->CurrentWaveNumber());
    }
    run_.heroLevel = std::max(run_.heroLevel, static_cast<int>(SavedNumber(heroLevelNumber_, "Run/InLevelLevel")));
    run_.gameSeconds += engine::Time::DeltaTime();
    // Kills and waves are the run's progress; a minute without either sends the hero after the
    // nearest enemy whatever is around it (the last enemies of a wave may keep away).
    const float kills = SavedNumber(killsNumber_, "Stats/TotalMonstersKilled");
    if (kills != lastKills_ || run_.wavesReached != lastWave_) {
        lastKills_ = kills;
        lastWave_ = run_.wavesReached;
        lastProgressFrame_ = frame_;
    }
    hunting_ = frame_ - lastProgressFrame_ > kStallFrames;

    const int state = static_cast<int>(hub->GetRunState());
    if ((frame_ - runStartFrame_) % 600 == 0) {
        NorvoKit::Healthy* h = LevelManager::PlayerHealthy();
        NorvoKit::PlayerMotor* m = LevelManager::PlayerMotor();
        const engine::Vector3 p = m ? m->GetTransform()->Position() : engine::Vector3{};
        engine::Log::Verbose("Bot: frame " + std::to_string(frame_ - runStartFrame_) + ", state " + std::to_string(state) +
                             ", hold " + std::to_string(LevelManager::IsLevelOnHold()) + ", hero " +
                             (h ? std::to_string(h->GetCurHealth()) : std::string("none")) + " at " + std::to_string(p.x) +
                             "," + std::to_string(p.z) + ", wave " + std::to_string(run_.wavesReached) + ", enemies " +
                             std::to_string(EnemiesTracker::Count()) + ", finger " + std::to_string(fingerDown_));
    }
    if (state == static_cast<int>(RunState::Active) && lastRunState_ == static_cast<int>(RunState::Lost)) ++run_.revives;
    if (state != static_cast<int>(RunState::Active) && lastRunState_ == static_cast<int>(RunState::Active))
        endedAtFrame_ = frame_;
    if ((frame_ - runStartFrame_) % kSecondaryScanInterval == 0 || state != lastRunState_) NoteSecondaryWeapons();
    lastRunState_ = state;

    // A card offer: the first card, always.
    if (auto* menu = cardMenus_.FirstActive(runtime_.GetWorld(), frame_); menu && menu->IsVisible()) {
        if (fingerDown_) ReleaseStick();
        if (frame_ < waitUntil_ || menu->awardSlots.empty()) return;
        AwardSlot* slot = menu->awardSlots.front().Get();
        NorvoKit::UI::QButton* button = slot ? slot->GetButton() : nullptr;
        if (!button || !button->GetGameObject()->ActiveInHierarchy() || !button->IsInteractable()) return;
        engine::Log::Info("Bot: takes the offer's first card");
        Press(button);
        return;
    }

    if (state != static_cast<int>(RunState::Active)) {
        phase_ = Phase::Leaving;
        ThinkLeaving();
        return;
    }
    phase_ = Phase::Level;
    // An offer on the screen (an extra card for an ad, a chest, a reward to collect) is answered
    // the way the bot answers every offer: the ad is watched, the reward taken, the screen closed.
    if (frame_ >= waitUntil_ && (frame_ - runStartFrame_) % kOfferScanInterval == 0)
        if (engine::Selectable* answer = FindControl(kOfferControls)) {
            engine::Log::Info("Bot: answers an offer with " + answer->GetGameObject()->Name());
            Answer(answer);
            return;
        }
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    if (!hero || hero->IsDead() || LevelManager::IsLevelOnHold()) {
        if (fingerDown_) ReleaseStick();
        return;
    }
    if ((frame_ - runStartFrame_) % kLootScanInterval == 0) FindLoot();
    Steer();
}

void Bot::NoteSecondaryWeapons() {
    auto* roster = engine::Resources::Load<SecondaryWeaponsContainer>(kSecondaryRoster);
    // The place of a weapon in the roster; past its end (a weapon the roster does not list) keeps
    // the weapons apart by name.
    auto place = [&](const engine::Asset* data) {
        if (roster && data)
            for (size_t i = 0; i < roster->weapons.size(); ++i)
                if (roster->weapons[i].Get() == data) return static_cast<int>(i);
        return roster ? static_cast<int>(roster->weapons.size()) : 0;
    };
    auto note = [&](int at, const std::string& name) {
        while (secondaryUsed_.count(at) && secondaryUsed_[at] != name) ++at;
        secondaryUsed_[at] = name;
    };
    // A weapon takes part from its first unlock in the run (its card); the weapon keeps the mark.
    for (SecondaryWeapon* weapon : secondaryWeapons_.Active(runtime_.GetWorld(), frame_)) {
        if (!weapon->IsUsedThisRound()) continue;
        SecondaryWeaponData* data = weapon->GetWeaponData();
        const ItemData* item = data ? data->GetItemData() : nullptr;
        note(place(data), item && !item->itemName.empty() ? item->itemName : weapon->GetGameObject()->Name());
    }
    // The drones take part once one has come out of the hatch; their roster entry sits beside the
    // saved number that counts them.
    for (DroneSpawner* spawner : droneSpawners_.Active(runtime_.GetWorld(), frame_)) {
        if (spawner->activeDrones.empty()) continue;
        const NorvoKit::ScriptableFloat* count = spawner->drones.Get();
        const std::string folder = count ? FolderOf(count->Path()) : std::string();
        const SecondaryWeaponData* data = nullptr;
        if (roster && !folder.empty())
            for (const engine::Handle<SecondaryWeaponData>& w : roster->weapons)
                if (w.Get() && FolderOf(w->Path()) == folder) data = w.Get();
        const ItemData* item = data ? data->GetItemData() : nullptr;
        note(place(data), item && !item->itemName.empty() ? item->itemName : spawner->GetGameObject()->Name());
    }
}

void Bot::FindLoot() {
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    if (!motor) return;
    const engine::Vector3 hero = Flat(motor->GetTransform()->Position());
    Loot* best = nullptr;
    float bestDist = kLootRange;
    for (Loot* loot : loot_.Active(runtime_.GetWorld(), frame_)) {
        if (!loot->isCollectible || loot->collected) continue;
        const float d = (Flat(loot->GetTransform()->Position()) - hero).Magnitude();
        if (d < bestDist) {
            bestDist = d;
            best = loot;
        }
    }
    lootTarget_ = engine::Handle<Loot>(best);
}

void Bot::ThinkLeaving() {
    if (fingerDown_) ReleaseStick();
    if ((frame_ - endedAtFrame_) % 600 == 599) {
        std::string seen;
        for (engine::Selectable* c : controls_.Active(runtime_.GetWorld(), frame_))
            if (c->GetGameObject()->ActiveInHierarchy())
                seen += " " + c->GetGameObject()->Name() + (c->IsInteractable() ? "" : "(off)");
        engine::Log::Verbose("Bot: after the run's end, controls:" + seen + ", wait " + std::to_string(waitUntil_ - frame_));
    }
    if (frame_ < waitUntil_) return;
    // The end screen: a revive offer is taken (its ad is watched), then whatever leads on and home.
    if (engine::Selectable* next = FindControl({"Revive", "ReviveButton", "WatchAd", "Continue", "ContinueButton",
                                                "Home", "HomeButton", "NoThanks", "Ok", "OK", "Close",
                                                // the end screen's closing partition names its control so
                                                "Button"})) {
        Answer(next);
        return;
    }
    if ((frame_ - endedAtFrame_) % kSkipTapInterval == 0) {
        const engine::Vector2 centre{engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
        script_.Schedule(frame_, engine::InputEvent::PointerDown(centre));
        script_.Schedule(frame_ + 1, engine::InputEvent::PointerUp(centre));
    }
}

void Bot::FinishRun(const std::string& outcome) {
    UnwatchCards();
    if (!outcome.empty()) run_.outcome = outcome;
    else if (lastRunState_ == static_cast<int>(RunState::Won)) run_.outcome = "won";
    else if (lastRunState_ == static_cast<int>(RunState::Lost)) run_.outcome = "lost";
    else run_.outcome = "quit";
    run_.kills = static_cast<int>(std::lround(SavedNumber(killsNumber_, "Stats/TotalMonstersKilled") - killsAtStart_));
    const std::map<std::string, int> now = Currencies();
    for (const auto& [name, amount] : now) run_.loot[name] = amount - currenciesAtStart_[name];
    run_.frames = frame_ - runStartFrame_;
    run_.wallSeconds = WallNow() - runStartWall_;
    run_.secondaryWeapons.clear();
    for (const auto& [at, name] : secondaryUsed_) run_.secondaryWeapons.push_back(name);
    records_.push_back(run_);
    engine::Log::Info("Bot: " + run_.SummaryLine());
    if (onRunRecorded) onRunRecorded(records_.back());
    phase_ = Phase::Home;
    if (RunIsAsked()) {
        wayRuns_ = 0;
        if (++askedRuns_ >= options_.runs) finished_ = true;
        return;
    }
    // A run on the way: the session goes on while the way opens arenas (a win, or keys paid).
    const int latest = NorvoKit::ProgressManager::LatestLevelNumber();
    if (latest != wayLatest_) {
        wayLatest_ = latest;
        wayRuns_ = 0;
    } else if (++wayRuns_ >= options_.wayTries) {
        Stop("the way to arena " + std::to_string(askedArena_) + " stops at arena " + std::to_string(run_.arena) + ": " +
             std::to_string(wayRuns_) + " runs on the way opened no arena");
    }
}

void Bot::Stop(const std::string& problem) {
    problem_ = problem;
    engine::Log::Warning("Bot: stopped: " + problem);
    finished_ = true;
    if (fingerDown_) ReleaseStick();
}

void Bot::Press(engine::Selectable* control) {
    if (fingerDown_) ReleaseStick();
    engine::Canvas::UpdateAll();
    auto* rect = dynamic_cast<engine::RectTransform*>(control->GetTransform());
    if (!rect) return;
    const engine::Vector2 centre = rect->ScreenCenter();
    // What the press lands on, for the log: a press that does nothing is found from it.
    const engine::Graphic* hit = engine::EventSystem::Raycast(centre);
    engine::Log::Verbose("Bot: presses " + control->GetGameObject()->Name() + " at " + std::to_string(centre.x) + "," +
                         std::to_string(centre.y) + ", over " + (hit ? hit->GetGameObject()->Name() : std::string("nothing")));
    script_.Schedule(frame_ + 1, engine::InputEvent::PointerDown(centre));
    script_.Schedule(frame_ + 2, engine::InputEvent::PointerUp(centre));
    waitUntil_ = frame_ + kPressSpacing;
    pressingUntil_ = frame_ + 3;
}

engine::Selectable* Bot::FindControl(std::initializer_list<const char*> names) const { return FindControlUnder(nullptr, names); }

engine::Selectable* Bot::FindControlUnder(const engine::Transform* root, std::initializer_list<const char*> names) const {
    const std::vector<engine::Selectable*>& controls = controls_.Active(runtime_.GetWorld(), frame_);
    auto givenUp = [&](const engine::Selectable* c) {
        return std::any_of(givenUp_.begin(), givenUp_.end(), [&](const auto& h) { return h.Get() == c; });
    };
    // The name first: it rules out nearly every control at the cost of a text compare, where
    // pressable asks every canvas group above the control.
    for (const char* name : names)
        for (engine::Selectable* c : controls)
            if (c->GetGameObject()->Name() == name && c->GetGameObject()->ActiveInHierarchy() && c->IsInteractable() &&
                (!root || c->GetTransform()->IsChildOf(root)) && !givenUp(c))
                return c;
    return nullptr;
}

void Bot::Answer(engine::Selectable* control) {
    if (lastAnswer_.Get() == control) {
        if (++answerRepeats_ >= kAnswerRepeats) {
            engine::Log::Warning("Bot: " + control->GetGameObject()->Name() + " was pressed " + std::to_string(answerRepeats_) +
                                 " times to no effect; another answer is tried");
            givenUp_.emplace_back(control);
            lastAnswer_ = {};
            answerRepeats_ = 0;
            return;
        }
    } else {
        lastAnswer_ = engine::Handle<engine::Selectable>(control);
        answerRepeats_ = 1;
    }
    Press(control);
}

void Bot::ReleaseStick() {
    if (!fingerDown_) return;
    script_.Schedule(frame_, engine::InputEvent::PointerUp(anchor_));
    fingerDown_ = false;
}

void Bot::Steer() {
    LevelManager* hub = LevelManager::Instance.Get();
    NorvoKit::Joystick* stick = hub ? hub->Joystick() : nullptr;
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    if (!stick || !motor || !stick->IsActive()) {
        if (fingerDown_) ReleaseStick();
        return;
    }
    if (!heroPlaced_) {
        arenaCentre_ = Flat(motor->GetTransform()->Position());
        heroPlaced_ = true;
    }
    // A finger that did not open the stick (it came down while the stick was off) is lifted and
    // put down again.
    if (fingerDown_ && !stick->BeingControlled() && frame_ - fingerDownFrame_ > 2) {
        ReleaseStick();
        return;
    }
    if (!fingerDown_) {
        anchor_ = {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.3f};
        // The stick does not open under the interface: a panel is in the way.
        if (engine::EventSystem::Raycast(anchor_)) return;
        script_.Schedule(frame_, engine::InputEvent::PointerDown(anchor_));
        fingerDown_ = true;
        fingerDownFrame_ = frame_;
        return;
    }
    const engine::Vector3 hero = Flat(motor->GetTransform()->Position());
    const engine::Vector3 want = AlongWalls(hero, Unstick(hero, ChooseDirection()));
    // The stick's directions are the camera's, flattened on the ground (as the hero's motor reads
    // them): up on the screen is the camera's forward.
    engine::Vector3 forward = engine::Vector3::Forward();
    if (engine::Camera* cam = engine::Camera::Main()) {
        forward = Flat(cam->GetTransform()->Forward());
        if (forward.SqrMagnitude() < 1e-12f) forward = Flat(cam->GetTransform()->Up());
    }
    const engine::Quaternion frame = engine::Quaternion::LookRotation(forward, engine::Vector3::Up());
    const engine::Vector3 local = frame.Inverse() * want;
    const float reach = stick->stickMaxDistance > 0 ? stick->stickMaxDistance : 50.0f;
    const engine::Vector2 to{anchor_.x + local.x * reach, anchor_.y + local.z * reach};
    script_.Schedule(frame_, engine::InputEvent::PointerMove(to));
}

engine::Vector3 Bot::ChooseDirection() {
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    const engine::Vector3 hero = Flat(motor->GetTransform()->Position());

    // Away from the enemies close by, the closest the most; towards the nearest when none is
    // close, so the hero's weapon (which fires at the nearest enemy in its reach) finds one.
    engine::Vector3 away;
    engine::Vector3 nearestAt;
    float nearest = -1;
    size_t looked = 0;
    for (const engine::Handle<Enemy>& h : EnemiesTracker::SpawnedUnits()) {
        if (++looked > 40) break;  // nearest first: the rest are far
        Enemy* e = h.Get();
        if (!e || e->IsDead()) continue;
        const engine::Vector3 at = Flat(e->GetTransform()->Position());
        engine::Vector3 d = hero - at;
        const float dist = d.Magnitude();
        if (nearest < 0 || dist < nearest) {
            nearest = dist;
            nearestAt = at;
        }
        if (dist > kThreatRange) continue;
        if (dist < 1e-3f) d = {1, 0, 0};
        const float closeness = (kThreatRange - dist) / kThreatRange;
        away += d.Normalized() * (closeness * closeness * 3);
    }
    engine::Vector3 hunt;
    const float threat = away.Magnitude();
    if (hunting_ && nearest > 0) {
        const engine::Vector3 way = WayTo(Goal::Enemy, hero, nearestAt);
        if (way.SqrMagnitude() > 0) return way;
    }
    if (nearest > kHuntDistance && threat <= 0.5f) hunt = WayTo(Goal::Enemy, hero, nearestAt) * 0.6f;

    // Towards the loot in reach, boldly when nothing is close.
    engine::Vector3 seek;
    if (Loot* loot = lootTarget_.Get()) {
        engine::Vector3 to = Flat(loot->GetTransform()->Position()) - hero;
        if (loot->isCollectible && !loot->collected && to.Magnitude() > 0.3f)
            seek = WayTo(Goal::Loot, hero, hero + to) * (threat < 0.5f ? 1.0f : 0.3f);
    }

    // Back towards the middle of the arena when far from it, so the hero is not cornered; not
    // while the run stands still (the last enemies are far off and must be closed in on).
    engine::Vector3 home = arenaCentre_ - hero;
    const float fromCentre = home.Magnitude();
    engine::Vector3 pull;
    if (fromCentre > kFreeRadius && frame_ - lastProgressFrame_ <= kStragglerFrames)
        pull = WayTo(Goal::Centre, hero, arenaCentre_) * std::clamp((fromCentre - kFreeRadius) / kFreeRadius, 0.0f, 1.5f);

    engine::Vector3 dir = away + seek + pull + hunt;
    if (dir.Magnitude() < 0.05f) {
        // Nothing to run from or to: circle the middle.
        dir = fromCentre > 1e-3f ? engine::Vector3{-home.z, 0, home.x}.Normalized() : engine::Vector3{1, 0, 0};
    }
    return dir.Normalized();
}

engine::Vector3 Bot::WayTo(Goal goal, engine::Vector3 hero, engine::Vector3 target) {
    engine::Vector3 straight = Flat(target - hero);
    if (straight.Magnitude() < 1e-3f) return {};
    straight = straight.Normalized();
    Route& route = routes_[static_cast<int>(goal)];
    if (route.madeAt < 0 || frame_ - route.madeAt >= kRouteFrames || (Flat(route.target) - Flat(target)).Magnitude() > kRouteDrift) {
        route.madeAt = frame_;
        route.target = target;
        route.path.Clear();
        engine::NavHit from;
        engine::NavHit to;
        NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
        const engine::Vector3 at = motor ? motor->GetTransform()->Position() : hero;
        if (engine::Navigation::SamplePosition(at, kMeshReach, engine::NavAllAreas, from) &&
            engine::Navigation::SamplePosition({target.x, at.y, target.z}, kTargetMeshReach, engine::NavAllAreas, to))
            engine::Navigation::CalculatePath(from.position, to.position, engine::NavAllAreas, route.path);
    }
    if (route.path.Status() == engine::NavPathStatus::Invalid) return straight;
    // The first corner not yet passed; the last one is the target itself.
    const std::vector<engine::Vector3>& corners = route.path.Corners();
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        const engine::Vector3 d = Flat(corners[i]) - hero;
        if (d.Magnitude() > kCornerReached) return d.Normalized();
    }
    return straight;
}

engine::Vector3 Bot::AlongWalls(engine::Vector3 hero, engine::Vector3 want) {
    if (want.SqrMagnitude() < 1e-6f) return want;
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    const float y = motor ? motor->GetTransform()->Position().y : 0.0f;
    const engine::Vector3 from{hero.x, y, hero.z};
    engine::NavHit wall;
    if (!engine::Navigation::Raycast(from, from + want * kWallLook, engine::NavAllAreas, wall)) return want;
    const engine::Vector3 normal = Flat(wall.normal);
    if (normal.SqrMagnitude() < 1e-6f) return want;  // off the ground or no mesh: nothing to follow
    const engine::Vector3 n = normal.Normalized();
    const float into = want.x * n.x + want.z * n.z;
    if (into >= 0) return want;
    // The wall's own direction, on the side the stick leans to. Nearly straight into the wall
    // either side will do, and a slide just made keeps its side (worked out afresh each frame, the
    // side flips at a corner and the hero steps to and fro on the spot).
    engine::Vector3 along = want - n * into;
    const bool headOn = along.SqrMagnitude() < kHeadOn * kHeadOn;
    if (along.SqrMagnitude() < 1e-4f) along = {-n.z, 0, n.x};
    along = along.Normalized();
    if (headOn && frame_ - slideFrame_ <= kSlideKeepFrames && along.x * slideWay_.x + along.z * slideWay_.z < 0)
        along = -along;
    slideWay_ = along;
    slideFrame_ = frame_;
    return along;
}

engine::Vector3 Bot::Unstick(engine::Vector3 hero, engine::Vector3 want) {
    NorvoKit::Joystick* stick = LevelManager::Instance.Get() ? LevelManager::Instance->Joystick() : nullptr;
    const double dt = engine::Time::DeltaTime();
    // Only time the stick really pushes counts: a stick not yet open, or a stopped game, moves no
    // one.
    if (!stick || !stick->BeingControlled() || dt <= 0) {
        lastHero_ = hero;
        walked_ = 0;
        stillClock_ = 0;
        return escapeLeft_ > 0 ? escapeWay_ : want;
    }
    if (escapeLeft_ > 0) escapeLeft_ -= dt;
    walked_ += (hero - lastHero_).Magnitude();
    lastHero_ = hero;
    stillClock_ += dt;
    if (stillClock_ >= kPinnedLook) {
        // Pinned: it hardly walked at all (a hero dodging to and fro walks, however little ground
        // it gains).
        const bool pinned = walked_ < kPinnedDistance;
        walked_ = 0;
        stillClock_ = 0;
        if (!pinned) {
            pinnedLooks_ = 0;
        } else {
            // The next turn in the list each look in a row; the first turn whose ground is open
            // (the walkable ground may not show what pins the hero, so the turn is taken anyway).
            const engine::Vector3 base = want.SqrMagnitude() > 1e-6f ? want : engine::Vector3{1, 0, 0};
            const int count = static_cast<int>(std::size(kEscapeTurns));
            NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
            const float y = motor ? motor->GetTransform()->Position().y : 0.0f;
            const engine::Vector3 from{hero.x, y, hero.z};
            engine::Vector3 chosen;
            for (int i = 0; i < count; ++i) {
                const float turn = kEscapeTurns[(pinnedLooks_ + i) % count] * 3.14159265f / 180.0f;
                const engine::Vector3 way{base.x * std::cos(turn) - base.z * std::sin(turn), 0,
                                          base.x * std::sin(turn) + base.z * std::cos(turn)};
                if (i == 0) chosen = way;
                engine::NavHit wall;
                if (!engine::Navigation::Raycast(from, from + way * kWallLook, engine::NavAllAreas, wall) ||
                    wall.distance >= kWallLook * 0.75f) {
                    chosen = way;
                    break;
                }
            }
            ++pinnedLooks_;
            escapeWay_ = chosen.Normalized();
            escapeLeft_ = kEscapeSeconds + kEscapeLonger * std::min(pinnedLooks_ - 1, 4);
            engine::Log::Verbose("Bot: the hero is pinned at " + std::to_string(hero.x) + "," + std::to_string(hero.z) +
                                 " and steps aside (" + std::to_string(pinnedLooks_) + " in a row)");
        }
    }
    return escapeLeft_ > 0 ? escapeWay_ : want;
}

std::map<std::string, int> Bot::Currencies() const {
    std::map<std::string, int> out;
    for (const char* name : kCurrencies)
        out[name] = static_cast<int>(std::lround(SavedNumber((std::string("Currencies/") + name).c_str())));
    return out;
}

float Bot::SavedNumber(engine::Handle<NorvoKit::ScriptableFloat>& kept, const char* path) const {
    if (!kept.Get()) kept = engine::Handle<NorvoKit::ScriptableFloat>(engine::Resources::Load<NorvoKit::ScriptableFloat>(path));
    NorvoKit::ScriptableFloat* number = kept.Get();
    return number ? number->GetValue() : 0.0f;
}

float Bot::SavedNumber(const char* path) const {
    auto* number = engine::Resources::Load<NorvoKit::ScriptableFloat>(path);
    return number ? number->GetValue() : 0.0f;
}

}  // namespace bot
