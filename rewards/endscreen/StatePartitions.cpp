/*
 * Chooses the banner's words and colour from how the run ended, then moves the banner between two
 * placements. The first partition writes the text in Initialize, snaps the banner to its spot when
 * play starts and holds it there; the second slides it to the top. Each has its own handle to the
 * mover, and both complete by themselves once their wait is over.
 */
#include "rewards/endscreen/StatePartitions.h"

#include "engine/data/Registry.h"
#include "level/run/LevelManager.h"
#include "rewards/endscreen/PartitionParts.h"

void StateAnnouncementPartition::Initialize() {
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        const NorvoKit::LocalizedString* label = nullptr;
        engine::Color color;
        // A lost run, for example, selects lostText and lostColor, red by default. An active run
        // leaves label null, so neither text nor colour is touched below.
        switch (hub->GetRunState()) {
            case RunState::Quit: label = &quitText; color = quitColor; break;
            case RunState::Won: label = &wonText; color = wonColor; break;
            case RunState::Lost: label = &lostText; color = lostColor; break;
            case RunState::Active: break;  // the banner keeps what it shows
        }
        if (label)
            if (engine::Text* text = bannerTXT.Get()) {
                text->SetText(label->GetLocalizedString());
                text->color = color;
            }
    }
    // Hidden even when there is no hub, so that Playing can bring the group in with its normal
    // show.
    endscreen::Hide(myUIEG.Get(), true);
}

void StateAnnouncementPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    // A duration of zero puts the banner on the spot at once instead of sliding it from wherever
    // it stood.
    if (NorvoKit::UI::RectToRect* mover = bannerRTR.Get()) mover->GoToRect(announcementPlacement.Get(), 0);
}

void StateAnnouncementPartition::FastForward() {
    // Playing may already have started the show, so the group is shown here only if it is not
    // visible yet.
    if (!endscreen::Visible(myUIEG.Get())) endscreen::Show(myUIEG.Get());
}

engine::Routine StateAnnouncementPartition::Playing() {
    endscreen::Show(myUIEG.Get());
    // The NoThanks button can complete the partition before this hold runs out.
    co_await engine::WaitForSeconds(announcementDuration);
    Complete();
}

bool StateAnnouncementTopPositionPartition::AreConditionsMet() {
    // This test has a side effect: the placement's object is switched on before Playing or
    // FastForward sends the banner to it.
    if (engine::RectTransform* place = announcementPlacement.Get()) place->GetGameObject()->SetActive(true);
    return true;
}

void StateAnnouncementTopPositionPartition::FastForward() {
    if (NorvoKit::UI::RectToRect* mover = bannerRTR.Get()) mover->GoToRect(announcementPlacement.Get(), 0);
}

engine::Routine StateAnnouncementTopPositionPartition::Playing() {
    if (NorvoKit::UI::RectToRect* mover = bannerRTR.Get())
        mover->GoToRect(announcementPlacement.Get(), bannerMovementDuration);
    // Completes slightly before the slide ends, after 0.9 s of a 1 s move, so the sequence can go
    // on while the banner settles. The wait also runs when there is no mover.
    co_await engine::WaitForSeconds(0.9f * bannerMovementDuration);
    Complete();
}

ENGINE_REGISTER(StateAnnouncementPartition) {
    using T = StateAnnouncementPartition;
    type.Name("StateAnnouncementPartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIEG", &T::myUIEG, "the banner's group")
        .Field("bannerRTR", &T::bannerRTR, "the banner's mover")
        .Field("bannerTXT", &T::bannerTXT, "the banner's text")
        .Field("announcementPlacement", &T::announcementPlacement, "where the banner is announced")
        .Field("announcementDuration", &T::announcementDuration, "seconds the announcement holds")
        .Field("lostText", &T::lostText, "the banner after a loss")
        .Field("lostColor", &T::lostColor, "its colour")
        .Field("wonText", &T::wonText, "the banner after a win")
        .Field("wonColor", &T::wonColor, "its colour")
        .Field("quitText", &T::quitText, "the banner after a quit")
        .Field("quitColor", &T::quitColor, "its colour")
        .Method("NoThanks", &T::NoThanks);
}

// No group is registered here, since this partition moves the banner without showing or hiding it.
ENGINE_REGISTER(StateAnnouncementTopPositionPartition) {
    using T = StateAnnouncementTopPositionPartition;
    type.Name("StateAnnouncementTopPositionPartition")
        .Base<AnimatedUIPartition>()
        .Field("bannerRTR", &T::bannerRTR, "the banner's mover")
        .Field("announcementPlacement", &T::announcementPlacement, "the top placement")
        .Field("bannerMovementDuration", &T::bannerMovementDuration, "seconds of the slide");
}
