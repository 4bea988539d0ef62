/*
 * Settles whether the player allows ads and tells listeners when that is known. Initialize decides
 * at once where consent does not apply or an answer is already stored, and otherwise opens the
 * dialog. A pressed button and the delayed headless answer both end in Answer, which sets the
 * flags, stores the choice and raises the events. Initialize has to come before Show.
 */
#include "engine/platform/LocalConsentModule.h"

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
ConsentModule* g_consent = nullptr;

const char* StatusName(ConsentUserStatus s) {
    switch (s) {
        case ConsentUserStatus::NotSet: return "not set";
        case ConsentUserStatus::Applies: return "applies";
        case ConsentUserStatus::DoesNotApply: return "does not apply";
        case ConsentUserStatus::Undetermined: return "undetermined";
    }
    return "undetermined";
}
}  // namespace

ConsentModule* ConsentModule::Current() {
    // EnsurePlatformServices is called only while nothing is installed. Installed returns the
    // pointer as it stands, so its callers must expect null.
    if (!g_consent) EnsurePlatformServices();
    return g_consent;
}
void ConsentModule::Install(ConsentModule* module) { g_consent = module; }
ConsentModule* ConsentModule::Installed() { return g_consent; }

LocalConsentModule::LocalConsentModule(std::unique_ptr<ConsentSettings> settings, MainThreadQueue& queue, bool headless)
    : settings_(std::move(settings)), queue_(queue), headless_(headless) {}

LocalConsentModule::~LocalConsentModule() = default;

void LocalConsentModule::Initialize(ConsentUserStatus status) {
    if (initialized_) {
        Log::Warning("Consent: already initialised; the second call is ignored");
        return;
    }
    initialized_ = true;
    Log::Info(std::string("Consent: initialised, consent ") + StatusName(status));
    if (status == ConsentUserStatus::DoesNotApply) {
        granted_ = true;
        known_ = true;
        AdConsentUpdated.Invoke();
        return;
    }
    if (PlayerPrefs::HasKey(AnswerKey)) {
        // Only a stored 1 counts as accepted; a different number reads as declined.
        granted_ = PlayerPrefs::GetInt(AnswerKey, 0) == 1;
        known_ = true;
        Log::Info(std::string("Consent: the player answered before (") + (granted_ ? "accepted" : "declined") + ")");
        AdConsentUpdated.Invoke();
        return;
    }
    Open();
}

void LocalConsentModule::Show() {
    if (!initialized_) {
        Log::Warning("Consent: shown before it was initialised");
        return;
    }
    if (!open_) Open();
}

void LocalConsentModule::Open() {
    open_ = true;
    int dialog = ++openCount_;
    Log::Info("Consent: dialog opened");
    Opened.Invoke();
    if (!headless_) return;
    if (settings_->headlessAnswer == ConsentAnswer::LeaveOpen) {
        Log::Info("Consent: the dialog stays open for an answer");
        return;
    }
    bool accept = settings_->headlessAnswer == ConsentAnswer::Accept;
    // A weak pointer lets the queued job notice that the module was destroyed before the delay
    // ended.
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [this, alive, dialog, accept] {
            // If dialog 1 is declined by hand and Show opens dialog 2 before the delay is over,
            // the first job finds 1 != 2 and leaves dialog 2 to its own job.
            if (alive.expired() || !open_ || dialog != openCount_) return;
            Answer(accept);
        },
        Time::RealtimeAsDouble() + settings_->answerDelay);
}

void LocalConsentModule::Answer(bool accepted) {
    // With no dialog open, a late or repeated press changes nothing and raises no event.
    if (!open_) return;
    open_ = false;
    granted_ = accepted;
    known_ = true;
    PlayerPrefs::SetInt(AnswerKey, accepted ? 1 : 0);
    Log::Info(std::string("Consent: the player ") + (accepted ? "accepted" : "declined"));
    // The flags and the stored answer are set before this, so listeners already read the new
    // state; Closed follows last.
    AdConsentUpdated.Invoke();
    Closed.Invoke();
}

}  // namespace engine
