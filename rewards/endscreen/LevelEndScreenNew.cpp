/*
 * Runs the end screen's partitions one after another in a routine that level events start and
 * restart. Show replaces a showing under way, Showing prepares, filters and plays the partitions,
 * and Close ends it early and hides the group. They share showingEnum, the handle of the running
 * routine, and currentlyPlayingPartition, the one partition a tap can skip. Both have to be
 * cleared along with what they refer to, because IsShowing and the wait loop in Showing rely on
 * them.
 */
#include "rewards/endscreen/LevelEndScreenNew.h"

#include "engine/core/Application.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/TransulcentSourceGrabber.h"

using NorvoKit::ProgressManager;

void LevelEndScreenNew::OnEnable() {
    completed_ = ProgressManager::OnLevelCompleted.AddListener(this, &LevelEndScreenNew::Show);
    failed_ = ProgressManager::OnLevelFailed.AddListener(this, &LevelEndScreenNew::Show);
    quit_ = ProgressManager::OnLevelQuit.AddListener(this, &LevelEndScreenNew::Show);
    blur_ = TransulcentSourceGrabber::OnSourceUpdated().AddListener(this, &LevelEndScreenNew::UpdateTranslucentSource);
    // An update raised before this component was enabled never reached it, so the present source
    // is fetched at once.
    UpdateTranslucentSource();
}

void LevelEndScreenNew::OnDisable() {
    ProgressManager::OnLevelCompleted.RemoveListener(completed_);
    ProgressManager::OnLevelFailed.RemoveListener(failed_);
    ProgressManager::OnLevelQuit.RemoveListener(quit_);
    TransulcentSourceGrabber::OnSourceUpdated().RemoveListener(blur_);
    completed_ = failed_ = quit_ = blur_ = 0;
    // With the handle empty IsShowing returns false, and the next Show has no old routine to stop.
    showingEnum = {};
}

void LevelEndScreenNew::UpdateTranslucentSource() {
    engine::BlurredBackdropSource* source = TransulcentSourceGrabber::BlurSource.Get();
    // When the grabber has no source the current one serves; if that is null too, blurSource ends
    // up empty and Show skips the blur.
    if (!source) source = engine::BlurredBackdropSource::Current();
    blurSource = engine::Handle<engine::BlurredBackdropSource>(source);
}

void LevelEndScreenNew::Show() {
    if (engine::BlurredBackdropSource* source = blurSource.Get()) source->RenderFreshBlur();
    // The old routine is stopped before its partition, so it can't answer that partition's end by
    // playing the next one.
    if (showingEnum.IsValid()) StopRoutine(showingEnum);
    if (AnimatedUIPartition* playing = currentlyPlayingPartition.Get()) playing->Stop();
    currentlyPlayingPartition = {};
    showingEnum = StartRoutine(Showing());
}

bool LevelEndScreenNew::TapThisFrame() {
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (!in) return false;
    if (in->GetPointerDown()) return true;
    // Only a touch in its Began phase counts, so a finger held down from an earlier frame doesn't
    // go on skipping partitions.
    for (const engine::Touch& touch : in->Touches())
        if (touch.phase == engine::TouchPhase::Began) return true;
    return false;
}

engine::Routine LevelEndScreenNew::Showing() {
    // Emptied first so that a restarted showing doesn't list partitions twice. It stays filled
    // after the last one has played, because Close still has to notify them.
    displayedPartitions.clear();
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Show();

    // Every partition is prepared and tested before any plays.
    for (const auto& handle : partitions) {
        AnimatedUIPartition* partition = handle.Get();
        if (!partition) continue;
        partition->Initialize();
        if (partition->AreConditionsMet()) {
            partition->GetGameObject()->SetActive(true);
            displayedPartitions.push_back(handle);
        } else {
            partition->GetGameObject()->SetActive(false);
        }
    }

    for (size_t i = 0; i < displayedPartitions.size(); ++i) {
        AnimatedUIPartition* partition = displayedPartitions[i].Get();
        if (!partition) continue;
        currentlyPlayingPartition = displayedPartitions[i];
        // Shared with the callback, which may outlive this frame of the routine.
        auto goToNext = std::make_shared<bool>(false);
        // If the callback runs before Play returns, the wait loop is never entered and the next
        // partition starts in the same frame.
        partition->Play(false, [goToNext] { *goToNext = true; });
        while (!*goToNext) {
            // One tap skips one partition: the tap that skipped the one before (whose completion
            // started this one in the same frame) is not applied again.
            const int64_t frame = engine::Time::FrameCount();
            if (frame != lastSkipFrame_ && TapThisFrame()) {
                // For example, a tap in frame 500 skips one partition; if the next one starts in
                // 500 as well, it can be skipped from 501 on.
                lastSkipFrame_ = frame;
                if (AnimatedUIPartition* current = currentlyPlayingPartition.Get()) current->Skip();
            }
            // Skip may have completed the partition, so the flag is read again here to move on
            // without losing a frame.
            if (*goToNext) break;
            co_await engine::NextFrame{};
            // An empty handle means the partition waited on is gone and its callback may never
            // come; the routine ends here instead of waiting forever.
            if (!currentlyPlayingPartition.Get()) co_return;
        }
    }
    currentlyPlayingPartition = {};
    showingEnum = {};
}

// Skips through the partitions directly and leaves lastSkipFrame_ alone, so the key doesn't use up
// the frame's tap.
void LevelEndScreenNew::Update() {
    if (!engine::Application::IsDebugBuild()) return;
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (!in || !in->GetKeyDown(engine::Key::Z)) return;
    for (const auto& handle : partitions)
        if (AnimatedUIPartition* partition = handle.Get())
            if (partition->IsPlaying()) partition->Skip();
}

void LevelEndScreenNew::Close() {
    if (showingEnum.IsValid()) StopRoutine(showingEnum);
    showingEnum = {};
    if (AnimatedUIPartition* playing = currentlyPlayingPartition.Get()) playing->Stop();
    currentlyPlayingPartition = {};
    // Partitions that failed their test in the last showing are not in this list and are not told.
    for (const auto& handle : displayedPartitions)
        if (AnimatedUIPartition* partition = handle.Get()) partition->ContainerClosed();
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Hide();
}

ENGINE_REGISTER(LevelEndScreenNew) {
    using T = LevelEndScreenNew;
    type.Name("LevelEndScreenNew")
        .Base<engine::Component>()
        .Field("partitions", &T::partitions, "every partition of the screen, in play order")
        .Field("myUIEG", &T::myUIEG, "the whole screen")
        .Field("screenCanvasGroup", &T::screenCanvasGroup, "the screen's canvas group")
        .Field("blurImage", &T::blurImage, "the blurred backdrop")
        .Field("showWinScreenDelay", &T::showWinScreenDelay, "kept for layout; not waited on")
        .Field("showLoseScreenDelay", &T::showLoseScreenDelay, "kept for layout; not waited on")
        .Field("showQuitScreenDelay", &T::showQuitScreenDelay, "kept for layout; not waited on")
        .Method("Show", &T::Show)
        .Method("Close", &T::Close)
        .Method("UpdateTranslucentSource", &T::UpdateTranslucentSource);
}
