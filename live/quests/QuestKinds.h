#pragma once
// The three quest kinds:
// - QuestSFChange counts the adds and/or deducts of a saved number up to a required amount
//   (deducts count up too, so a Decrease quest counts what was spent);
// - QuestSFTargetValue waits for a saved number's whole value to equal a target exactly (a jump
//   over the target leaves it open until a later change lands on it);
// - QuestListenToEvent completes when an event bound by name fires (an event trigger's
//   "OnTriggered", a component's event) and meets its relation.
// A change or target quest's amount may come from an equation, frozen under
// "<cat>_<q>_FloatChange" while the quest is active, so the requirement stays what it was when
// the quest was offered.

#include <string>

#include "kit/core/FloatChange.h"
#include "kit/core/ListenToEvent.h"
#include "live/quests/Quest.h"

namespace NorvoKit::Quests {

class QuestSFChange : public Quest {
public:
    enum class TrackDirection { Increase = 0, Decrease = 1, Both = 2 };
    static constexpr const char* PrefsMadeChangePostfix = "_MadeChange";

    FloatChange floatChange;
    TrackDirection track = TrackDirection::Increase;
    int currentChange = 0;

    ~QuestSFChange() override;

    int CurrentChange() const { return currentChange; }
    // The amount, truncated toward zero.
    int RequiredChange() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void UpdateProgress(int progressValue) override;
    void VerifyProgress() override;
    void OnComplete() override;
    void OnInitialize() override;
    void OnSave() override;
    void OnLoad() override;
    void OnClaimAwards() override;
    void OnResetSavedData() override;
    std::string ProcessDescriptionText(const std::string& text) const override;

    void OnSFIncreased(int addedValue) { UpdateProgress(addedValue); }
    void OnSFDecreased(int deductedValue) { UpdateProgress(deductedValue); }
    void OnSFDataReset();

private:
    void StopListeningToChanges();
    void StopListeningToReset();
    engine::Handle<NorvoKit::ScriptableFloat> watched_;
    engine::ListenerId addListener_ = 0, deductListener_ = 0, resetListener_ = 0;
    std::string keyMadeChange_;
};

class QuestSFTargetValue : public Quest {
public:
    FloatChange floatChange;

    ~QuestSFTargetValue() override;

    // The saved number's value, truncated toward zero (0 without a saved number).
    int CurrentValue() const;
    // The target amount, truncated toward zero.
    int RequiredValue() const;

    void OnActivate() override;
    void OnDeactivate() override { StopListening(); }
    void UpdateProgress(int progressValue) override;
    void VerifyProgress() override;
    void OnComplete() override { StopListening(); }
    void OnInitialize() override;
    void OnSave() override;
    void OnLoad() override;
    void OnClaimAwards() override;
    std::string ProcessDescriptionText(const std::string& text) const override;

    void OnSFValueChanged(bool hidden);

private:
    void StopListening();
    engine::Handle<NorvoKit::ScriptableFloat> watched_;
    engine::ListenerId changeListener_ = 0;
};

class QuestListenToEvent : public Quest {
public:
    NorvoKit::ListenToEvent listenToEvent;

    void OnActivate() override { listenToEvent.StartListening(); }
    void OnDeactivate() override { listenToEvent.StopListening(); }
    void UpdateProgress(int) override {}
    void VerifyProgress() override {}
    void OnComplete() override {}
    // Binds the listener with this quest's completion as its action; a binding that fails
    // (no target, component or event of that name) leaves the quest to never complete by event.
    void OnInitialize() override;
    bool IsBound() const { return bound_; }

private:
    bool bound_ = false;
};

// Replaces every "{VALUE}" of `text` with `value`.
std::string ReplaceValuePlaceholder(const std::string& text, const std::string& placeholder, const std::string& value);

}  // namespace NorvoKit::Quests
