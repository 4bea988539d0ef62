/*
 * Tracks progress for three kinds of quest and calls Complete when the goal is met. The
 * change-counting kind adds up a number's rises, falls or both; the target kind compares the
 * number's current value with a goal; the event kind binds Complete to an event at initialisation.
 * The first two subscribe on activation and unsubscribe on deactivation, keeping the watched
 * number in watched_ so that removal reaches the object they subscribed to. Their hooks are driven
 * by the base class, which also calls OnSave and OnLoad for the extra state.
 */
#include "live/quests/QuestKinds.h"

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"

namespace NorvoKit::Quests {

// For "Win {VALUE} fights" and "5", the match is at 4: "Win " is copied, "5" is added, and the
// search resumes at 4 + 7 = 11, leaving " fights" for the tail. Inserted text is not searched
// again. The placeholder must not be empty, or the search would not advance.
std::string ReplaceValuePlaceholder(const std::string& text, const std::string& placeholder, const std::string& value) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// ---- QuestSFChange ----

QuestSFChange::~QuestSFChange() {
    // The listeners point at this object, so they have to go before it does.
    StopListeningToChanges();
    StopListeningToReset();
}

// The fraction is dropped, so an amount of 10.5 requires 10.
int QuestSFChange::RequiredChange() const { return engine::Mathf::Truncate(floatChange.GetChangeAmount(false)); }

void QuestSFChange::OnInitialize() {
    floatChange.InitializeEquationSF(KeyPrefix() + "_FloatChange");
    keyMadeChange_ = KeyPrefix() + PrefsMadeChangePostfix;
}

void QuestSFChange::OnActivate() {
    // Raised before the number is checked, so displayed text refreshes even when there is nothing
    // to watch.
    OnDescriptionLangChanged.Invoke();
    NorvoKit::ScriptableFloat* number = floatChange.GetFloat();
    if (!number) return;
    // Both stops must run before watched_ is replaced, since they remove the ids from the number
    // it still holds.
    StopListeningToChanges();
    StopListeningToReset();
    watched_ = number;
    resetListener_ = number->OnSavedDataReset.AddListener(this, &QuestSFChange::OnSFDataReset);
    if (track == TrackDirection::Increase || track == TrackDirection::Both)
        addListener_ = number->OnAdd.AddListener(this, &QuestSFChange::OnSFIncreased);
    if (track == TrackDirection::Decrease || track == TrackDirection::Both)
        deductListener_ = number->OnDeduct.AddListener(this, &QuestSFChange::OnSFDecreased);
}

// Zeroed ids make repeated calls harmless, and a number that no longer exists is skipped.
void QuestSFChange::StopListeningToChanges() {
    NorvoKit::ScriptableFloat* number = watched_.Get();
    if (number && addListener_) number->OnAdd.RemoveListener(addListener_);
    if (number && deductListener_) number->OnDeduct.RemoveListener(deductListener_);
    addListener_ = deductListener_ = 0;
}

void QuestSFChange::StopListeningToReset() {
    NorvoKit::ScriptableFloat* number = watched_.Get();
    if (number && resetListener_) number->OnSavedDataReset.RemoveListener(resetListener_);
    resetListener_ = 0;
}

void QuestSFChange::OnDeactivate() {
    StopListeningToChanges();
    StopListeningToReset();
}

// Complete has already run OnDeactivate by this point, so the ids are zero and this call changes
// nothing.
void QuestSFChange::OnComplete() { StopListeningToChanges(); }

// With 5 required and 4 counted, a gain of 3 gives 7, which is cut to 5 and completes the quest.
// With an amount of 10.5, a count of 10 is not cut and still equals the truncated requirement.
void QuestSFChange::UpdateProgress(int progressValue) {
    currentChange += progressValue;
    // The count never passes the requirement.
    if (floatChange.GetChangeAmount(false) < static_cast<float>(currentChange)) currentChange = RequiredChange();
    VerifyProgress();
    Save();
}

// Equality is enough because UpdateProgress cuts any excess first; a count raised elsewhere could
// step over the requirement.
void QuestSFChange::VerifyProgress() {
    if (currentChange == RequiredChange()) Complete();
}

// A reset of the watched number restarts the count while the quest is active, as this listener is
// dropped on deactivation.
void QuestSFChange::OnSFDataReset() {
    currentChange = 0;
    Save();
}

// The count is written even when inactive, while the equation value is written only during
// activity.
void QuestSFChange::OnSave() {
    if (isActivated) floatChange.SaveEquationSFValue();
    engine::PlayerPrefs::SetInt(keyMadeChange_, currentChange);
}

// The saved count replaces the one in memory; nothing is lost, since UpdateProgress saves after
// each change.
void QuestSFChange::OnLoad() {
    floatChange.LoadEquationSFValue();
    currentChange = engine::PlayerPrefs::GetInt(keyMadeChange_, 0);
}

void QuestSFChange::OnClaimAwards() { floatChange.ClearSavedEquationSFValue(); }

// Only memory changes here; ResetSavedData calls Save right afterwards, which stores the 0.
void QuestSFChange::OnResetSavedData() { currentChange = 0; }

std::string QuestSFChange::ProcessDescriptionText(const std::string& text) const {
    return ReplaceValuePlaceholder(text, "{VALUE}", std::to_string(RequiredChange()));
}

// ---- QuestSFTargetValue ----

QuestSFTargetValue::~QuestSFTargetValue() { StopListening(); }

// A missing number reads as 0, so VerifyProgress tests for the number itself, or a target of 0
// would be met by its absence.
int QuestSFTargetValue::CurrentValue() const {
    NorvoKit::ScriptableFloat* number = floatChange.GetFloat();
    return number ? engine::Mathf::Truncate(number->GetValue()) : 0;
}

int QuestSFTargetValue::RequiredValue() const { return engine::Mathf::Truncate(floatChange.GetChangeAmount(false)); }

void QuestSFTargetValue::OnInitialize() { floatChange.InitializeEquationSF(KeyPrefix() + "_FloatChange"); }

void QuestSFTargetValue::OnActivate() {
    // A number already on its target completes the quest here, inside its activation.
    OnSFValueChanged(false);
    // This changes the copy's plain description, so later activations find no placeholder left.
    // The amount is inserted with its fraction, unlike {VALUE}, which shows the truncated one.
    description = ReplaceValuePlaceholder(description, "[TARGET_VALUE]", engine::Format("{0}", floatChange.GetChangeAmount(false)));
    // Completion above clears isActivated through Deactivate; returning here keeps the finished
    // quest from subscribing.
    if (!isActivated) return;
    NorvoKit::ScriptableFloat* number = floatChange.GetFloat();
    if (!number) return;
    StopListening();
    watched_ = number;
    changeListener_ = number->OnChange.AddListener(this, &QuestSFTargetValue::OnSFValueChanged);
}

void QuestSFTargetValue::StopListening() {
    if (NorvoKit::ScriptableFloat* number = watched_.Get(); number && changeListener_) number->OnChange.RemoveListener(changeListener_);
    changeListener_ = 0;
}

// The value passed on is not used: VerifyProgress reads the number again.
void QuestSFTargetValue::OnSFValueChanged(bool) { UpdateProgress(CurrentValue()); }

void QuestSFTargetValue::UpdateProgress(int) {
    VerifyProgress();
    Save();
}

// Both sides are truncated, so with a target of 10 a value of 10.9 completes the quest, but a jump
// from 9 to 11 does not.
void QuestSFTargetValue::VerifyProgress() {
    if (floatChange.GetFloat() && CurrentValue() == RequiredValue()) Complete();
}

void QuestSFTargetValue::OnSave() {
    if (isActivated) floatChange.SaveEquationSFValue();
}

void QuestSFTargetValue::OnLoad() { floatChange.LoadEquationSFValue(); }

void QuestSFTargetValue::OnClaimAwards() { floatChange.ClearSavedEquationSFValue(); }

// Shows the same whole number that VerifyProgress compares against.
std::string QuestSFTargetValue::ProcessDescriptionText(const std::string& text) const {
    return ReplaceValuePlaceholder(text, "{VALUE}", std::to_string(RequiredValue()));
}

// ---- QuestListenToEvent ----

void QuestListenToEvent::OnInitialize() { bound_ = listenToEvent.Initialize([this] { Complete(); }); }

}  // namespace NorvoKit::Quests

