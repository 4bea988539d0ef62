/*
 * Drives the quest categories from the component's life: Awake swaps the authored handles for
 * initialised copies, Enable starts those copies and the tick loop, and Disable stops both. In
 * between, availability events move a category among the raw-pointer lists, and joining or leaving
 * activeCategories is what calls its Activate or Deactivate. The lists and the handles in
 * categories point into owned_, so they must be cleared or rebuilt together with it. A game reset
 * runs as Disable, the wipe, Initialize from authored_, then Enable. The enable, disable, pause,
 * quit and reset callbacks test retired_, so a leaving copy touches no category.
 */
#include "live/quests/QuestsManager.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/core/GameReset.h"

namespace NorvoKit::Quests {

engine::Handle<QuestsManager> QuestsManager::Instance;

namespace {
constexpr const char* kPrefix = "<Color=cyan>Quests System : </color>";

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
// Takes out the first match and keeps the order of the rest; an item that is not listed changes
// nothing, so callers need no check first.
template <class T>
void Remove(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

void QuestsManager::LogManager(const char* text) const {
    if (showManagerLogs) engine::Log::Info(std::string(kPrefix) + text);
}

void QuestsManager::Awake() {
    if (keepThroughSceneLoads) {
        QuestsManager* kept = Instance.Get();
        if (kept && kept != this && !kept->retired_) {
            // The home scene loaded again: the kept quest system goes on; this copy leaves.
            retired_ = true;
            // retired_ is already set here, so if deactivating the object calls OnDisable, that
            // returns before it reaches Disable.
            GetGameObject()->SetActive(false);
            if (engine::World* world = engine::World::Current()) world->Destroy(GetGameObject());
            return;
        }
        Instance = this;
        if (engine::World* world = engine::World::Current()) world->SurviveLoads(GetGameObject());
    } else if (!Instance.Get()) {
        // Without keepThroughSceneLoads a second manager leaves Instance alone but still goes on
        // to make and run its own copies.
        Instance = this;
    }
    pauseListener_ = engine::Application::pauseChanged.AddListener(this, &QuestsManager::OnApplicationPause);
    quitListener_ = engine::Application::quitting.AddListener(this, &QuestsManager::OnApplicationQuit);
    beforeResetListener_ = NorvoKit::GameReset::OnBeforeGameReset.AddListener(this, &QuestsManager::OnBeforeGameReset);
    resetListener_ = NorvoKit::GameReset::OnGameReset.AddListener(this, &QuestsManager::OnGameReset);
    // Has to come before Initialize, which overwrites categories with handles to the copies; a
    // reset needs the authored ones again.
    authored_ = categories;
    Initialize();
}

void QuestsManager::OnEnable() {
    if (!retired_) Enable();
}

void QuestsManager::Start() {
    if (!retired_) isStarted = true;
}

void QuestsManager::OnDisable() {
    if (!retired_) Disable();
}

void QuestsManager::OnDestroy() {
    if (pauseListener_) engine::Application::pauseChanged.RemoveListener(pauseListener_);
    if (quitListener_) engine::Application::quitting.RemoveListener(quitListener_);
    pauseListener_ = quitListener_ = 0;
    NorvoKit::GameReset::OnBeforeGameReset.RemoveListener(beforeResetListener_);
    NorvoKit::GameReset::OnGameReset.RemoveListener(resetListener_);
    beforeResetListener_ = resetListener_ = 0;
    // The test keeps a retiring copy from clearing the handle of the manager that stays.
    if (Instance.Get() == this) Instance.Reset();
}

// Builds the copies from whatever categories holds at the call, so that must be authored handles:
// the first line destroys the earlier copies. Empty handles and failed clones are skipped, so
// categories can end up shorter than the authored list, with its order kept.
void QuestsManager::Initialize() {
    owned_.clear();
    std::vector<engine::Handle<QuestsCategory>> copies;
    for (const engine::Handle<QuestsCategory>& authored : categories) {
        const QuestsCategory* original = authored.Get();
        if (!original) continue;
        std::unique_ptr<QuestsCategory> copy = original->CloneAs<QuestsCategory>();
        if (!copy) continue;
        copy->Initialize(this);
        copies.emplace_back(copy.get());
        owned_.push_back(std::move(copy));
    }
    categories = std::move(copies);
    activeCategories.reserve(categories.size());
    availableCategories.reserve(categories.size());
    unavailableCategories.reserve(categories.size());
    LogManager("====== Is Initialize ======");
}

// Enables a category before listening to it, then applies its present state by hand, so the lists
// are right whether or not Enable raised an event.
void QuestsManager::Enable() {
    isEnabled = true;
    for (const engine::Handle<QuestsCategory>& handle : categories) {
        QuestsCategory* c = handle.Get();
        if (!c) continue;
        c->Enable();
        c->OnBecameAvailable.AddListener(this, &QuestsManager::OnCategoryBecameAvailable);
        c->OnBecameUnavailable.AddListener(this, &QuestsManager::OnCategoryBecameUnavailable);
        if (c->IsUnlocked()) OnCategoryBecameAvailable(c);
        else OnCategoryBecameUnavailable(c);
    }
    // Stops a loop left from an earlier Enable; two loops would take two seconds off a timed
    // category for one real second.
    if (tick_.IsValid()) StopRoutine(tick_);
    tick_ = StartRoutine(UpdatingTick());
    LogManager("====== Is Enabled ======");
}

// Leaves the three lists as they are. On the next Enable a category still in activeCategories is
// therefore not activated a second time by ActivateCategory.
void QuestsManager::Disable() {
    isEnabled = false;
    if (tick_.IsValid()) StopRoutine(tick_);
    tick_ = {};
    for (const engine::Handle<QuestsCategory>& handle : categories) {
        QuestsCategory* c = handle.Get();
        if (!c) continue;
        c->Disable();
        c->OnBecameAvailable.RemoveListener(this, &QuestsManager::OnCategoryBecameAvailable);
        c->OnBecameUnavailable.RemoveListener(this, &QuestsManager::OnCategoryBecameUnavailable);
    }
    LogManager("====== Is Disabled ======");
}

void QuestsManager::Pause() {
    for (const engine::Handle<QuestsCategory>& handle : categories)
        if (QuestsCategory* c = handle.Get()) c->Pause();
}

void QuestsManager::Resume() {
    for (const engine::Handle<QuestsCategory>& handle : categories)
        if (QuestsCategory* c = handle.Get()) c->Resume();
}

void QuestsManager::OnApplicationPause(bool paused) {
    // Before Start has run, a pause or resume from the application is ignored.
    if (!isStarted || retired_) return;
    if (paused) Pause();
    else Resume();
}

void QuestsManager::OnBeforeGameReset() {
    // Stopping saves each category; done before the wipe, so nothing of it survives.
    if (retired_) return;
    resumeAfterReset_ = isEnabled;
    if (isEnabled) Disable();
}

void QuestsManager::OnGameReset() {
    if (retired_) return;
    // Fresh copies of the authored categories read the emptied store.
    activeCategories.clear();
    // The lists hold raw pointers to copies that Initialize is about to destroy, so they are
    // emptied first.
    availableCategories.clear();
    unavailableCategories.clear();
    categories = authored_;
    Initialize();
    if (resumeAfterReset_) Enable();
    resumeAfterReset_ = false;
}

void QuestsManager::OnApplicationQuit() {
    if (isStarted && !retired_) Pause();
}

engine::Routine QuestsManager::UpdatingTick() {
    while (isEnabled) {
        // Walks by index and reads the size again on each turn, because a Tick that changes a
        // category's availability can alter this list through the handlers below.
        for (size_t i = 0; i < activeCategories.size(); ++i) activeCategories[i]->Tick();
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

// Lists the category before activating it, so if Activate makes it unavailable at once,
// DeactivateCategory finds it listed and can undo the step.
void QuestsManager::ActivateCategory(QuestsCategory* category) {
    if (!category || Contains(activeCategories, category)) return;
    activeCategories.push_back(category);
    category->Activate();
}

void QuestsManager::DeactivateCategory(QuestsCategory* category) {
    if (!category || !Contains(activeCategories, category)) return;
    Remove(activeCategories, category);
    category->Deactivate();
}

bool QuestsManager::HasUnclaimedRewards() const {
    for (const engine::Handle<QuestsCategory>& handle : categories)
        if (const QuestsCategory* c = handle.Get(); c && c->HasUnclaimedRewards()) return true;
    return false;
}

void QuestsManager::OnCategoryBecameAvailable(QuestsCategory* category) {
    // A completed category is left where it is, neither listed as available nor activated. One
    // that is unlocked but already completed at Enable thus gets no ticks.
    if (category->IsCompleted()) return;
    Remove(unavailableCategories, category);
    if (!Contains(availableCategories, category)) availableCategories.push_back(category);
    ActivateCategory(category);
    if (showCategoryLogs)
        engine::Log::Info(std::string(kPrefix) + "Category : \"" + category->ID() + "\"====== is became Available ======");
}

void QuestsManager::OnCategoryBecameUnavailable(QuestsCategory* category) {
    // A repeated event stops here, so Deactivate is not called twice for one loss of availability.
    if (Contains(unavailableCategories, category)) return;
    Remove(availableCategories, category);
    unavailableCategories.push_back(category);
    DeactivateCategory(category);
    if (showCategoryLogs)
        engine::Log::Info(std::string(kPrefix) + "Category : \"" + category->ID() + "\"====== is became Unavailable ======");
}

}  // namespace NorvoKit::Quests

// The quests button registers with order 30. Its Awake stores pointers to the category copies, so
// it depends on this component's Awake having made them.
ENGINE_REGISTER(NorvoKit::Quests::QuestsManager) {
    using M = NorvoKit::Quests::QuestsManager;
    type.Name("NorvoKit.Quests.QuestsManager")
        .Base<engine::Component>()
        .ExecutionOrder(10)
        .Field("categories", &M::categories, "the quest categories, in tab order")
        .Field("showQuestLogs", &M::showQuestLogs, "quests write their log lines")
        .Field("showCategoryLogs", &M::showCategoryLogs, "categories write their log lines")
        .Field("showManagerLogs", &M::showManagerLogs, "the manager writes its own lines")
        .Field("keepThroughSceneLoads", &M::keepThroughSceneLoads, "keep the first quest system through scene loads")
        .Method("Pause", &M::Pause)
        .Method("Resume", &M::Resume);
}