ENGINE_REGISTER(NorvoKit::Quests::QuestSFChange) {
    using Q = NorvoKit::Quests::QuestSFChange;
    // These numbers repeat the enum's values in the header and must change together with them.
    engine::Registry::DefineEnum<Q::TrackDirection>("NorvoKit.Quests.QuestSFChange.TrackDirection",
                                                    {{"Increase", 0}, {"Decrease", 1}, {"Both", 2}});
    type.Name("NorvoKit.Quests.QuestSFChange")
        .Base<NorvoKit::Quests::Quest>()
        .Field("floatChange", &Q::floatChange, "the saved number watched and the change required")
        .Field("track", &Q::track, "which changes count: adds, deducts or both");
}

ENGINE_REGISTER(NorvoKit::Quests::QuestSFTargetValue) {
    using Q = NorvoKit::Quests::QuestSFTargetValue;
    type.Name("NorvoKit.Quests.QuestSFTargetValue")
        .Base<NorvoKit::Quests::Quest>()
        .Field("floatChange", &Q::floatChange, "the saved number watched and the whole value to reach exactly");
}

ENGINE_REGISTER(NorvoKit::Quests::QuestListenToEvent) {
    using Q = NorvoKit::Quests::QuestListenToEvent;
    type.Name("NorvoKit.Quests.QuestListenToEvent")
        .Base<NorvoKit::Quests::Quest>()
        .Field("listenToEvent", &Q::listenToEvent, "the event that completes the quest (a trigger's OnTriggered)");
}
